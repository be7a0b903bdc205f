#!/usr/bin/env bash
# Runs a Windows test program under Wine (through wine-run.sh) and hands on its output and status,
# with two exceptions, both failures of Wine rather than of the test:
# - Wine's own loader sometimes fails an assertion of the system's ld.so while the process ends
#   ("Inconsistency detected by ld.so: dl-fini.c"), after the program has returned. When that
#   message is the only thing wrong (GoogleTest printed PASSED and no FAILED), the run counts as
#   passed.
# - A start now and then fails before the program prints anything (a GoogleTest program always
#   prints a line first): Wine's loader found its heap where the system's shared page must go
#   (wine-run.sh tells why, and turns address randomization off where the system allows it).
#   Such a run is made once more.
# Each exception says so on stderr.
# Usage: wine-test.sh PREFIX PROGRAM [ARGUMENTS...]
set -uo pipefail
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
  "$(dirname "$0")/wine-run.sh" "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -eq 2 ]; then
    break
  fi
  echo "wine-test.sh: the program ended with status $status before printing anything;" \
       "starting it once more. Its errors were:" >&2
  cat "$err" >&2
done
cat "$out"
cat "$err" >&2
if [ "$status" -ne 0 ] && grep -q 'Inconsistency detected by ld.so: dl-fini.c' "$err" &&
   grep -q '^\[  PASSED  \]' "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
  echo "wine-test.sh: the tests passed; Wine's loader failed as the process ended (status" \
       "$status), taken as passed" >&2
  exit 0
fi
exit "$status"
