#!/usr/bin/env bash
# Installs what this Debian machine lacks, then builds and installs the Sprinx library, its
# headers and CMake package under PREFIX (default /usr/local). With MAYA_LOCATION set to a
# Maya devkit it also builds the sprinx4Maya plug-in against it and installs the plug-in
# and its MEL scripts; without, no plug-in is built (the stand-in's is for the tests only).
set -euo pipefail
cd "$(dirname "$0")"
PREFIX=${PREFIX:-/usr/local}
scripts/install-deps.sh
plugin=(-DSPRINX_BUILD_PLUGIN=OFF)
if [ -n "${MAYA_LOCATION:-}" ]; then
  plugin=(-DSPRINX_BUILD_PLUGIN=ON -DMAYA_LOCATION="$MAYA_LOCATION")
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
      -DSPRINX_BUILD_TESTS=OFF -DSPRINX_BUILD_BENCH=OFF "${plugin[@]}"
cmake --build build/release -j"$(nproc)"
cmake --install build/release
if [ -z "${MAYA_LOCATION:-}" ]; then
  echo "sprinx4Maya plug-in not installed: set MAYA_LOCATION to a Maya devkit to build and install it"
fi
