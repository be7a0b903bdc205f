#!/usr/bin/env bash
# Starts Pellicor in a real window in demo/, a folder where a build can succeed: it holds a
# small stand-in emulator image (pellicor.gba, made-up bytes, not a real emulator) and a few
# sample game files of made-up bytes. Usage: bash scripts/demo.sh [PROGRAM]   (pellicor, or
# another windowed program of the build's profiles.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
program=${1:-pellicor}
demo=$top/demo

# A stand-in for the emulator image of every profile the build made.
[ -f build/profiles.json ] || { echo "build first: bash scripts/setup.sh" >&2; exit 1; }
mapfile -t emulators < <(python3 -c '
import json, sys
for row in json.load(open(sys.argv[1], encoding="utf-8")):
    print(row["emulatorFile"])' build/profiles.json)
sh app/demo/make_demo_files.sh "$demo" "${emulators[@]}" >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "$program: there is no display here (DISPLAY is not set), so the window cannot open."
  echo "Built: $(sed "s|^|$top/build/|" build/profiles.txt | paste -sd ' '); demo files are in $demo."
  echo "On a desktop, run: (cd $demo && $top/build/$program)"
  exit 0
fi
cd "$demo"
exec "$top/build/$program"
