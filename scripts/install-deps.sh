#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building and testing need and that this
# machine lacks. Needs root (or sudo).
set -euo pipefail
packages=(cmake ninja-build g++ make zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
          libgl-dev libosmesa6-dev libnanoflann-dev clang clang-format libclang-rt-14-dev
          gzip zip unzip python3 pcl-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
