#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under ASan and UBSan, then
# runs each on its corpus (fuzz/corpus/<name>/) for a bounded time.
# Usage: bash scripts/fuzz.sh [seconds per target, default 60] [target name...]
# (the names without _fuzz; all targets when none is named)
# New inputs found are kept in build-fuzz/corpus/<name>/; crashes are written
# to build-fuzz/findings/ and make the script fail.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LEXORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true

bash "$root/scripts/setup.sh"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ est nécessaire pour les cibles de fuzzing (paquet clang)." >&2
  exit 1
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLEXORA_BUILD_FUZZ=ON -DLEXORA_BUILD_TESTS=OFF -DLEXORA_UI=OFF >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  cmake --build "$build" -j"$(nproc)" --target lexora_fuzz_all
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name%_fuzz}")
  done
else
  # Only the targets named, and the libraries they link.
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"
fi

mkdir -p "$build/findings"
status=0
for name in "${targets[@]}"; do
  seeds="$root/fuzz/corpus/$name"
  work="$build/corpus/$name"
  mkdir -p "$work" "$seeds"
  echo "== ${name}_fuzz, ${seconds} s"
  if ! "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/${name}-" -print_final_stats=1 "$work" "$seeds"; then
    status=1
  fi
done
exit "$status"
