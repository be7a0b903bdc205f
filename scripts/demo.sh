#!/usr/bin/env bash
# Starts Pellicor in a real window in demo/, a folder where a build can succeed: it holds a
# small stand-in emulator image (pellicor.gba, made-up bytes, not a real emulator) and a few
# sample game files of made-up bytes. Usage: bash scripts/demo.sh [pellicor|quenmark]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
program=${1:-pellicor}
demo=$top/demo

sh app/demo/make_demo_files.sh "$demo" >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "$program: there is no display here (DISPLAY is not set), so the window cannot open."
  echo "Built: $top/build/pellicor and $top/build/quenmark; demo files are in $demo."
  echo "On a desktop, run: (cd $demo && $top/build/$program)"
  exit 0
fi
cd "$demo"
exec "$top/build/$program"
