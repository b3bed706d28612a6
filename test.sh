#!/usr/bin/env bash
# Builds and runs the tests with ctest.
#   ./test.sh             the plain build
#   ./test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer
#   ./test.sh --tsan      ThreadSanitizer, the threaded tests only
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-}
flags=()
select=()
case "$mode" in
  "") dir=build/test ;;
  --sanitize)
    dir=build/asan; flags=(-DSPRINX_SANITIZE=ON -DSPRINX_BUILD_BENCH=OFF)
    # clang's undefined-behaviour checks see more (pointer arithmetic, enum loads) than gcc's.
    if command -v clang++ >/dev/null; then dir=build/asan-clang; export CC=clang CXX=clang++; fi ;;
  --tsan) dir=build/tsan; flags=(-DSPRINX_TSAN=ON -DSPRINX_BUILD_BENCH=OFF -DSPRINX_BUILD_PLUGIN=OFF); select=(-R Threads) ;;
  *) echo "usage: $0 [--sanitize|--tsan]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$dir" -j"$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${select[@]}"
