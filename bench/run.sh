#!/usr/bin/env bash
# Builds the store benchmarks in Release and runs them: Google Benchmark's
# table, then the save/bare ratios and the journal verification rate.
# Usage: bench/run.sh [build folder] [benchmark flags...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEXORA_BUILD_BENCH=ON \
  -DLEXORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target store_bench >/dev/null

results=$(mktemp /tmp/lexora-bench-XXXXXX.json)
trap 'rm -f "$results"' EXIT

"$build/bench/store_bench" --benchmark_out="$results" --benchmark_out_format=json "${@:2}"

python3 - "$results" <<'PY'
import json
import statistics
import sys

runs = [run for run in json.load(open(sys.argv[1]))["benchmarks"] if run["run_type"] == "iteration"]

print()
saves = {}
for run in runs:
    if "bare_us" in run:
        saves.setdefault(run["run_name"].split("/iterations:")[0], []).append(run)
for name, repetitions in sorted(saves.items()):
    tombstones = name.split("tombstones:")[1]
    ratio = statistics.median(run["real_time"] / run["bare_us"] for run in repetitions)
    save_us = statistics.median(run["real_time"] for run in repetitions)
    bare_us = statistics.median(run["bare_us"] for run in repetitions)
    print(f"save/bare, {tombstones} tombstones: {ratio:.2f} (save {save_us:.0f} us, "
          f"bare {bare_us:.0f} us, paired commits, medians of {len(repetitions)} "
          f"repetitions; target <= 1.5)")
for run in runs:
    if "entries_per_second" in run:
        print(f"verifyJournal: {run['entries_per_second']:,.0f} entries/s (target >= 500,000)")
PY
