#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop needs of each program.
# Usage: install_check.sh BUILD_DIR   (the programs are those of the build's profiles.txt)
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

fail() { echo "install: $*" >&2; exit 1; }

# The width and height of a PNG, from its header.
png_size() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
    sys.exit("not a PNG")
print("%dx%d" % struct.unpack(">II", data[16:24]))
PY
}

mapfile -t programs < "$build/profiles.txt"
for program in "${programs[@]}"; do
  for tool in "$program" "$program-build"; do
    [ -x "$prefix/bin/$tool" ] || fail "no program bin/$tool"
  done
  entry=$prefix/share/applications/$program.desktop
  [ -f "$entry" ] || fail "no desktop entry for $program"
  grep -qx "Exec=$program" "$entry" || fail "$program.desktop does not start $program"
  grep -qx "Icon=$program" "$entry" || fail "$program.desktop names another icon"
  grep -qx "Type=Application" "$entry" || fail "$program.desktop is no application entry"
  for key in GenericName Comment Keywords; do
    grep -q "^$key=." "$entry" || fail "$program.desktop has no $key"
  done
  for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$program.png
    [ -f "$icon" ] || fail "no ${size}x${size} icon for $program"
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon")"
  done
  for page in "$program" "$program-build"; do
    [ -f "$prefix/share/man/man1/$page.1" ] || fail "no man page for $page"
  done
done
# The installed tool runs from its new place.
"$prefix/bin/pellicor-build" --version > /dev/null || fail "the installed pellicor-build does not run"
echo "install: everything in place under a fresh prefix"
