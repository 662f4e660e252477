#!/usr/bin/env bash
# Builds Lexora and runs it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LEXORA_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" >&2
exec "$build/src/lexora" "$@"
