#!/usr/bin/env bash
# Runs every test of the project: the core, the dialog through the scripted host,
# the command-line programs and the real windows under Xvfb.
# Usage: bash scripts/test.sh [preset]   (default preset: release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
ctest --preset "$preset" -j "$(nproc)" --timeout 600
