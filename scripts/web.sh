#!/usr/bin/env bash
# The web leg, part 1: installs Debian's emscripten (with sudo when not root), runs the core, cli
# and reliability suites on the portable POSIX file layer (the path of emscripten, macOS and the
# BSDs) natively in build-portable/, builds the core and the command line in WebAssembly in
# build-wasm/, runs their suites under Node, makes the npm package
# build-wasm/pellicor-VERSION.tgz, installs it into a fresh prefix and checks that the installed
# pellicor-build and quenmark-build build, list and extract the same bytes, with the same
# messages and exit statuses, as the native programs.
# Node 18 or later and its npm come with the machine: Debian's npm package cannot be installed
# beside it.
# Usage: bash scripts/web.sh [ctest arguments for the suites under Node...]
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "web: $*" >&2; exit 1; }

bash scripts/install_packages.sh emscripten googletest nlohmann-json3-dev cmake ninja-build \
  libgtest-dev zlib1g-dev
command -v node > /dev/null || bash scripts/install_packages.sh nodejs
command -v npm > /dev/null || fail "no npm: use a Node that brings its npm (Debian's npm package conflicts with it)"
node_major=$(node -p 'process.versions.node.split(".")[0]')
[ "$node_major" -ge 18 ] || fail "Node $(node --version) is too old: the package needs Node 18 or later"

# PELLICOR_JOBS: fewer parallel jobs than processors, on a machine shared with others.
jobs=${PELLICOR_JOBS:-$(nproc)}

# The portable file layer, natively.
cmake --preset portable -G Ninja > /dev/null
cmake --build --preset portable -j "$jobs"
ctest --preset portable -j "$jobs" --timeout 600
# The native programs the Node package is compared with: the Linux build when there is one.
native=$PWD/build-portable
for build in build-ci build; do
  if [ -x "$build/pellicor-build" ] && [ -x "$build/quenmark-build" ]; then
    native=$PWD/$build
    break
  fi
done

cmake --preset wasm -G Ninja > /dev/null
cmake --build --preset wasm -j "$jobs"
ctest --preset wasm -j "$jobs" --timeout 600 "$@"
cmake --build --preset wasm --target npm_package
version=$(sed -n 's/^project(pellicor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
tarball=$PWD/build-wasm/pellicor-$version.tgz
[ -f "$tarball" ] || fail "npm pack made no $tarball"
listed=$(tar tzf "$tarball" | sort | tr '\n' ' ')
# Each profile of the build's list brings its program's starter, loader and wasm.
wanted=(package/package.json package/README.md)
while read -r profile; do
  wanted+=("package/bin/$profile-build.js" "package/lib/$profile-build.js"
           "package/lib/$profile-build.wasm")
done < build-wasm/profiles.txt
for file in "${wanted[@]}"; do
  [[ " $listed" == *" $file "* ]] || fail "$tarball lacks $file: $listed"
done
if [ -f LICENSE ] && [[ " $listed" != *" package/LICENSE "* ]]; then
  fail "$tarball lacks the licence"
fi

# A fresh prefix, as `npm install -g` on another machine would make it.
check=$PWD/build-wasm/npm-check
rm -rf "$check"
mkdir -p "$check/prefix" "$check/native" "$check/node"
npm install -g --prefix "$check/prefix" --no-audit --no-fund --loglevel=error "$tarball"
installed=$check/prefix/bin

# The same files for both: an emulator image of each profile, games, a splash and two BIOSes.
make_inputs() {
  python3 - "$1" <<'INPUTS'
import random, sys
from pathlib import Path
folder = Path(sys.argv[1])
(folder / "parts").mkdir(parents=True, exist_ok=True)
(folder / "each").mkdir()
rng = random.Random(23)
def put(name, size):
    (folder / name).write_bytes(rng.randbytes(size))
put("pellicor.gba", 40000)
put("quenmark.gba", 30000)
for i, size in enumerate([70000, 1500000, 5000, 3000001]):
    put(f"game{i}.ngp", size)
put("small.gg", 9)
put("splash.bin", 76800)
put("bios1.bin", 1024)
put("bios2.bin", 2048)
INPUTS
}
make_inputs "$check/native"
make_inputs "$check/node"

# Runs one command line in both folders, the native program against the installed one, and
# compares exit status, standard output and standard error (the folders' names made alike).
runs=0
both() {
  local program=$1
  shift
  local status_native=0 status_node=0
  (cd "$check/native" && "$native/$program" "$@" > ../native.out 2> ../native.err) ||
    status_native=$?
  (cd "$check/node" && "$installed/$program" "$@" > ../node.out 2> ../node.err) ||
    status_node=$?
  [ "$status_native" = "$status_node" ] ||
    fail "$program $*: exit status $status_node under Node, $status_native natively"
  cmp -s "$check/native.out" "$check/node.out" ||
    fail "$program $*: its output differs under Node: $(diff "$check/native.out" "$check/node.out" | head -5)"
  cmp -s "$check/native.err" "$check/node.err" ||
    fail "$program $*: its messages differ under Node: $(diff "$check/native.err" "$check/node.err" | head -5)"
  runs=$((runs + 1))
}
same_files() {
  diff -r "$check/native/$1" "$check/node/$1" > /dev/null ||
    fail "$1 differs between the native program and Node: $(diff -rq "$check/native/$1" "$check/node/$1" | head -5)"
}

both pellicor-build --version
both pellicor-build --help
both pellicor-build -o all.gba --splash splash.bin --bios1 bios1.bin --bios2 bios2.bin \
  --bios-games --title "Caf$(printf '\xc3\xa9') one" game0.ngp --pal --machine gamegear small.gg \
  game1.ngp --title-escaped 'x\xFF' game2.ngp
same_files all.gba
both quenmark-build -o q.gba game3.ngp game0.ngp
same_files q.gba
both pellicor-build -o parts/split.gba --split 4M game0.ngp game1.ngp game2.ngp game3.ngp
same_files parts
both pellicor-build --each each game0.ngp small.gg
same_files each
both pellicor-build --list all.gba
both pellicor-build --list all.gba --json
both quenmark-build --list q.gba --json
both pellicor-build --extract x all.gba
same_files x
both pellicor-build --extract x all.gba  # there already: refused, nothing written
both pellicor-build --extract x --force all.gba
same_files x
both pellicor-build --manifest x/manifest.json -o again.gba
same_files again.gba
cmp -s "$check/node/again.gba" "$check/node/all.gba" || fail "the manifest did not build the same bytes"
both quenmark-build --list all.gba  # a compilation of the other profile
both pellicor-build -o missing.gba game0.ngp none.ngp
both pellicor-build --split 5M -o s.gba game0.ngp
both pellicor-build --list --verify all.gba
# --verify reads back: natively past the cache; Node cannot drop it, and says so.
(cd "$check/node" && "$installed/pellicor-build" -o v.gba --verify game0.ngp > ../node.out 2> ../node.err) ||
  fail "--verify failed under Node: $(cat "$check/node.err")"
grep -q "was read back as the system gives it, which may be from its cache rather than from the disk" \
  "$check/node.err" || fail "--verify under Node did not say it may read from the cache: $(cat "$check/node.err")"
(cd "$check/native" && "$native/pellicor-build" -o v.gba --verify game0.ngp > ../native.out 2> ../native.err)
cmp -s "$check/native.out" "$check/node.out" || fail "--verify reports differ under Node"
[ ! -s "$check/native.err" ] || cmp -s "$check/native.err" "$check/node.err" ||
  fail "--verify warns otherwise under Node: $(cat "$check/node.err")"
same_files v.gba
echo "web: the npm package in a fresh prefix ran $runs command lines as the native programs do"
# The page of both programs, end to end in the browsers (scripts/web-page.sh).
bash scripts/web-page.sh
