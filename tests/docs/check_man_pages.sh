#!/usr/bin/env bash
# Checks the manual pages against the programs: each page's .TH line has a date and the
# project's version, renders without a warning, and names every option the program's --help
# lists.
# Usage: check_man_pages.sh DOCS_DIR VERSION BUILD_PROGRAM
set -euo pipefail
docs=$1
version=$2
program=$3
fail() { echo "man pages: $*" >&2; exit 1; }

for page in "$docs"/*.1; do
  th=$(grep -m1 '^\.TH ' "$page") || fail "$page has no .TH line"
  [[ $th =~ \"([0-9]{4}-[0-9]{2}-[0-9]{2})\"\ \"pellicor\ ([^\"]+)\" ]] ||
    fail "$page: no date and version in: $th"
  [ "${BASH_REMATCH[2]}" = "$version" ] ||
    fail "$page says version ${BASH_REMATCH[2]}, the project is $version"
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 || true)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# Every long option of --help, in the page of the command-line programs.
page=$docs/pellicor-build.1
for option in $("$program" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
  grep -q -- "\\\\-\\\\${option#-}" "$page" || fail "$page does not name $option"
done
echo "man pages: dated, of version $version, warning-free, and naming every option"
