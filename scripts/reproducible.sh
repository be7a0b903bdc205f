#!/usr/bin/env bash
# Builds each release archive a second time, from a copy of the same source in another folder
# and at another time, and compares the two byte for byte: the Debian package (first made in
# the preset's folder, default build-ci/), the Windows zip and installer (first made in
# build-windows/), and the npm package and the web archive (first made in build-wasm/), each
# when its first build is there. The second builds hold the release programs only, no tests. A difference fails the run and is
# explained by diffoscope (installed from Debian when needed). Also checks that no program
# holds the name of a build or source folder, and writes SHA256SUMS beside each archive.
# Usage: bash scripts/reproducible.sh [preset]   (after scripts/test.sh PRESET, windows.sh, web.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
preset=${1:-ci}
first_linux=build
[ "$preset" = release ] || first_linux=build-$preset
first_windows=build-windows
first_wasm=build-wasm
jobs=${PELLICOR_JOBS:-$(nproc)}
fail() { echo "reproducible: $*" >&2; exit 1; }
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(bash scripts/source_date_epoch.sh)}
version=$(sed -n 's/^project(pellicor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=pellicor_${version}_amd64.deb
zip=pellicor-quenmark-$version-win64.zip
npm_tarball=pellicor-$version.tgz
setup=pellicor-quenmark-$version-win64-setup.exe
web_zip=pellicor-quenmark-$version-web.zip

# The second source: the files git tracks, as they are in this tree, in a folder of another
# name and depth.
other=$(mktemp -d "${TMPDIR:-/tmp}/pellicor-second-build.XXXXXX")
trap 'rm -rf "$other"' EXIT
source=$other/elsewhere/pellicor-source
mkdir -p "$source"
if git rev-parse --git-dir > /dev/null 2>&1; then
  git ls-files -z | tar -c --null -T - | tar -x -C "$source"
else  # a tree without git: everything but the build folders and the demo
  tar -c --exclude='./build*' --exclude=./demo . | tar -x -C "$source"
fi

compare() {  # compare FIRST SECOND
  if cmp "$1" "$2"; then
    echo "reproducible: $(basename "$1") is the same bytes from both folders ($(stat -c %s "$1") bytes)"
    return 0
  fi
  bash scripts/install_packages.sh diffoscope-minimal > /dev/null || true
  command -v diffoscope > /dev/null && diffoscope --text - "$1" "$2" | head -200 || true
  return 1
}

no_build_paths() {  # no_build_paths FILE...: strings names neither source folder nor build one
  local found
  found=$(strings -a "$@" | grep -F -e "$root" -e "$other" -e "/pellicor-source" | head -5 || true)
  [ -z "$found" ] || fail "build folders named in $*: $found"
}

# The web page's programs hold their WebAssembly as base64 text, where strings sees no path.
embedded_wasm() {  # embedded_wasm PROGRAM.js OUT: OUT is the WebAssembly PROGRAM.js holds
  python3 - "$1" "$2" <<'WASM'
import base64, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
found = re.findall(r"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", text)
if not found:
    sys.exit(f"no WebAssembly in {sys.argv[1]}")
with open(sys.argv[2], "wb") as out:
    for data in found:
        out.write(base64.b64decode(data))
WASM
}

status=0
started=$(date +%s)
if [ -f "$first_linux/CMakeCache.txt" ]; then
  (cd "$first_linux" && cpack -G DEB > cpack-deb.log) || fail "cpack in $first_linux failed"
  cmake -S "$source" -B "$source/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    > "$other/linux-configure.log" || { cat "$other/linux-configure.log"; fail "configure"; }
  cmake --build "$source/build" -j "$jobs" > "$other/linux-build.log" ||
    { tail -30 "$other/linux-build.log"; fail "the second Linux build failed"; }
  (cd "$source/build" && cpack -G DEB > cpack-deb.log) || fail "the second cpack failed"
  dpkg-deb -x "$first_linux/$deb" "$other/deb-contents"
  no_build_paths "$other"/deb-contents/usr/bin/*
  compare "$first_linux/$deb" "$source/build/$deb" || status=1
  (cd "$first_linux" && sha256sum "$deb" > SHA256SUMS)
  echo "reproducible: the second Debian package took $(($(date +%s) - started)) s"
fi
started=$(date +%s)
if [ -f "$first_windows/CMakeCache.txt" ]; then
  bash scripts/windows_archive.sh "$first_windows" > /dev/null
  # The first build's Wine prefix runs the icon writer: a new one would cost a minute.
  cmake -S "$source" -B "$source/build-windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DPELLICOR_WINDOW=OFF -DBUILD_TESTING=OFF -DPELLICOR_WINE_PREFIX="$root/$first_windows/wine-prefix" \
    > "$other/windows-configure.log" || { cat "$other/windows-configure.log"; fail "configure"; }
  cmake --build "$source/build-windows" -j "$jobs" > "$other/windows-build.log" ||
    { tail -30 "$other/windows-build.log"; fail "the second Windows build failed"; }
  (cd "$source" && bash scripts/windows_archive.sh build-windows > /dev/null)
  compare "$first_windows/$zip" "$source/build-windows/$zip" || status=1
  echo "reproducible: the second Windows zip took $(($(date +%s) - started)) s"
  # The installer is made of the zip's files: both are made again from their own zip, makensis
  # only (the first one's check under Wine is scripts/windows.sh's).
  if [ -f "$first_windows/$setup" ] && [ -f LICENSE ]; then
    started=$(date +%s)
    bash scripts/windows_installer.sh --make-only "$first_windows" "$first_windows/$zip" > /dev/null
    (cd "$source" && bash scripts/windows_installer.sh --make-only build-windows "build-windows/$zip" \
      > /dev/null)
    no_build_paths "$first_windows/$setup"
    compare "$first_windows/$setup" "$source/build-windows/$setup" || status=1
    echo "reproducible: the two Windows installers took $(($(date +%s) - started)) s"
  fi
fi
started=$(date +%s)
if [ -f "$first_wasm/CMakeCache.txt" ]; then
  # The web archive again too: its times are SOURCE_DATE_EPOCH's, which its rule cannot see.
  rm -f "$first_wasm/$web_zip"
  cmake --build "$first_wasm" --target npm_package web_page > /dev/null
  cmake -S "$source" -B "$source/build-wasm" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/emscripten.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DPELLICOR_WINDOW=OFF -DBUILD_TESTING=OFF \
    > "$other/wasm-configure.log" || { cat "$other/wasm-configure.log"; fail "configure"; }
  cmake --build "$source/build-wasm" -j "$jobs" --target npm_package web_page \
    > "$other/wasm-build.log" ||
    { tail -30 "$other/wasm-build.log"; fail "the second WebAssembly build failed"; }
  no_build_paths "$first_wasm"/npm/lib/*.wasm "$first_wasm"/npm/lib/*.js
  compare "$first_wasm/$npm_tarball" "$source/build-wasm/$npm_tarball" || status=1
  for program in pellicor quenmark; do
    embedded_wasm "$first_wasm/web/$program/$program.js" "$other/$program-web.wasm"
  done
  no_build_paths "$first_wasm"/web/*/*.js "$first_wasm"/web/index.html "$other"/*-web.wasm
  compare "$first_wasm/$web_zip" "$source/build-wasm/$web_zip" || status=1
  (cd "$first_wasm" && sha256sum "$npm_tarball" "$web_zip" > SHA256SUMS)
  echo "reproducible: the second npm package and web archive took $(($(date +%s) - started)) s"
fi
[ "$status" -eq 0 ] || fail "a second build differs from the first (diffoscope above)"
