#!/usr/bin/env bash
# The same compilations built by the Windows programs under Wine and by the Linux programs,
# with names beyond ASCII, a splash, both BIOS slots, the empty slot and per-game options: the
# files must be equal byte for byte. Skips (77) when no Linux build is there to compare with.
# Every profile of the build's list (PROFILES.txt): PROGRAM-build.exe in EXE_FOLDER against the
# Linux PROGRAM-build beside LINUX_PELLICOR.
# Usage: identical_build.sh WINE_RUN PREFIX EXE_FOLDER PROFILES.txt [LINUX_PELLICOR] SOURCE
set -euo pipefail
wine_run=$1 prefix=$2 exe_folder=$3 profiles=$4 linux=${5:-} source=$6
if [ -z "$linux" ]; then
  for candidate in "$source/build-ci/pellicor-build" "$source/build/pellicor-build"; do
    if [ -x "$candidate" ]; then
      linux=$candidate
      break
    fi
  done
fi
if [ -z "$linux" ] || [ ! -x "$linux" ]; then
  echo "no Linux pellicor-build to compare with (build the release or ci preset first)"
  exit 77
fi
linux_folder=$(dirname "$linux")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The emulator image of every profile, by the names of the Linux build's profile facts.
python3 - "$linux_folder/profiles.json" <<'NAMES' | while read -r emulator; do
import json, sys
for row in json.load(open(sys.argv[1], encoding="utf-8")):
    print(row["emulatorFile"])
NAMES
  head -c 1001 /dev/urandom > "$emulator"
done
head -c 3000 /dev/urandom > "été.ngp"
head -c 513 /dev/urandom > "日本語 (Japan).gg"
head -c 77 /dev/urandom > "🎮.ngp"
head -c 76800 /dev/urandom > splash.bin
head -c 1026 /dev/urandom > bios1.bin
head -c 1024 /dev/urandom > bios2.bin

games=(--splash splash.bin --bios1 bios1.bin --bios2 bios2.bin --bios-games
       "été.ngp" --title "Zweite" --pal --machine gamegear "日本語 (Japan).gg" --follow-mem
       --follow-value 12 "🎮.ngp")
status=0
mapfile -t programs < "$profiles"
for profile in "${programs[@]}"; do
  exe=$exe_folder/$profile-build.exe native=$linux_folder/$profile-build
  "$native" -o "linux-$profile.gba" "${games[@]}" >/dev/null
  "$wine_run" "$prefix" "$exe" -o "windows-$profile.gba" "${games[@]}" >/dev/null
  if cmp "linux-$profile.gba" "windows-$profile.gba"; then
    echo "$profile: the Windows and Linux builds are identical ($(stat -c %s "linux-$profile.gba") bytes)"
  else
    echo "$profile: the Windows build differs from the Linux build"
    status=1
  fi
done
exit $status
