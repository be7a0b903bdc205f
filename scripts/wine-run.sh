#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, never in the home folder.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# The prefix is made on first use; Wine's debug output and its Mono and Gecko prompts are off;
# its processes run without address randomization where the system allows it.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# Wine's loader here (Debian's /usr/lib/wine/wine64, a program at a fixed address with no
# preloader) gets its heap where Linux puts it at random, anywhere in the gigabyte above the
# loader on newer kernels. Now and then that is where Wine must map the system's shared page
# (0x7ffe0000): the new process ends before it runs ("failed to map the shared user data",
# hidden by WINEDEBUG=-all), and a program that started it sees CreateProcess fail with
# ERROR_INTERNAL_ERROR, about once in five thousand starts. Without address randomization the
# heap starts right after the loader. Where the system refuses that (a container's seccomp
# filter may), Wine runs as before, and those starts can still fail.
fixed=()
if setarch -R true 2>/dev/null; then
  fixed=(setarch -R)
fi
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # Two tests starting at once must not both make the prefix.
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "${fixed[@]}" wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  flock -u 9
fi
exec "${fixed[@]}" wine "$@"
