#!/usr/bin/env bash
# 学习统计 through the headless binary after stats_week.txt's week: the streak, the month's total,
# each day's count above its bar, the share right of Section A, and the records screen's counters
# holding the daily tests alone.
#   stats_week.sh QUORVEL OUT_DIR
set -euo pipefail
bin=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
"$bin" --headless --script "$here/stats_week.txt" --shots "$out" --data "$out/data" --seed 1
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
def nodes(n):
    yield n
    for c in n.get("children", []):
        yield from nodes(c)
def texts(root):
    return [n["text"] for n in nodes(root) if n.get("visible", True) and "text" in n]
stats = json.load(open(out + "/week-stats.json"))["scene"]
screens = [n for n in nodes(stats) if n.get("type") == "StatsScreen"]
assert len(screens) == 1, "the statistics screen is on stage"
shown = texts(screens[0])
for want in ["学习统计", "连续学习 4 天", "近30天 11 题", "0%  0/11", "2/6", "3/7"]:
    assert want in shown, (want, shown)
# Day by day, oldest first: 2, 1, (none), 2, 2, 2, 2 (practice plus the day's test).
types = [t for t in shown if t.startswith("题型：")]
# The eleven questions by kind: 2014年06月 A1 (nine times) asks what the man means.
assert types == ["题型：推断 0% 0/9  态度 0% 0/1  观点 0% 0/1"], types
counts = [t for t in shown if t.isdigit()]
assert counts == ["2", "1", "2", "2", "2", "2"], counts
records = texts(json.load(open(out + "/week-records.json"))["scene"])
done = records[records.index("Do") + 1:][:3]
assert done == ["4", "0", "0"], ("the records count the four daily tests only", records)
print("stats week: streak 4, 11 answers, per day %s; the records 4 answered" % counts)
PY
