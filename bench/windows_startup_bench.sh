#!/usr/bin/env bash
# Start-up of pellicor.exe under Wine to its window being mapped, against a bare Win32 dialog
# program (bench/bare_dialog_win32.cpp, with a manifest of the same code page) started the same
# way, from the same folder, under the same warm Wine server, in the same run, on a display of
# its own. Prints both medians and the ratio (target: 1.5 or less); see bench/startup_bench.py.
# Usage: bash bench/windows_startup_bench.sh [build-windows] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
runs=${2:-31}
export WINEPREFIX=$build/wine-prefix-bench WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# The prefix made if need be; then a fresh server. A server that already runs keeps its
# desktop on the display it started with (none here), and windows on another never map.
"$root/scripts/wine-run.sh" "$WINEPREFIX" cmd /c exit >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true
wineserver -w || true
wineserver -p || true  # one server for the whole run, as a desktop session has

for program in pellicor bare_dialog_win32; do
  printf '#!/bin/sh\nexec wine %s\n' "$build/$program.exe" > "$work/$program"
  chmod +x "$work/$program"
done
python3 "$root/bench/startup_bench.py" "$work/pellicor" Pellicor "$work/bare_dialog_win32" \
  "$runs" 1.5
