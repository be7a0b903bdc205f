#!/usr/bin/env bash
# Builds and runs every test of the project: the core, the dialog through the scripted host,
# the command-line programs and the real windows under Xvfb.
# Usage: bash scripts/test.sh [preset] [ctest arguments...]   (default preset: release)
#   bash scripts/test.sh release -R CaseIgnoring      one group of tests
#   bash scripts/test.sh -L e2e                      the real windows only
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  preset=$1
  shift
fi
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
# PELLICOR_JOBS: fewer parallel jobs than processors, on a machine shared with others.
jobs=${PELLICOR_JOBS:-$(nproc)}
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs" --timeout 600 "$@"
