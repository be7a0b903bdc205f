#!/usr/bin/env bash
# The web leg, part 2: the page of each program (each profile in build-wasm/profiles.json),
# built in the wasm preset (build-wasm/web/ and the archive
# build-wasm/pellicor-quenmark-VERSION-web.zip), the archive's contents checked, then the page
# the archive holds driven end to end in headless Chromium and Firefox ESR (Debian's, through
# puppeteer-core from npm, which downloads no browser), its compilations compared byte for byte
# with the native program's. Screenshots land in build-wasm/web-artifacts/.
# Usage: bash scripts/web-page.sh [--build-only] [native build folder]
#   native build: default build-ci, else build; --build-only makes the page and the archive only
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "web-page: $*" >&2; exit 1; }
build_only=false
if [ "${1:-}" = "--build-only" ]; then
  build_only=true
  shift
fi

packages=(emscripten googletest libgtest-dev nlohmann-json3-dev cmake ninja-build zlib1g-dev unzip)
$build_only || packages+=(chromium firefox-esr fonts-liberation fonts-droid-fallback)
bash scripts/install_packages.sh "${packages[@]}"

jobs=${PELLICOR_JOBS:-$(nproc)}
[ -f build-wasm/build.ninja ] || cmake --preset wasm -G Ninja > /dev/null
cmake --build --preset wasm -j "$jobs" --target web_page

version=$(sed -n 's/^project(pellicor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
archive=build-wasm/pellicor-quenmark-$version-web.zip
[ -f "$archive" ] || fail "no $archive"
facts=build-wasm/profiles.json
programs=$(sed -n 's/.*"windowProgram": "\([^"]*\)".*/\1/p' "$facts")
[ -n "$programs" ] || fail "$facts lists no profile"
listed=$(unzip -Z1 "$archive" | sort | tr '\n' ' ')
for program in $programs; do
  for file in index.html $program.js page.js page.css sw.js manifest.webmanifest icon-32.png \
    icon-192.png icon-512.png; do
    [[ " $listed" == *" $program/$file "* ]] || fail "$archive lacks $program/$file: $listed"
  done
done
[[ " $listed" == *" index.html "* ]] || fail "$archive lacks its front page"
if $build_only; then
  echo "web-page: the page is in build-wasm/web/, the archive is $archive"
  exit 0
fi

native=${1:-}
if [ -z "$native" ]; then
  for build in build-ci build; do
    if [ -x "$build/pellicor-build" ] && [ -f "$build/tests/e2e/main_template.json" ]; then
      native=$build
      break
    fi
  done
fi
[ -n "$native" ] && [ -x "$native/pellicor-build" ] && [ -f "$native/tests/e2e/main_template.json" ] ||
  fail "no native build with pellicor-build and the template (run scripts/setup.sh first)"
native=$(cd "$native" && pwd)
command -v npm > /dev/null || fail "no npm: use a Node that brings its npm"

# The page as the archive holds it: what a person puts on a server is what is tested.
served=build-wasm/web-check
rm -rf "$served"
mkdir -p "$served"
unzip -q "$archive" -d "$served"

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
PELLICOR_WEB_ROOT=$PWD/$served PELLICOR_PROFILE_FACTS=$PWD/$facts PELLICOR_NATIVE=$native \
  PELLICOR_ARTIFACTS=$PWD/build-wasm/web-artifacts \
  node --test --test-concurrency=1 tests/web/page_test.mjs
