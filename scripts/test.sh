#!/usr/bin/env bash
# Builds Lexora and runs every test: C++ (CTest), interface (Vitest), end to
# end (a real lexora --serve driven in headless Chromium), then makes the
# Debian package from the same build, installs, upgrades and removes it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LEXORA_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" test
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

echo "== Interface (Vitest)"
(cd "$root/ui" && npx --no-install vitest run)

echo "== De bout en bout (Chromium)"
(cd "$root/tests/e2e" && npm ci --no-audit --no-fund --loglevel=error &&
  LEXORA_BINARY="$build/src/lexora" node --test)

echo "== Paquet Debian"
package="$(bash "$root/scripts/package.sh" --build "$build" | tail -1)"
bash "$root/tests/package/install_test.sh" "$package"
