#!/usr/bin/env bash
# Runs every benchmark program under build/bench/ and the whole-process measures (cold and warm
# start, the first launch, memory after scrolling the whole paper list, a window's wake-ups at rest)
# in ROUNDS rounds (default 5), everything once a round, one after the other, so that a figure and
# its reference always share the machine's load. Each ratio is taken within a round; the table
# (also written to build/bench/results.md) gives the medians over the rounds and the ratios' range.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/bench
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
font=$(fc-match -f '%{file}|%{index}' ':lang=zh-cn:scalable=true')
python3 - "$out" "${font%|*}" "${font#*|}" "${ROUNDS:-5}" <<'PY'
import glob, json, os, shutil, statistics, subprocess, sys, tempfile, time
out, font, index, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
SIZES = (10, 1000, 10000)
say = lambda text: print("bench: " + text, file=sys.stderr, flush=True)

def timed(argv):
    """Wall time (ms) and peak RSS (MiB) of ARGV run to its end, output discarded."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    if status != 0:
        raise SystemExit("bench: %s exited with %d" % (" ".join(argv), status))
    return elapsed, usage.ru_maxrss / 1024

work = tempfile.mkdtemp(prefix="quorvel-bench-")
def script(name, text):
    path = os.path.join(work, name)
    open(path, "w").write(text)
    return path

assets = {10: "build/assets"}
for n in SIZES[1:]:
    say("growing a bank of %d papers" % n)
    assets[n] = os.path.join(work, "assets-%d" % n)
    subprocess.run([os.path.join(out, "grow_bank"), "build/assets", assets[n], str(n)], check=True)

first_frame = script("first-frame.txt", "frames 1\n")
# The list opened from the main page, then the wheel down its whole length in steps shorter than the
# window (720 of its 760 points), so that every row passes through the view.
scroll = {n: script("scroll-%d.txt" % n, "tap 320 575\nwait 0.2\n" + "wheel 320 500 -9\n" * (n * 300 // 720 + 2)
                    + "frames 1\n") for n in SIZES}
def app(n, data, what=first_frame):
    return ["build/quorvel", "--headless", "--script", what, "--assets", assets[n], "--data", data]
warm = {n: os.path.join(work, "data-%d" % n) for n in SIZES}
# The install's first run on each bank, to its first query (the list): the working copy is made there.
open_list = script("open-list.txt", "tap 320 575\nwait 0.2\n")
for n in SIZES:
    timed(app(n, warm[n], open_list))
bare = [os.path.join(out, "bare_sdl"), "build/assets/menu_lianxi_1.png", font, index]
window = shutil.which("Xvfb") and shutil.which("xdotool")

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
per_round = []
for r in range(rounds):
    fig = {}
    for program in sorted(glob.glob(os.path.join(out, "*_bench"))):
        say("round %d/%d: %s" % (r + 1, rounds, os.path.basename(program)))
        result = program + ".json"
        if subprocess.run([program, "--benchmark_min_time=0.1", "--benchmark_out=" + result,
                           "--benchmark_out_format=json"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            say("%s failed" % os.path.basename(program))
            continue
        for b in json.load(open(result)).get("benchmarks", []):
            fig[b["name"]] = b["real_time"] * SCALE[b["time_unit"]]
            for key, value in b.items():
                if isinstance(value, (int, float)) and key not in ("real_time", "cpu_time", "iterations"):
                    fig[b["name"] + ":" + key] = value
    for key in [k for k in fig if k.endswith(":recording_s")]:
        fig[key[: -len("_s")] + "_ms"] = fig[key] * 1000
    if fig.get("BM_SameSelectsOneConnection") and fig.get("BM_SameSelectsOneConnection:queries"):
        fig["select_on_open_ms"] = fig["BM_SameSelectsOneConnection"] / fig["BM_SameSelectsOneConnection:queries"]
    say("round %d/%d: whole-process starts" % (r + 1, rounds))
    # Five of each, run by run in turn; a round's figure is its least disturbed run.
    runs = {key: [] for key in ["bare"] + ["warm%d" % n for n in SIZES]}
    for _ in range(5):
        runs["bare"].append(timed(bare))
        for n in SIZES:
            runs["warm%d" % n].append(timed(app(n, warm[n])))
    for key, values in runs.items():
        fig[key + "_ms"] = min(v[0] for v in values)
        fig[key + "_mib"] = statistics.median(v[1] for v in values)
    fig["fresh_ms"] = min(timed(app(10, os.path.join(work, "fresh-%d-%d" % (r, k))))[0] for k in range(3))
    for n in SIZES:
        fig["scrolled%d_mib" % n] = timed(app(n, warm[n], scroll[n]))[1]
        if r == 0 and "SCROLL_TO_BOTTOM" not in open(os.path.join(warm[n], "quorvel.log")).read():
            say("the %d-paper list did not reach its bottom" % n)
    if window:
        say("round %d/%d: a window at rest" % (r + 1, rounds))
        p = subprocess.run(["bash", "tools/idle_wakeups.sh", "build/quorvel", os.path.join(work, "idle"), "3"],
                           capture_output=True, text=True)
        for line in p.stdout.splitlines():
            name, main, process = line.split()
            fig["wake_" + name] = float(main)
            fig["wakeall_" + name] = float(process)
    per_round.append(fig)
shutil.rmtree(work, ignore_errors=True)

def fmt(v, unit):
    if v is None:
        return "n/a"
    if unit == "ms":
        return "%.3g ms" % v if v < 1 else "%.1f ms" % v
    return "%.3g %s" % (v, unit)

def values(key):
    got = [f[key] for f in per_round if f.get(key) is not None]
    return got if len(got) == len(per_round) else None

rows = []
def row(what, key, reference_what, reference_key, unit, goal="", scale=1.0):
    a, b = values(key), values(reference_key)
    figure = statistics.median(a) * scale if a else None
    reference = statistics.median(b) * scale if b else None
    if a and b and all(b):
        ratios = sorted(x / y for x, y in zip(a, b))
        ratio = "%.2f (%.2f–%.2f)" % (statistics.median(ratios), ratios[0], ratios[-1])
    else:
        ratio = "n/a"
    rows.append("| %s | %s | %s: %s | %s | %s |" % (what, fmt(figure, unit), reference_what,
                                                   fmt(reference, unit), ratio, goal))

row("Cold start to the first frame, whole process (`--headless`, script `frames 1`)", "warm10_ms",
    "a bare SDL program on the same SDL libraries (software renderer, one PNG, one CJK label, present)",
    "bare_ms", "ms", "≤ 1.25")
row("Peak memory of that process", "warm10_mib", "the bare SDL program", "bare_mib", "MiB")
row("The first launch (a fresh data directory: no font answers or catalogue remembered yet)", "fresh_ms",
    "a launch with the student's data already there", "warm10_ms", "ms")
for n, goal in ((1000, ""), (10000, "≤ 1.2")):
    row("Warm start, %s papers" % format(n, ","), "warm%d_ms" % n, "10 papers", "warm10_ms", "ms", goal)
for n, goal in ((1000, ""), (10000, "≤ 1.3")):
    row("Peak memory after scrolling the whole paper list, %s papers" % format(n, ","), "scrolled%d_mib" % n,
        "10 papers", "scrolled10_mib", "MiB", goal)
for what, name, unit in (("Opening the paper list (screen and first frame)", "BM_PaperListOpen", "ms"),
                         ("A paper-list frame, standing", "BM_PaperListFrame", "ms"),
                         ("A paper-list frame, a finger dragging", "BM_PaperListScrolling", "ms")):
    for n, goal in ((1000, ""), (10000, "≤ 1.3")):
        row("%s, %s papers" % (what, format(n, ",")), "%s/%d" % (name, n), "10 papers", name + "/10", unit, goal)
row("Heap the open paper list holds, 10,000 papers", "BM_PaperListOpen/10000:list_heap_MiB",
    "10 papers", "BM_PaperListOpen/10:list_heap_MiB", "MiB")
for screen, what in (("main", "the main page"), ("list", "the paper list"), ("page", "a Section A page")):
    row("Wake-ups a second in a window at rest, main thread: %s" % what, "wake_" + screen,
        "the same window on a page whose player plays", "wake_playing", "/s", "≤ 2 /s")
    row("Wake-ups a second in a window at rest, the whole process: %s" % what, "wakeall_" + screen,
        "the same window on a page whose player plays", "wakeall_playing", "/s", "≤ 2 /s")
row("One main-page frame, drawn (15 draw calls)", "BM_MainPageFrame",
    "a full-frame opaque copy", "BM_FullFrameOpaqueCopy", "ms", "≤ 6")
row("The same frame", "BM_MainPageFrame", "its draw calls issued straight to SDL_Renderer",
    "BM_MainPageFrameStraightToSdl", "ms")
row("Frames drawn per second, idle on the main page", "BM_IdleMainPage/iterations:3:drawn_per_s",
    "frames ticked per second", "BM_IdleMainPage/iterations:3:ticked_per_s", "/s", "≈ 0")
row("Loading every section of all ten papers (a connection per query)", "BM_LoadAllPapersConnectionPerQuery",
    "the same selects on one open connection", "BM_SameSelectsOneConnection", "ms")
row("Storing one Section B marking event (3 questions, one transaction, full sync, then a checkpoint)",
    "BM_MarkingEventInOneTransaction", "the same increments key by key, a commit each",
    "BM_MarkingEventKeyByKey", "ms")
row("Clearing the six counters (one transaction)", "BM_ClearAll", "storing one marking event",
    "BM_MarkingEventInOneTransaction", "ms")
row("One audio-length lookup (open, select, close)", "BM_AudioSeconds",
    "one select on an open connection (mean of the above)", "select_on_open_ms", "ms")
for section in "ABC":
    b = "BM_Section" + section
    row("Building a Section %s page (median of every record)" % section, b + ":create_median_us",
        "building it and drawing its first frame", b + ":shown_median_us", "ms", scale=1e-3)
row("A frame of a 40-item list view, a finger dragging", "BM_ListFrameScrolling",
    "standing", "BM_ListFrameStill", "ms")
row("Building a 40-item list view", "BM_BuildList40", "with its first frame", "BM_BuildList40AndFirstFrame", "ms")
row("First sentence tap in the panel until it sounds (a Section C passage, a minute in, read from the decoder's stream)",
    "BM_FirstSentenceTapUntilHeard/iterations:60/real_time",
    "the page's plain play of it until it sounds (SDL_mixer's stream)",
    "BM_PlayAsStreamUntilHeard/iterations:60/real_time", "ms", "≤ 2")
row("A plain play on a device closed for quiet, until it sounds (the device opened again)",
    "BM_PlayAfterReleaseUntilHeard/iterations:20/real_time", "the same on the open device",
    "BM_PlayAsStreamUntilHeard/iterations:60/real_time", "ms")
row("A frame the intensive-listening panel owes while it plays, drawn over the kept page and dim",
    "BM_PanelFramePlaying/1", "the same frame drawn whole", "BM_PanelFramePlaying/0", "ms")
row("Its draw calls", "BM_PanelFramePlaying/1:draw_calls", "drawn whole", "BM_PanelFramePlaying/0:draw_calls",
    "calls")
row("The tap's call on the player's thread", "BM_FirstSentenceTap", "the plain play's call", "BM_PlayAsStream", "ms")
row("The tap's call at 1.25× (through the stretcher)", "BM_FirstSentenceTapFaster", "the plain play's call",
    "BM_PlayAsStream", "ms")
row("Laying out a 300-character Chinese-English paragraph", "BM_LayoutParagraph",
    "rasterising it", "BM_RenderParagraph", "ms")
row("Opening a 1 MB option text (damaged content; laid out cut to 16 KB) and rasterising it, 1080 pixels wide",
    "BM_HugeOption/huge:1/px:1080", "the longest shipped text (1.3 KB), the same way", "BM_HugeOption/huge:0/px:1080",
    "ms")
for what, name in (("Scoring a read-back sentence (跟读), the longest of 30 readings", "BM_ScoreLongest"),
                   ("Scoring all 30 readings in turn", "BM_ScoreAll30/iterations:3")):
    row(what, name, "their length", name + ":recording_ms", "ms", "< 0.5")

table = ["%d rounds; figures are medians over the rounds, each ratio is taken within a round "
         "(median, and its range over the rounds)." % rounds, "",
         "| What | Figure | Reference (same rounds) | Ratio: median (range) | Goal |", "|---|---|---|---|---|"] + rows
open(os.path.join(out, "results.md"), "w").write("\n".join(table) + "\n")
print("\n".join(table))
PY
