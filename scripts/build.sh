#!/usr/bin/env bash
# Configures and builds in build/ (or the folder in LEXORA_BUILD_DIR).
# Usage: bash scripts/build.sh [run|test]
#   run   only the lexora program, with the packages building and running need
#   test  the program, the tests and every package they use (the default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LEXORA_BUILD_DIR:-$root/build}"

case "${1:-test}" in
  run)
    bash "$root/scripts/setup.sh" run
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXORA_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target lexora
    ;;
  test)
    bash "$root/scripts/setup.sh" test
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXORA_BUILD_TESTS=ON >/dev/null
    cmake --build "$build" -j"$(nproc)"
    ;;
  *)
    echo "Usage : bash scripts/build.sh [run|test]" >&2
    exit 2
    ;;
esac
