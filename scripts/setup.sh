#!/usr/bin/env bash
# Installs what the project needs on Debian 12 and builds everything into build/.
# Usage: bash scripts/setup.sh [preset]   (default preset: release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev nlohmann-json3-dev
  libwxgtk3.2-dev libgtk-3-dev
  xvfb xdotool x11-utils x11-xserver-utils imagemagick fonts-liberation openbox python3
  clang-14 libclang-rt-14-dev
  exfat-fuse exfatprogs fuse3 ntfs-3g strace
  dpkg-dev lintian
)
bash scripts/install_packages.sh "${packages[@]}"

cmake --preset "$preset" -G Ninja
cmake --build --preset "$preset" -j "${PELLICOR_JOBS:-$(nproc)}"
