#!/usr/bin/env bash
# Builds the preset sanitize (AddressSanitizer and UndefinedBehaviorSanitizer, and the made-up
# third profile Trialmark, whose programs get the same tests as the others) and runs the
# whole test suite on it, the windows under Xvfb included. Leaks are checked at exit; those
# inside the window toolkit's own libraries are suppressed by tests/lsan.supp.
# Usage: bash scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake --preset sanitize
cmake --build --preset sanitize -j "${PELLICOR_JOBS:-$(nproc)}"

# Stop at the first report, say where it came from, and fail the program that made it.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The toolkit quietly, as in CI: no settings daemon, no accessibility bus.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

ctest --preset sanitize -j "${PELLICOR_JOBS:-$(nproc)}" --timeout 900 "$@"
