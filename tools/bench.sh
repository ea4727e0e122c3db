#!/usr/bin/env bash
# Runs every benchmark program under build/bench/ and prints one table of all results
# (also written to build/bench/results.md).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/bench
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
csv="$out/results.csv"
: > "$csv"
for program in "$out"/*_bench; do
  [ -x "$program" ] || continue
  echo "bench: $(basename "$program")" >&2
  "$program" --benchmark_format=csv --benchmark_min_time=0.2 2>/dev/null |
    sed -n '/^name,/,$p' | sed "1d; s|^|$(basename "$program"),|" >> "$csv"
done
python3 - "$csv" > "$out/results.md" <<'PY'
import csv, sys
print("| program | benchmark | time | unit |")
print("|---|---|---|---|")
for row in csv.reader(open(sys.argv[1])):
    program, name, iterations, real, cpu, unit = row[:6]
    print(f"| {program} | {name.strip(chr(34))} | {float(real):.3g} | {unit} |")
PY
cat "$out/results.md"
