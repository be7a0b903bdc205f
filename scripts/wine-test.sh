#!/usr/bin/env bash
# Runs a Windows test program under Wine (through wine-run.sh) and hands on its output and status,
# with one exception. Wine's own loader sometimes fails an assertion of the system's ld.so while
# the process ends ("Inconsistency detected by ld.so: dl-fini.c"), after the program has
# returned, and turns a passed GoogleTest run into a failure. When that message is the only thing
# wrong (GoogleTest printed PASSED and no FAILED), the run counts as passed, and says so.
# Usage: wine-test.sh PREFIX PROGRAM [ARGUMENTS...]
set -uo pipefail
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$(dirname "$0")/wine-run.sh" "$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
if [ "$status" -ne 0 ] && grep -q 'Inconsistency detected by ld.so: dl-fini.c' "$err" &&
   grep -q '^\[  PASSED  \]' "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
  echo "wine-test.sh: the tests passed; Wine's loader failed as the process ended (status" \
       "$status), taken as passed" >&2
  exit 0
fi
exit "$status"
