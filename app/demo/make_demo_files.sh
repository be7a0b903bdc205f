#!/bin/sh
# Fills a folder with what a demonstration build needs: a stand-in emulator image under each
# name given (a few hundred bytes of text, not a program of any kind), a few sample game files
# and a splash bitmap, all of made-up bytes. The same bytes every time.
# Usage: make_demo_files.sh FOLDER EMULATOR_FILE...    (the games go to FOLDER/games)
set -eu

if [ $# -lt 2 ]; then
  echo "usage: $0 FOLDER EMULATOR_FILE..." >&2
  exit 2
fi
folder=$1
shift
mkdir -p "$folder/games"

# file SIZE TEXT: SIZE bytes of TEXT repeated line after line.
fill() {
  yes "$3" | head -c "$2" > "$1"
}

for emulator in "$@"; do
  fill "$folder/$emulator" 320 "STAND-IN ${emulator%.*} EMULATOR IMAGE FOR THE DEMO, NOT A PROGRAM"
done

fill "$folder/games/Sample Quest (Demo).ngp" 20000 "sample quest: made-up game bytes"
fill "$folder/games/Tiny_Racer.ngp" 6001 "tiny racer: made-up game bytes"
# Each name ends as the add chooser's filter, "*.NGP;*.WS", shows (in any letter case), so the
# chooser lists every sample; ".WS" in capitals also makes Puzzle Box a Game Gear game.
fill "$folder/games/Puzzle Box.WS" 12345 "puzzle box: made-up game bytes"
fill "$folder/games/Orbit.ws" 8192 "orbit: made-up game bytes"
fill "$folder/splash.raw" 76800 "splash"

echo "Demo files are in $folder"
