#!/usr/bin/env bash
# The PDF list benchmark: lexora's writer against pdfmake 0.2 on the same
# landscape list of module 1, 1 000 and 40 000 rows, with the product's 8
# columns and with the long text as a ninth (--faits). Each side runs in its
# own process under /usr/bin/time for its peak resident size. pdfmake is
# installed by `npm ci` into bench/pdfmake/ only. Prints figures, never fails.
# Usage: [LEXORA_BENCH_PDFS=<folder>] bench/pdf_list.sh [build folder]
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-bench}
peer=$root/bench/pdfmake

work=$(mktemp -d /tmp/lexora-pdf-bench-XXXXXX)
pdfs=${LEXORA_BENCH_PDFS:-$work}  # a folder to keep the PDFs in, to look at them
trap 'rm -rf "$work"' EXIT

if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEXORA_BUILD_BENCH=ON \
         -DLEXORA_BUILD_TESTS=OFF >/dev/null &&
       cmake --build "$build" -j2 --target pdf_list >/dev/null; }; then
  echo "PDF benchmark: pdf_list did not build"
  exit 0
fi
if [[ ! -d $peer/node_modules/pdfmake ]] && ! (cd "$peer" && npm ci --no-audit --no-fund >/dev/null); then
  echo "PDF benchmark: pdfmake could not be installed in $peer"
  exit 0
fi

# Prints the program's line with the maximum resident size /usr/bin/time saw.
measured() {
  local line
  line=$(/usr/bin/time -f %M -o "$work/rss" "$@") || { echo "failed: $*"; return; }
  echo "$line; time -v max RSS $(( $(tail -n 1 "$work/rss") / 1024 )) MB"
}

for variant in "" --faits; do
  for rows in 1000 40000; do
    if ((rows == 1000)); then ours=30 theirs=5; else ours=3 theirs=1; fi
    "$build/bench/pdf_list" "$rows" --json "$work/list.json" $variant || continue
    measured "$build/bench/pdf_list" "$rows" "$ours" $variant --pdf "$pdfs/lexora-$rows$variant.pdf"
    measured node "$peer/list.mjs" "$work/list.json" "$theirs" --pdf "$pdfs/pdfmake-$rows$variant.pdf"
  done
done | tee "$work/lines"

python3 - "$work/lines" <<'PY'
import re
import sys

figures = {}
for line in open(sys.argv[1]):
    found = re.match(r"(\w+)\s+(\d+) rows (\d+) columns: .*median (\d+) ms \(CPU (\d+) ms\).*max RSS (\d+) MB",
                     line)
    if found:
        side, rows, columns, *measures = found.groups()
        figures.setdefault((int(columns), int(rows)), {})[side] = [int(measure) for measure in measures]

print()
print("medians; ratio = pdfmake / lexora")
print("columns   rows   lexora: time    CPU   peak     pdfmake: time     CPU   peak    ratio: time  CPU")
for (columns, rows), sides in sorted(figures.items()):
    if len(sides) < 2:
        continue
    ours, theirs = sides["lexora"], sides["pdfmake"]
    print(f"{columns:7} {rows:6}   {ours[0]:9} ms {ours[1]:6} {ours[2]:4} MB   {theirs[0]:9} ms {theirs[1]:7} "
          f"{theirs[2]:4} MB   {theirs[0] / max(ours[0], 1):8.1f}x {theirs[1] / max(ours[1], 1):4.1f}x")
PY
exit 0
