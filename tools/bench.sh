#!/usr/bin/env bash
# Runs every benchmark program under build/bench/, measures the process-level cold start against the
# bare SDL program, and prints one table in which every figure stands beside its reference from the
# same run (also written to build/bench/results.md).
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
echo "bench: cold start, whole process" >&2
font=$(fc-match -f '%{file}|%{index}' ':lang=zh-cn:scalable=true')
python3 - "$out" "${font%|*}" "${font#*|}" > "$out/results.md" <<'PY'
import json, os, statistics, subprocess, sys, tempfile, time
out, font, index = sys.argv[1], sys.argv[2], sys.argv[3]

def run_process(argv, runs=15):
    """Best wall time (ms) and median peak RSS (MiB) of ARGV run to its end, output discarded. The
    best run is the one least disturbed by whatever else the machine is doing."""
    times, rss = [], []
    for _ in range(runs):
        start = time.perf_counter()
        p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        times.append((time.perf_counter() - start) * 1000)
        rss.append(usage.ru_maxrss / 1024)
        if status != 0:
            raise SystemExit("bench: %s exited with %d" % (argv[0], status))
    return min(times), statistics.median(rss)

work = tempfile.mkdtemp(prefix="quorvel-bench-")
script = os.path.join(work, "first-frame.txt")
open(script, "w").write("frames 1\n")
app = ["build/quorvel", "--headless", "--script", script, "--data", os.path.join(work, "data")]
subprocess.run(app, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)  # the install's first run
bare = [os.path.join(out, "bare_sdl"), "build/assets/menu_lianxi_1.png", font, index]
# Interleaved, so that both see the same machine load.
app_runs, bare_runs = [], []
for _ in range(3):
    app_runs.append(run_process(app, 5))
    bare_runs.append(run_process(bare, 5))
app_ms, app_mib = min(r[0] for r in app_runs), statistics.median(r[1] for r in app_runs)
# The first launch after installing: the working copy and the student's database are created.
fresh_ms = []
for n in range(9):
    fresh = app[:-1] + [os.path.join(work, "fresh-%d" % n)]
    fresh_ms.append(run_process(fresh, 1)[0])
fresh_ms = min(fresh_ms)
bare_ms, bare_mib = min(r[0] for r in bare_runs), statistics.median(r[1] for r in bare_runs)

results = {}
for name in sorted(os.listdir(out)):
    if not name.endswith("_bench.json"):
        continue
    try:
        data = json.load(open(os.path.join(out, name)))
    except (OSError, ValueError):
        continue
    for b in data.get("benchmarks", []):
        results[b["name"]] = b

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def ms(name):
    b = results.get(name)
    return b["real_time"] * SCALE[b["time_unit"]] if b else None

def counter(name, key):
    b = results.get(name)
    return b.get(key) if b else None

def fmt(v, unit):
    if v is None:
        return "n/a"
    if unit == "ms":
        return "%.3g ms" % v if v < 1 else "%.1f ms" % v
    return "%.3g %s" % (v, unit)

rows = []
def row(what, value, reference_what, reference, unit, goal=""):
    ratio = "%.2f" % (value / reference) if value is not None and reference else "n/a"
    rows.append("| %s | %s | %s: %s | %s | %s |" % (what, fmt(value, unit), reference_what,
                                                   fmt(reference, unit), ratio, goal))

per_query = None
if ms("BM_SameSelectsOneConnection") and counter("BM_SameSelectsOneConnection", "queries"):
    per_query = ms("BM_SameSelectsOneConnection") / counter("BM_SameSelectsOneConnection", "queries")

row("Cold start to the first frame, whole process (`--headless`, script `frames 1`)", app_ms,
    "a bare SDL program (software renderer, one PNG, one CJK label, present)", bare_ms, "ms", "≤ 1.5")
row("Peak memory of that process", app_mib, "the bare SDL program", bare_mib, "MiB")
row("The same on a fresh data directory (the first launch: no font answers or catalogue remembered yet)", fresh_ms,
    "a launch with the student's data already there", app_ms, "ms")
row("One main-page frame, drawn (15 draw calls)", ms("BM_MainPageFrame"),
    "a full-frame opaque copy", ms("BM_FullFrameOpaqueCopy"), "ms", "≤ 6")
row("The same frame", ms("BM_MainPageFrame"), "its draw calls issued straight to SDL_Renderer",
    ms("BM_MainPageFrameStraightToSdl"), "ms")
row("Frames drawn per second, idle on the main page", counter("BM_IdleMainPage/iterations:3", "drawn_per_s"),
    "frames ticked per second", counter("BM_IdleMainPage/iterations:3", "ticked_per_s"), "/s", "≈ 0")
for what, name, unit in (("Opening the paper list (screen and first frame)", "BM_PaperListOpen", "ms"),
                         ("A paper-list frame, standing", "BM_PaperListFrame", "ms"),
                         ("A paper-list frame, a finger dragging", "BM_PaperListScrolling", "ms")):
    row(what + ", 1,000 papers", ms(name + "/1000"), "10 papers", ms(name + "/10"), unit, "≤ 2")
row("Heap the open paper list holds, 1,000 papers", counter("BM_PaperListOpen/1000", "list_heap_MiB"),
    "10 papers", counter("BM_PaperListOpen/10", "list_heap_MiB"), "MiB", "≤ 2")
row("Loading every section of all ten papers (a connection per query)", ms("BM_LoadAllPapersConnectionPerQuery"),
    "the same selects on one open connection", ms("BM_SameSelectsOneConnection"), "ms")
row("Storing one Section B marking event (3 questions, one transaction, full sync, then a checkpoint)",
    ms("BM_MarkingEventInOneTransaction"), "the same increments key by key, a commit each",
    ms("BM_MarkingEventKeyByKey"), "ms")
row("Clearing the six counters (one transaction)", ms("BM_ClearAll"), "storing one marking event",
    ms("BM_MarkingEventInOneTransaction"), "ms")
row("One audio-length lookup (open, select, close)", ms("BM_AudioSeconds"),
    "one select on an open connection (mean of the above)", per_query, "ms")
for section in "ABC":
    b = "BM_Section" + section
    c, s = counter(b, "create_median_us"), counter(b, "shown_median_us")
    row("Building a Section %s page (median of every record)" % section, c and c / 1000,
        "building it and drawing its first frame", s and s / 1000, "ms")
row("A frame of a 40-item list view, a finger dragging", ms("BM_ListFrameScrolling"),
    "standing", ms("BM_ListFrameStill"), "ms")
row("Building a 40-item list view", ms("BM_BuildList40"), "with its first frame",
    ms("BM_BuildList40AndFirstFrame"), "ms")
row("First sentence tap in the panel until it sounds (a Section C passage, a minute in, read from the decoder's stream)",
    ms("BM_FirstSentenceTapUntilHeard"), "the page's plain play of it until it sounds (SDL_mixer's stream)",
    ms("BM_PlayAsStreamUntilHeard"), "ms", "≤ 2")
row("The tap's call on the player's thread", ms("BM_FirstSentenceTap"), "the plain play's call",
    ms("BM_PlayAsStream"), "ms")
row("The tap's call at 1.25× (through the stretcher)", ms("BM_FirstSentenceTapFaster"), "the plain play's call",
    ms("BM_PlayAsStream"), "ms")
row("Laying out a 300-character Chinese-English paragraph", ms("BM_LayoutParagraph"),
    "rasterising it", ms("BM_RenderParagraph"), "ms")
for what, name in (("Scoring a read-back sentence (跟读), the longest of 30 readings", "BM_ScoreLongest"),
                   ("Scoring all 30 readings in turn", "BM_ScoreAll30/iterations:3")):
    length = counter(name, "recording_s")
    row(what, ms(name), "their length", length and length * 1000, "ms", "< 0.5")

print("| What | Figure | Reference (same run) | Ratio | Goal |")
print("|---|---|---|---|---|")
print("\n".join(rows))
PY
cat "$out/results.md"
