#!/usr/bin/env bash
# Builds the lexora program alone (no tests) and runs it with the given
# arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LEXORA_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" run >&2
exec "$build/src/lexora" "$@"
