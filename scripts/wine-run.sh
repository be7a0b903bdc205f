#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, never in the home folder.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# The prefix is made on first use; Wine's debug output and its Mono and Gecko prompts are off.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # Two tests starting at once must not both make the prefix.
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  flock -u 9
fi
exec wine "$@"
