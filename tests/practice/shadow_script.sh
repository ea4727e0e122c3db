#!/usr/bin/env bash
# 跟读 through the headless binary: shadow_read.txt reads a sentence back from a fed file, then
# shadow_kept.txt starts the app again over the same data. Checks the dumps: every word of the
# sentence marked, most of them heard, and the score on the sentence's row after the restart.
#   shadow_script.sh QUORVEL OUT_DIR   (run from the folder of the synthesised readings)
set -euo pipefail
bin=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
"$bin" --headless --script "$here/shadow_read.txt" --shots "$out" --data "$out/data" --seed 1
"$bin" --headless --script "$here/shadow_kept.txt" --shots "$out" --data "$out/data" --seed 1
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
def nodes(n):
    yield n
    for c in n.get("children", []):
        yield from nodes(c)
scored = json.load(open(out + "/shadow-scored.json"))["scene"]
bars = [n for n in nodes(scored) if n.get("type") == "ShadowBar"]
assert len(bars) == 1, "one ShadowBar in the dump"
bar = bars[0]
assert bar["phase"] == "scored", bar
assert bar["sentence"] == 2, bar
words = "Yes, I'd like to book one of the group study rooms for Thursday evening.".split()
assert len(bar["marks"]) == len(words), bar["marks"]
assert bar["heard"] * 10 >= bar["scored"] * 8, bar
tag = "%d/%d" % (bar["heard"], bar["scored"])
kept = json.load(open(out + "/shadow-kept.json"))["scene"]
rows = [n for n in nodes(kept) if n.get("type") == "CueRow"]
with_tag = [r["cue"] for r in rows if any(m.get("text") == tag for m in nodes(r))]
assert with_tag == [2], (tag, with_tag)
print("shadow script: %s heard, marks %s, kept on row 2 after a restart" % (tag, bar["marks"]))
PY
