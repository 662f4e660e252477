#!/usr/bin/env bash
# Builds Lexora and runs every test: C++ (CTest), interface (Vitest), end to
# end (a real lexora --serve driven in headless Chromium).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LEXORA_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

echo "== Interface (Vitest)"
(cd "$root/ui" && npx --no-install vitest run)

echo "== De bout en bout (Chromium)"
(cd "$root/tests/e2e" && npm ci --no-audit --no-fund --loglevel=error &&
  LEXORA_BINARY="$build/src/lexora" node --test)
