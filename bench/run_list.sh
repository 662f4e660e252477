#!/usr/bin/env bash
# The module 1 list benchmark: fills a throw-away data folder with 50 000
# records (or $1), starts `lexora --serve` on it, and measures the list in
# headless Chromium (bench/list_bench.mjs). Prints figures, never fails.
# The lexora measured is that of the main build folder (build/, which embeds
# the interface) unless LEXORA_BINARY names another; fill_store is built in
# build-bench/.
# Usage: bench/run_list.sh [records]
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
records=${1:-50000}
build=$root/build-bench
lexora=${LEXORA_BINARY:-$root/build/src/lexora}

data=$(mktemp -d /tmp/lexora-list-bench-XXXXXX)
trap 'rm -rf "$data"' EXIT

if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEXORA_BUILD_BENCH=ON \
         -DLEXORA_BUILD_TESTS=OFF >/dev/null &&
       cmake --build "$build" -j2 --target fill_store >/dev/null; }; then
  echo "list benchmark: fill_store did not build"
  exit 0
fi
if [[ ! -x $lexora ]]; then
  echo "list benchmark: no lexora at $lexora (cmake --build build --target lexora)"
  exit 0
fi
"$build/bench/fill_store" "$data" "$records" || exit 0
LEXORA_BINARY="$lexora" node "$root/bench/list_bench.mjs" "$data"
exit 0
