#!/usr/bin/env bash
# The Windows installer: makes build-windows/pellicor-quenmark-VERSION-win64-setup.exe with
# makensis (Debian's nsis) from the files of the release archive, the LICENSE at the top of the
# tree and the profiles the build made (BUILD_DIR/profiles.json: a Start-menu entry for each
# window), then checks it under Wine in a prefix of its own inside the build folder: a silent
# per-user install with the programs on PATH and a silent machine-wide one, the programs run
# from where they were installed (both windows on a private Xvfb when one is there), and a
# silent uninstall after each that leaves none of our files or registry keys, and every NGP.ini
# as it was. Called by scripts/windows.sh after the archive is made.
# Usage: bash scripts/windows_installer.sh [--make-only] BUILD_DIR ARCHIVE
#   --make-only: the installer only, not checked (scripts/reproducible.sh's second build)
set -euo pipefail
trap 'echo "windows_installer.sh: failed at line $LINENO" >&2' ERR
cd "$(dirname "$0")/.."
make_only=false
if [ "${1:-}" = "--make-only" ]; then
  make_only=true
  shift
fi
build=$(realpath "$1")
archive=$(realpath "$2")
source_dir=$PWD

if [ ! -f LICENSE ]; then
  echo "windows_installer.sh: no LICENSE at the top of the tree: the installer is not made" >&2
  exit 1
fi
version=$(basename "$archive" | sed -n 's/^pellicor-quenmark-\(.*\)-win64\.zip$/\1/p')
stage=$build/installer/stage
rm -rf "$build/installer"
mkdir -p "$stage"
facts=$build/profiles.json
[ -f "$facts" ] || { echo "windows_installer.sh: no $facts: build the profile_files target" >&2; exit 1; }
# The programs of each profile: WINDOW COMMAND TITLE, one profile a line.
profiles=$(python3 -c '
import json, sys
for row in json.load(open(sys.argv[1])):
    print(row["windowProgram"], row["commandProgram"], row["windowTitle"])' "$facts")
[ -n "$profiles" ] || { echo "windows_installer.sh: $facts lists no profile" >&2; exit 1; }
first_command=$(head -n 1 <<<"$profiles" | cut -d' ' -f2)
# What names us in the prefix: the folder and uninstall key (Pellicor), and every program.
ours=$(cut -d' ' -f1 <<<"$profiles" | paste -sd'|')
# The archive's files, flat, and the licence as text; the includes that install and delete
# exactly these, so that the uninstaller removes what was installed and no other file; and those
# that make and delete each window's Start-menu entry.
# makensis keeps each file's time in the installer, for the installed copy: the staged files get
# the commit's time (else the archive's), not the time they were unpacked, or no two installers
# would be the same bytes.
python3 - "$archive" "$stage" "$source_dir/LICENSE" "$build/installer" "$facts" <<'STAGE'
import calendar, json, os, shutil, sys, zipfile
from pathlib import Path
archive, stage, licence, out = sys.argv[1], Path(sys.argv[2]), sys.argv[3], Path(sys.argv[4])
rows = json.load(open(sys.argv[5]))
fixed = os.environ.get("SOURCE_DATE_EPOCH")
with zipfile.ZipFile(archive) as z:
    for info in z.infolist():
        name = info.filename.split("/", 1)[-1]
        if info.is_dir() or not name or "/" in name:
            continue
        (stage / name).write_bytes(z.read(info))
        when = int(fixed) if fixed else calendar.timegm(info.date_time + (0, 0, -1))
        os.utime(stage / name, (when, when))
shutil.copyfile(licence, stage / "LICENSE.txt")
when = int(fixed) if fixed else int(os.stat(archive).st_mtime)
os.utime(stage / "LICENSE.txt", (when, when))
names = sorted(p.name for p in stage.iterdir())
(out / "files.nsh").write_text("".join(f'File "{stage / n}"\n' for n in names))
(out / "unfiles.nsh").write_text("".join(f'Delete "$INSTDIR\\{n}"\n' for n in names))
(out / "shortcuts.nsh").write_text("".join(
    f'CreateShortCut "$SMPROGRAMS\\{r["windowTitle"]}.lnk" "$INSTDIR\\{r["windowProgram"]}.exe" '
    f'"" "$INSTDIR\\{r["windowProgram"]}.exe" 0\n' for r in rows))
(out / "unshortcuts.nsh").write_text("".join(
    f'Delete "$SMPROGRAMS\\{r["windowTitle"]}.lnk"\n' for r in rows))
(out / "first.nsh").write_text(f'!define FIRST_WINDOW "{rows[0]["windowProgram"]}"\n')
STAGE
setup=$build/pellicor-quenmark-$version-win64-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$build/installer/files.nsh" \
  -DUNFILES="$build/installer/unfiles.nsh" -DSHORTCUTS="$build/installer/shortcuts.nsh" \
  -DUNSHORTCUTS="$build/installer/unshortcuts.nsh" -DFIRST="$build/installer/first.nsh" \
  -DOUTFILE="$setup" scripts/windows_installer.nsi
# Beside the archive's line in SHA256SUMS (scripts/windows_archive.sh), the installer's.
sums=$build/SHA256SUMS
touch "$sums"
{ grep -vF "  $(basename "$setup")" "$sums" || true; (cd "$build" && sha256sum "$(basename "$setup")"); } \
  > "$sums.new"
mv "$sums.new" "$sums"
echo "made $setup"
$make_only && exit 0

# --- The check under Wine -------------------------------------------------------------------
prefix=$build/wine-prefix-installer
export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko prompts, and no Linux menu entries made for the Start-menu shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$build/installer/home
mkdir -p "$HOME"
rm -rf "$prefix"
wine() { bash "$source_dir/scripts/wine-run.sh" "$prefix" "$@"; }
settle() { WINEPREFIX=$prefix wineserver -w; }  # every process ended, the registry saved
wine cmd /c exit 0 >/dev/null 2>&1 || true
settle
unix_of() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A variable of the prefix's environment, as its programs see it.
wine_echo() {
  local value=""
  for _ in 1 2 3; do
    value=$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r') || true
    [ -n "$value" ] && [ "$value" != "$1" ] && break
    settle
  done
  [ -n "$value" ] && [ "$value" != "$1" ] || { echo "windows_installer.sh: Wine gave no $1" >&2; exit 1; }
  echo "$value"
}
local_app_data=$(wine_echo '%LOCALAPPDATA%')
program_files=$(wine_echo '%ProgramW6432%')
profile=$(wine_echo '%USERPROFILE%')
settle

# Everything of the prefix: its files, and its registry keys with the values we touch.
snapshot() {
  python3 - "$prefix" > "$1" <<'SNAPSHOT'
import os, re, sys
prefix = sys.argv[1]
lines = []
for root, dirs, files in os.walk(os.path.join(prefix, "drive_c")):
    for name in dirs + files:
        path = os.path.join(root, name)
        lines.append("file " + os.path.relpath(path, prefix) + ("/" if name in dirs else ""))
for hive in ("system.reg", "user.reg"):
    key = None
    for line in open(os.path.join(prefix, hive), encoding="utf-8", errors="replace"):
        found = re.match(r"^\[(.*)\]", line)
        if found:
            key = found[1]
            lines.append(f"key {hive} {key}")
        elif key and key.lower().endswith("environment") and line.lower().startswith('"path"'):
            lines.append(f"value {hive} {key} {line.strip()}")
print("\n".join(sorted(lines)))
SNAPSHOT
}

fail() { echo "windows_installer.sh: $*" >&2; exit 1; }

# The programs where they were installed: a build by each command-line program, and each
# window shown (on a private Xvfb, when there is one) and closed.
run_installed() {
  local folder=$1 work=$build/installer/work
  rm -rf "$work"; mkdir -p "$work"
  local window command title
  while read -r window command title; do
    head -c 1001 /dev/urandom > "$work/$window.gba"
  done <<<"$profiles"
  head -c 3000 /dev/urandom > "$work/one.ngp"
  for program in $(cut -d' ' -f2 <<<"$profiles"); do
    (cd "$work" && wine "$folder\\$program.exe" -o out.gba one.ngp >/dev/null 2>&1) ||
      fail "the installed $program.exe did not build"
    [ -s "$work/out.gba" ] || fail "the installed $program.exe wrote no compilation"
    rm -f "$work/out.gba"
  done
  if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    local shown=$build/installer/display xvfb display=""
    : > "$shown"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$shown" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
      display=$(cat "$shown")
      [ -n "$display" ] && break
      sleep 0.1
    done
    [ -n "$display" ] || fail "Xvfb did not start"
    # A Wine session takes the display its first process had: start one with this display.
    settle
    # The list on its own descriptor: what Wine runs in the loop reads no line of it.
    while read -r window command title <&3; do
      local exe="$folder\\$window.exe"
      (cd "$work" && DISPLAY=:$display wine "$exe" >/dev/null 2>&1 &)
      DISPLAY=:$display timeout 60 xdotool search --sync --name "^$title\$" >/dev/null ||
        fail "the installed $exe showed no window"
      WINEPREFIX=$prefix wineserver -k || true
      settle
    done 3<<<"$profiles"
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  settle
}

# One install and uninstall: the arguments of the installer, the folder it must install into,
# the registry hive of its entries, and whether PATH must name it.
check_cycle() {
  local mode=$1 folder=$2 hive=$3 on_path=$4 start_menu=$5; shift 5
  local before=$build/installer/$mode-before.txt after=$build/installer/$mode-after.txt
  local installed=$build/installer/$mode-installed.txt unix_folder
  unix_folder=$(unix_of "$folder")
  # Settings of the user's, beside the programs and in the user's folder: never removed.
  mkdir -p "$unix_folder"
  printf '[config]\r\nsavelist=1\r\n' > "$unix_folder/NGP.ini"
  printf '[config]\r\nsavelist=0\r\n' > "$(unix_of "$profile")/NGP.ini"
  settle
  snapshot "$before"
  wine "$setup" /S "$@" || fail "$mode: the silent install failed"
  settle
  snapshot "$installed"
  for name in $(ls "$stage") uninstall.exe; do
    [ -f "$unix_folder/$name" ] || fail "$mode: $name is not in $folder"
  done
  local window command title links=()
  while read -r window command title <&3; do
    grep -qi "^file .*start menu/programs/$title.lnk$" "$installed" ||
      fail "$mode: no Start-menu entry for $title"
    links+=("$(unix_of "$start_menu")/$title.lnk")
  done 3<<<"$profiles"
  grep -q "^key $hive .*Uninstall\\\\\\\\Pellicor$" "$installed" ||
    fail "$mode: no uninstall entry in $hive"
  local path_value
  path_value=$(grep "^value $hive " "$installed" || true)
  if [ "$on_path" = yes ]; then
    grep -qiF "${folder//\\/\\\\}" <<<"$path_value" || fail "$mode: PATH does not name $folder"
    # And a new console finds the programs by name.
    wine cmd /c "$first_command --version" 2>/dev/null | grep -q "^$first_command " ||
      fail "$mode: $first_command is not found on PATH"
  else
    grep -qiF "${folder//\\/\\\\}" <<<"$path_value" && fail "$mode: PATH names $folder unasked"
  fi
  # The windows start in the user's folder, where NGP.ini goes, as a desktop launcher on Linux.
  local start_in=$profile
  [ "$hive" = system.reg ] && start_in=%USERPROFILE%
  python3 - "$start_in" "${links[@]}" <<'LINKS' ||
import sys
start_in = sys.argv[1].encode("utf-16-le")
for link in sys.argv[2:]:
    if start_in not in open(link, "rb").read():
        sys.exit(f"{link} does not start in {sys.argv[1]}")
LINKS
    fail "$mode: the Start-menu entries do not start in the user's folder"
  run_installed "$folder"
  echo "installed ($mode): $(comm -13 "$before" "$installed" | grep -ciE "pellicor|$ours") new entries of ours"

  local uninstaller
  uninstaller=$(unix_of "$folder\\uninstall.exe")
  wine "$folder\\uninstall.exe" /S || fail "$mode: the silent uninstall failed"
  settle  # the uninstaller runs on from a copy of itself: wait for it
  snapshot "$after"
  [ ! -e "$uninstaller" ] || fail "$mode: uninstall.exe is still there"
  [ "$(cat "$unix_folder/NGP.ini")" = "$(printf '[config]\r\nsavelist=1\r\n')" ] &&
    [ "$(cat "$(unix_of "$profile")/NGP.ini")" = "$(printf '[config]\r\nsavelist=0\r\n')" ] ||
    fail "$mode: an NGP.ini was changed or removed"
  # Whatever the run left that names us, or lies in the folder or the Start menu, is a fault.
  local left
  left=$(comm -13 "$before" "$after" | grep -iE "pellicor|$ours" || true)
  [ -z "$left" ] || fail "$mode: the uninstall left: $left"
  # NSIS runs the uninstaller from a copy in TEMP, which it leaves for the system to remove.
  comm -13 "$before" "$after" | grep -E '^file drive_c/users/[^/]+/Temp/~nsu[0-9]+\.tmp/' |
    sed "s/^/  left in TEMP by NSIS: /" || true
  diff <(grep "^value " "$before") <(grep "^value " "$after") >/dev/null ||
    fail "$mode: PATH is not as it was: $(diff <(grep '^value ' "$before") <(grep '^value ' "$after"))"
  echo "uninstalled ($mode): nothing of ours left; $(comm -3 "$before" "$after" | wc -l) other" \
       "entries differ (Wine's own)"
  rm -f "$unix_folder/NGP.ini" "$(unix_of "$profile")/NGP.ini"
  rmdir "$unix_folder" 2>/dev/null || true
}

user_menu=$(wine_echo '%APPDATA%')'\Microsoft\Windows\Start Menu\Programs'
machine_menu=$(wine_echo '%ProgramData%')'\Microsoft\Windows\Start Menu\Programs'
settle
check_cycle per-user "$local_app_data\\Programs\\Pellicor" user.reg yes "$user_menu" \
  /CURRENTUSER /ADDTOPATH
# Wine's user is an administrator, as an elevated one on Windows is: machine-wide by default.
check_cycle machine-wide "$program_files\\Pellicor" system.reg no "$machine_menu"
check_cycle machine-wide-path "$program_files\\Pellicor" system.reg yes "$machine_menu" /ADDTOPATH
# A PATH longer than the installer's strings is left as it is, not cut short and written back.
long_path="C:\\Tools\\$(head -c 1100 /dev/zero | tr '\0' x)"
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null 2>&1
settle
check_cycle per-user-long-path "$local_app_data\\Programs\\Pellicor" user.reg no "$user_menu" \
  /CURRENTUSER /ADDTOPATH
grep -qF "${long_path//\\/\\\\}" "$build/installer/per-user-long-path-after.txt" ||
  fail "a PATH too long for the installer was changed"
echo "checked $setup"
