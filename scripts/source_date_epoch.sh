#!/usr/bin/env bash
# Prints the time the release archives carry, in seconds since 1970: the last commit's, or,
# outside a git checkout, the date of the newest entry of the Debian changelog.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --git-dir > /dev/null 2>&1; then
  git log -1 --format=%ct
else
  date -d "$(sed -n 's/^ -- .*>  //p' docs/debian/changelog | head -1)" +%s
fi
