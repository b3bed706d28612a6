#!/usr/bin/env bash
# Installs what this Debian machine lacks, then builds and installs the Sprinx library, its
# CMake package and the sprinx4Maya plug-in under PREFIX (default /usr/local).
# Set MAYA_LOCATION to build the plug-in against a Maya devkit instead of the stand-in.
set -euo pipefail
cd "$(dirname "$0")"
PREFIX=${PREFIX:-/usr/local}
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
      -DSPRINX_BUILD_TESTS=OFF -DSPRINX_BUILD_BENCH=OFF -DMAYA_LOCATION="${MAYA_LOCATION:-}"
cmake --build build/release -j"$(nproc)"
cmake --install build/release
