#!/usr/bin/env bash
# The Windows leg: installs Debian's mingw-w64 and Wine (with sudo when not root), cross-builds
# the Windows programs and their tests into build-windows/, runs the tests under Wine (in
# prefixes inside build-windows/, never in the home folder; the real windows on Xvfb when a
# Linux build's end-to-end helpers are there), and makes the release archive
# build-windows/pellicor-quenmark-VERSION-win64.zip with SHA256SUMS and, beside it, the installer
# pellicor-quenmark-VERSION-win64-setup.exe, checked under Wine (scripts/windows_installer.sh).
# Usage: bash scripts/windows.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
  wine wine64 googletest groff-base nlohmann-json3-dev nsis
)
bash scripts/install_packages.sh "${packages[@]}"

# The Linux program the byte-for-byte comparison runs against, and the helpers of the
# end-to-end tests under Wine (close box, drag source, the template as JSON), when a native
# build is there.
native=""
helpers=""
for build in build-ci build; do
  if [ -z "$native" ] && [ -x "$build/pellicor-build" ]; then
    native=$PWD/$build/pellicor-build
  fi
  if [ -z "$helpers" ] && [ -f "$build/tests/e2e/main_template.json" ]; then
    helpers=$PWD/$build/tests/e2e
  fi
done

cmake --preset windows -G Ninja -DPELLICOR_NATIVE_BUILD_PROGRAM="$native" \
  -DPELLICOR_E2E_HELPERS="$helpers"
# PELLICOR_JOBS: fewer parallel jobs than processors, on a machine shared with others.
jobs=${PELLICOR_JOBS:-$(nproc)}
cmake --build --preset windows -j "$jobs"
# A failed test does not stop the archives from being made and checked: the run still fails,
# after them (scripts/windows_archive.sh: the zip, its checks and SHA256SUMS).
tests=0
ctest --preset windows -j "$jobs" --timeout 600 "$@" || tests=$?
bash scripts/windows_archive.sh build-windows
archive=$(ls build-windows/pellicor-quenmark-*-win64.zip)
# The installer needs the licence for its licence page.
if [ -f LICENSE ]; then
  bash scripts/windows_installer.sh build-windows "$archive"
else
  echo "windows.sh: no LICENSE at the top of the tree: the installer is not made" >&2
fi
if [ "$tests" -ne 0 ]; then
  echo "windows: the archives were made, but tests failed (ctest status $tests)" >&2
  exit "$tests"
fi
