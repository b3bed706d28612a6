#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 20) on a copy of its
# seed corpus; fails on any crash, leak, timeout or out-of-memory. No input may take more than
# TIMEOUT seconds (default 2): a reader that takes longer over a small file is a finding.
# The seed corpora hold the bombs of make_bombs.py; run it again after changing it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
timeout=${TIMEOUT:-2}
dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPRINX_FUZZ=ON \
  -DSPRINX_BUILD_TESTS=OFF -DSPRINX_BUILD_BENCH=OFF -DSPRINX_BUILD_PLUGIN=OFF
cmake --build "$dir" -j"$(nproc)"
status=0
for corpus in fuzz/corpus/*/; do
  ext=$(basename "$corpus")
  work=$(mktemp -d)
  cp -r "$corpus". "$work/"
  echo "fuzzing $ext for ${seconds}s"
  if ! (cd "$work" && "$OLDPWD/$dir/fuzz/fuzz_$ext" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$timeout" \
          -timeout_exitcode=70 -max_len=65536 -print_final_stats=0 "$work" >"$work/log" 2>&1); then
    echo "fuzz_$ext failed:"; tail -60 "$work/log"; status=1
  else
    grep -E '^Done|^#[0-9]+.*DONE' "$work/log" | tail -1 || true
  fi
  rm -rf "$work"
done
exit $status
