#!/usr/bin/env python3
"""Measures the built listening audio against what a listener needs, and prints Markdown tables.

Usage: measure_audio.py [--assets build/assets] [--no-recogniser] [--jobs N]
Reads the audio builder's manifest (the cues) and decodes every MP3 as the app does (SDL2_mixer),
so the times measured are the times the app plays. Per voice and per section: speaking rate (words
over the speech of each cue, first sound to last), active speech level (RMS of 10 ms frames over
-45 dBFS), the recogniser's word error against the cue texts (pocketsphinx with its en-us model on
every distinct cue, each decoded alone with 150 ms of silence either side), pauses inside a
sentence and between the sentences of one turn or paragraph (silences of at least 150 ms), sounds
left stranded after a breath (a piece of a word: under 60 ms of sound between a pause inside the
sentence and a further silence of 50 ms), the fastest cue, and the median pitch with its 10th to 90th
percentile (an autocorrelation tracker). Per section: the answering gaps after the questions, from
the end of the question's sound to the next sound or the end of the file. Over the bank: the
highest peak, and every cue's edges: the 60 ms before and after it silent (under -45 dBFS).
"""

import argparse
import concurrent.futures
import json
import math
import operator
import os
import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import mp3decode  # noqa: E402
import papers  # noqa: E402

VOICE_NAMES = {"M": "man", "W": "woman", "N": "narrator"}
RATE = 22050
FRAME_SAMPLES = 220
FRAME = FRAME_SAMPLES / RATE
SILENT_DB = -45
# A silence inside a cue at least this long is a pause (shorter ones are the closures of stops).
PAUSE_SECONDS = 0.15
# A piece of sound shorter than this between a pause and a further silence at least
# FRAGMENT_SILENCE long is the end of a word cut off by the pause; a word's first syllable before
# the closure of a stop ("be|cause") lasts longer.
FRAGMENT_SECONDS = 0.06
FRAGMENT_SILENCE = 0.05
# Sentences of one turn or paragraph lie closer than this in the cues (see the pauses in papers.py).
SAME_TURN_BELOW = 0.6
EDGE_SECONDS = 0.06
PADDING = 0.15
RECOGNISER_RATE = 16000
MODEL = Path("/usr/share/pocketsphinx/model/en-us")
PITCH_RANGE = (60, 400)
# Pitch is read from frames this far apart in every PITCH_EVERY-th cue, enough for a stable median.
PITCH_HOP = 0.2
PITCH_EVERY = 4

# Names and numbers shown in the transcript that a recogniser writes another way.
words = papers.words
LIMIT = 32768 * 10 ** (SILENT_DB / 20)


def db(value):
    return 20 * math.log10(value / 32768) if value > 0 else -120.0


def frame_rms(samples, n):
    out = []
    for k in range(0, len(samples) - n + 1, n):
        frame = samples[k:k + n]
        out.append(math.sqrt(sum(map(operator.mul, frame, frame)) / n))
    return out


def runs(flags):
    """(first, end) of every run of True in FLAGS."""
    found, start = [], None
    for i, f in enumerate(list(flags) + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            found.append((start, i))
            start = None
    return found


def pitch(samples, rate):
    """Median-worthy F0 estimates (Hz) of the voiced frames of SAMPLES."""
    x = samples[::2]
    rate //= 2
    n, hop = round(0.04 * rate), round(PITCH_HOP * rate)
    low, high = round(rate / PITCH_RANGE[1]), round(rate / PITCH_RANGE[0])
    found = []
    for s in range(0, len(x) - n - high, hop):
        frame = x[s:s + n]
        energy = sum(map(operator.mul, frame, frame))
        if energy < n * (32768 * 10 ** (-35 / 20)) ** 2:
            continue
        best, lag = 0.0, 0
        for k in range(low, high):
            c = sum(map(operator.mul, frame, x[s + k:s + k + n]))
            if c > best:
                best, lag = c, k
        if best > 0.5 * energy:
            found.append(rate / lag)
    return found


def measure_file(args):
    """Everything measured on one decoded file: per cue and per gap."""
    path, cues, seconds, want_pitch = args
    x = mp3decode.decode(path, RATE)
    rms = frame_rms(x, FRAME_SAMPLES)
    loud = [v >= LIMIT for v in rms]
    result = {"peak": db(max(map(abs, x), default=0)), "cues": [], "length": len(x) / RATE}
    for k, (start, end, speaker, text) in enumerate(cues):
        a, b = math.ceil(start / 1000 / FRAME), math.floor(end / 1000 / FRAME)
        inside = loud[a:b]
        sounding = [i for i, v in enumerate(inside) if v]
        first, last = (sounding[0], sounding[-1] + 1) if sounding else (0, 0)
        quiet = [(p, q) for p, q in runs(not v for v in inside[first:last])
                 if (q - p) * FRAME >= PAUSE_SECONDS]
        fragments = 0
        for p, q in quiet:
            after = inside[first + q:]
            sound = next((i for i, v in enumerate(after) if not v), len(after))
            gap = next((i for i, v in enumerate(after[sound:]) if v), len(after) - sound)
            if sound * FRAME < FRAGMENT_SECONDS and gap * FRAME >= FRAGMENT_SILENCE:
                fragments += 1
        speech = [v for v, s in zip(rms[a:b], inside) if s]
        si, ei = round(start * RATE / 1000), round(end * RATE / 1000)
        edges = max(max(map(abs, x[max(0, si - round(EDGE_SECONDS * RATE)):si]), default=0),
                    max(map(abs, x[ei:ei + round(EDGE_SECONDS * RATE)]), default=0))
        # Silence after the cue's last sound up to the next sound (or the file's end).
        after_end = a + last
        next_sound = next((i for i in range(after_end, len(loud)) if loud[i]), len(loud))
        cue = {"speech": (last - first) * FRAME, "level": db(math.sqrt(
            sum(v * v for v in speech) / len(speech))) if speech else -120.0,
            "pauses": [(q - p) * FRAME for p, q in quiet], "fragments": fragments,
            "edges": db(edges), "silence_after": (next_sound - after_end) * FRAME,
            "sounding": bool(speech) and db(max(speech)) > -30,
            "pitch": pitch(x[si:ei], RATE) if want_pitch and k % PITCH_EVERY == 0 else []}
        result["cues"].append(cue)
    return result


def recognise(segments, jobs):
    """The recogniser's words for each segment (samples at RATE), each decoded alone."""
    with tempfile.TemporaryDirectory(prefix="quorvel-measure-") as tmp:
        tmp = Path(tmp)
        names = []
        for k, samples in enumerate(segments):
            wav = tmp / ("%05d.wav" % k)
            import build_audio  # noqa: E402  (only the recogniser needs the writer)
            build_audio.write_wav(wav, samples, RATE)
            subprocess.run(["sox", str(wav), "-r", str(RECOGNISER_RATE), "-b", "16", "-e", "signed",
                            "-t", "raw", str(tmp / ("%05d.raw" % k)), "pad", str(PADDING),
                            str(PADDING)], check=True)
            names.append("%05d" % k)
        chunks = [names[i::jobs] for i in range(jobs) if names[i::jobs]]

        def batch(i):
            ctl, hyp = tmp / ("ctl%d" % i), tmp / ("hyp%d" % i)
            ctl.write_text("\n".join(chunks[i]) + "\n")
            subprocess.run(["pocketsphinx_batch", "-hmm", str(MODEL / "en-us"),
                            "-lm", str(MODEL / "en-us.lm.bin"),
                            "-dict", str(MODEL / "cmudict-en-us.dict"), "-adcin", "yes",
                            "-cepdir", str(tmp), "-cepext", ".raw", "-ctl", str(ctl),
                            # Each cue normalised on its own, not on the cues decoded before it.
                            "-cmn", "batch",
                            "-hyp", str(hyp), "-logfn", os.devnull], check=True)
            heard = {}
            for line in hyp.read_text().splitlines():
                text, _, rest = line.rpartition(" (")
                heard[rest.split()[0]] = text
            return heard
        heard = {}
        with concurrent.futures.ThreadPoolExecutor(len(chunks) or 1) as pool:
            for part in pool.map(batch, range(len(chunks))):
                heard.update(part)
    return [words(heard.get(name, "")) for name in names]


def word_errors(reference, hypothesis):
    """Edits (substitutions, insertions, deletions) turning REFERENCE into HYPOTHESIS."""
    previous = list(range(len(hypothesis) + 1))
    for i, r in enumerate(reference, 1):
        current = [i]
        for j, h in enumerate(hypothesis, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (r != h)))
        previous = current
    return previous[-1]


def section_of(name):
    """"A", "B" or "C" for the ten papers' files; a file named otherwise is its own section."""
    m = re.fullmatch(r"\d+([aBC])\d*", name)
    return {"a": "A", "B": "B", "C": "C"}[m.group(1)] if m else name.rstrip("0123456789")


def is_question(cues, k):
    """The narrator's question (not its number): followed by the next number or the end."""
    speaker, text = cues[k][2], cues[k][3]
    return (speaker == "N" and not re.fullmatch(r"Question \d+\.", text)
            and (k + 1 == len(cues) or re.fullmatch(r"Question \d+\.", cues[k + 1][3]))
            and any(re.fullmatch(r"Question \d+\.", c[3]) for c in cues[:k]))


def measure(assets, recogniser, jobs):
    manifest = json.loads((assets / "audio-manifest.json").read_text(encoding="utf-8"))
    names = sorted(manifest)
    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        files = dict(zip(names, pool.map(measure_file, [
            (assets / (n + ".mp3"), manifest[n]["cues"], manifest[n]["seconds"], True)
            for n in names])))

    # Every cue with what was measured on it: (file, section, k, cue, measured).
    rows = [(n, section_of(n), k, cue, files[n]["cues"][k])
            for n in names for k, cue in enumerate(manifest[n]["cues"])]
    errors = {}
    if recogniser:
        distinct = {}
        for n, _, k, cue, _ in rows:
            distinct.setdefault((cue[2], cue[3]), (n, cue))
        keys = list(distinct)
        segments = []
        for key in keys:
            n, cue = distinct[key]
            x = mp3decode.decode(assets / (n + ".mp3"), RATE)
            segments.append(x[round(cue[0] * RATE / 1000):round(cue[1] * RATE / 1000)])
        heard = recognise(segments, jobs)
        errors = {key: (word_errors(words(key[1]), h), len(words(key[1])))
                  for key, h in zip(keys, heard)}

    def group(label, chosen):
        """One table row over the cues CHOSEN [(file, section, k, cue, measured)]."""
        if not chosen:
            return None
        speech = sum(m["speech"] for *_, m in chosen)
        count = sum(len(words(c[3])) for _, _, _, c, _ in chosen)
        levels = [m["level"] for *_, m in chosen if m["sounding"]]
        inner = [p for *_, m in chosen for p in m["pauses"]]
        between = [m["silence_after"] for n, _, k, c, m in chosen
                   if k + 1 < len(manifest[n]["cues"]) and manifest[n]["cues"][k + 1][2] == c[2]
                   and manifest[n]["cues"][k + 1][0] - c[1] < SAME_TURN_BELOW * 1000]
        fastest = max((len(words(c[3])) * 60 / m["speech"], c[3]) for *_, c, m in chosen
                      if m["speech"] > 0)
        seen, wrong, said = set(), 0, 0
        for *_, c, _ in chosen:
            if (c[2], c[3]) in errors and (c[2], c[3]) not in seen:
                seen.add((c[2], c[3]))
                wrong, said = wrong + errors[(c[2], c[3])][0], said + errors[(c[2], c[3])][1]
        f0 = sorted(f for *_, m in chosen for f in m["pitch"])
        return {"label": label, "cues": len(chosen), "wpm": count * 60 / speech if speech else 0,
                "fastest": fastest, "level": (statistics.mean(levels), min(levels), max(levels)),
                "wer": (wrong / said, len(seen)) if said else None,
                "inner": (statistics.median(inner), len(inner)) if inner else (0.0, 0),
                "between": (statistics.median(between), len(between)) if between else (0.0, 0),
                "fragments": sum(m["fragments"] for *_, m in chosen),
                "pitch": (f0[len(f0) // 2], f0[len(f0) // 10], f0[9 * len(f0) // 10]) if f0 else None}

    groups = []
    sections = sorted({r[1] for r in rows})
    for voice in sorted({r[3][2] for r in rows}, key=lambda v: (v not in VOICE_NAMES, v)):
        label = VOICE_NAMES.get(voice, "voice " + voice)
        groups.append(group(label, [r for r in rows if r[3][2] == voice]))
        for section in sections:
            groups.append(group("%s, Section %s" % (label, section),
                                [r for r in rows if r[3][2] == voice and r[1] == section]))
    groups.append(group("narrator, questions",
                        [r for r in rows if is_question(manifest[r[0]]["cues"], r[2])]))
    lines = ["| voices | cues | words a minute (fastest cue) | speech RMS dBFS (range) | "
             "word error (distinct cues) | pauses in a sentence / between sentences, median s (n) "
             "| stranded sounds after a breath | pitch Hz, median (10th-90th) |",
             "|---|---|---|---|---|---|---|---|"]
    for g in filter(None, groups):
        wer = "%.1f %% (%d)" % (100 * g["wer"][0], g["wer"][1]) if g["wer"] else "not measured"
        pitch_text = "%.0f (%.0f-%.0f)" % g["pitch"] if g["pitch"] else "-"
        lines.append("| %s | %d | %.0f (%.0f) | %.1f (%.1f to %.1f) | %s | %.2f (%d) / %.2f (%d) "
                     "| %d | %s |" % (g["label"], g["cues"], g["wpm"], g["fastest"][0], *g["level"],
                                      wer, *g["inner"], *g["between"], g["fragments"], pitch_text))

    lines += ["", "| section | answering gaps after a question, from the audio (s) |", "|---|---|"]
    for section in [s for s in sections if s != "C"]:
        gaps = [m["silence_after"] for n, s, k, c, m in rows
                if s == section and is_question(manifest[n]["cues"], k)]
        lines.append("| %s | %d gaps, shortest %.2f, longest %.2f |"
                     % (section, len(gaps), min(gaps), max(gaps)) if gaps
                     else "| %s | none |" % section)
    edges = [m["edges"] for *_, m in rows]
    lines += ["", "The highest peak of any file: %.1f dBFS." % max(f["peak"] for f in files.values()),
              "", "Cue edges: %d of %d cues have the %d ms before and after them under %d dBFS "
              "(the loudest edge %.1f dBFS), and %d hold sound over -30 dBFS."
              % (sum(e < SILENT_DB for e in edges), len(edges), EDGE_SECONDS * 1000, SILENT_DB,
                 max(edges), sum(m["sounding"] for *_, m in rows))]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default="build/assets")
    ap.add_argument("--no-recogniser", action="store_true")
    ap.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)) or 1)
    a = ap.parse_args()
    print(measure(Path(a.assets), not a.no_recogniser, a.jobs))


if __name__ == "__main__":
    sys.exit(main())
