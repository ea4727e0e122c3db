#!/usr/bin/env bash
# Runs every benchmark program under build/bench/ and prints one table of all results
# (also written to build/bench/results.md).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/bench
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
for program in "$out"/*_bench; do
  [ -x "$program" ] || continue
  echo "bench: $(basename "$program")" >&2
  "$program" --benchmark_min_time=0.2 --benchmark_out="$program.json" --benchmark_out_format=json >/dev/null 2>&1 ||
    echo "bench: $(basename "$program") failed" >&2
done
python3 - "$out"/*_bench.json > "$out/results.md" <<'PY'
import json, sys
print("| program | benchmark | time | unit |")
print("|---|---|---|---|")
for path in sys.argv[1:]:
    try:
        data = json.load(open(path))
    except (OSError, ValueError):
        continue
    program = path.rsplit("/", 1)[-1][: -len(".json")]
    for b in data.get("benchmarks", []):
        print(f"| {program} | {b['name']} | {b['real_time']:.3g} | {b['time_unit']} |")
PY
cat "$out/results.md"
