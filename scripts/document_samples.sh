#!/usr/bin/env bash
# Builds Lexora, saves its sample documents through the host on a throw-away
# data folder and writes their pages as PNGs into docs/documents/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LEXORA_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" >&2
if [ ! -d "$root/tests/e2e/node_modules" ]; then
  (cd "$root/tests/e2e" && npm ci)
fi
LEXORA_BINARY="$build/src/lexora" node "$root/tests/e2e/document_samples.mjs"
