#!/usr/bin/env bash
# Makes the Windows release archive in a Windows build folder and checks it as a Windows user
# gets it: pellicor-quenmark-VERSION-win64.zip with the four programs, each with its version
# information and icon, and the texts for a Windows user with CR LF line ends; then writes
# SHA256SUMS beside it. SOURCE_DATE_EPOCH (the commit's time unless set) fixes the times in it.
# Usage: bash scripts/windows_archive.sh [BUILD_FOLDER]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
fail() { echo "windows archive: $*" >&2; exit 1; }

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(bash scripts/source_date_epoch.sh)}
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(pellicor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=pellicor-quenmark-$version-win64
archive=$build/$name.zip
# The build's install rules give the files; the zip is written by our own script rather than
# cpack's, whose entries come in the order the folder lists them, and with owners.
stage=$build/package-stage
rm -rf "$stage" "$archive"
cmake --install "$build" --prefix "$stage" > /dev/null
python3 scripts/make_zip.py "$stage" "$name" "$archive"
rm -rf "$stage"
python3 scripts/check_windows_archive.py "$archive" "$PWD" "$(cd "$build" && pwd)"
(cd "$(dirname "$archive")" && sha256sum "$(basename "$archive")" > SHA256SUMS)
echo "windows archive: $archive checked; $(cat "$(dirname "$archive")/SHA256SUMS")"
