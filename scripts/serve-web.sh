#!/usr/bin/env bash
# Serves the web edition's page from the wasm build on 127.0.0.1, for a person to open in a
# browser of this machine: http://127.0.0.1:PORT/pellicor/ and .../quenmark/.
# Usage: bash scripts/serve-web.sh [port]   (default 8024; build first with scripts/web-page.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8024}
root=build-wasm/web
if [[ ! -f $root/pellicor/index.html ]]; then
  echo "serve-web: no page in $root: run bash scripts/web-page.sh first" >&2
  exit 1
fi
echo "Pellicor: http://127.0.0.1:$port/pellicor/   Quenmark: http://127.0.0.1:$port/quenmark/"
exec python3 -m http.server --bind 127.0.0.1 --directory "$root" "$port"
