#!/usr/bin/env bash
# The Windows command-line builder under Wine, building a 32 MiB compilation (eight 4 MiB games):
# against the Linux builder building it natively, and against `cmd /c copy /b` of the same
# files under Wine. Each side runs several times in this one run; the best times are compared.
# Prints windows_vs_linux_ratio (no target: Wine's file calls are what they are) and
# windows_vs_copy_ratio (target: 1.5 or less).
# Usage: bash bench/windows_cli_bench.sh [build-windows] [linux pellicor-build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
windows_build=${1:-$root/build-windows}
linux_cli=${2:-}
if [ -z "$linux_cli" ]; then
  for candidate in "$root/build-ci/pellicor-build" "$root/build/pellicor-build"; do
    [ -x "$candidate" ] && linux_cli=$candidate && break
  done
fi
windows_cli=$windows_build/pellicor-build.exe
prefix=$windows_build/wine-prefix
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
runs=${RUNS:-5}

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
head -c 262144 /dev/urandom > pellicor.gba
games=()
for i in 1 2 3 4 5 6 7 8; do
  head -c $((4 << 20)) /dev/urandom > "game$i.ngp"
  games+=("game$i.ngp")
done
"$root/scripts/wine-run.sh" "$prefix" cmd /c exit >/dev/null 2>&1 || true
wineserver -p || true  # one server for the whole run, as a desktop session has

best() {  # best wall time in seconds of a command, run $runs times, each followed by a flush
  local best=""
  for _ in $(seq "$runs"); do
    rm -f out.gba copy.bin
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    sync -f .
    end=$(date +%s.%N)
    best=$(python3 -c "a=$end-$start; b='$best'; print(a if not b else min(a, float(b)))")
  done
  echo "$best"
}

linux=$(best "$linux_cli" -o out.gba "${games[@]}")
windows=$(best wine "$windows_cli" -o out.gba "${games[@]}")
copy=$(best wine cmd /c copy /b "pellicor.gba+game1.ngp+game2.ngp+game3.ngp+game4.ngp+game5.ngp+game6.ngp+game7.ngp+game8.ngp" copy.bin)
python3 - "$linux" "$windows" "$copy" <<'REPORT'
import sys
linux, windows, copy = map(float, sys.argv[1:])
print(f"linux_cli_seconds={linux:.3f} windows_cli_seconds={windows:.3f} wine_copy_seconds={copy:.3f}")
print(f"windows_vs_linux_ratio={windows / linux:.2f}")
print(f"windows_vs_copy_ratio={windows / copy:.2f} (target <= 1.5)")
REPORT
