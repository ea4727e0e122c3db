#!/usr/bin/env python3
"""Measures the built listening audio against what a listener needs, and prints a Markdown table.

Usage: measure_audio.py [--assets build/assets] [--sample N] [--no-recogniser]
Reads the audio builder's manifest (lengths and cues) and the MP3 files. Per voice: speaking rate
(words over cue time), active speech level (RMS with the pauses left out), and
the recogniser's word error rate against the cue texts (pocketsphinx with its en-us model, on N
cues a voice spread evenly over the bank). Per section: the answering gaps after the questions.
Over the bank: the highest peak of any file, and the share of sentence boundaries inside a turn or paragraph that have a breath.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import build_audio  # noqa: E402

VOICE_NAMES = {"M": "man", "W": "woman", "N": "narrator"}
BREATH_SECONDS = 0.2
# A pause shorter than this joins two sentences of one turn or paragraph; a longer one is a turn,
# paragraph, question or answering gap (see the pauses in papers.py).
SAME_TURN_BELOW = 0.6
SILENT_DB = -45
CODER_SMEAR_MS = 30
RECOGNISER_RATE = 16000


def sox_values(args):
    done = subprocess.run(["sox", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return build_audio.sox_stats(done.stderr)


def segment_level(path, start_ms, end_ms):
    """The RMS dB of one cue's speech, pauses over 50 ms left out."""
    trim = ["trim", "%.3f" % (start_ms / 1000), "=%.3f" % (end_ms / 1000)]
    active = sox_values([str(path), "-n", *trim, "silence", "1", "0.02", "%dd" % SILENT_DB,
                         "-1", "0.05", "%dd" % SILENT_DB, "stats"])
    if "RMS lev dB" not in active:
        active = sox_values([str(path), "-n", *trim, "stats"])
    return active.get("RMS lev dB", -99.0)


def gap_level(path, start_ms, end_ms):
    """The peak dB inside a pause between two cues, leaving out the MP3 coder's smear of a few
    milliseconds at either edge."""
    start_ms, end_ms = start_ms + CODER_SMEAR_MS, end_ms - CODER_SMEAR_MS
    if end_ms <= start_ms:
        return 0.0
    return sox_values([str(path), "-n", "trim", "%.3f" % (start_ms / 1000),
                       "=%.3f" % (end_ms / 1000), "stats"]).get("Pk lev dB", -99.0)


_ONES = ("zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
         "fifteen sixteen seventeen eighteen nineteen").split()
_TENS = "_ _ twenty thirty forty fifty sixty seventy eighty ninety".split()


def number_words(n):
    if n < 20:
        return _ONES[n]
    if n < 100:
        return _TENS[n // 10] + ("" if n % 10 == 0 else " " + _ONES[n % 10])
    if n < 1000:
        rest = n % 100
        return _ONES[n // 100] + " hundred" + ("" if rest == 0 else " " + number_words(rest))
    if 1100 <= n < 2100 and n % 100:  # years are read in pairs
        return number_words(n // 100) + " " + number_words(n % 100)
    rest = n % 1000
    return number_words(n // 1000) + " thousand" + ("" if rest == 0 else " " + number_words(rest))


def words(text):
    """Lower-case words as a recogniser writes them: digits spelled, punctuation gone."""
    text = re.sub(r"\d+", lambda m: " " + number_words(int(m.group())) + " ", text)
    text = text.lower().replace("\u2019", "'")
    return re.findall(r"[a-z]+(?:'[a-z]+)*", text)


def word_errors(reference, hypothesis):
    """Edits (substitutions, insertions, deletions) turning REFERENCE into HYPOTHESIS."""
    previous = list(range(len(hypothesis) + 1))
    for i, r in enumerate(reference, 1):
        current = [i]
        for j, h in enumerate(hypothesis, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (r != h)))
        previous = current
    return previous[-1]


def recognise(segments, tmp):
    """The recogniser's words for the cues SEGMENTS [(path, start ms, end ms)], read as one file
    with a second of silence between them."""
    pieces = []
    for k, (path, start, end) in enumerate(segments):
        piece = tmp / ("%04d.wav" % k)
        subprocess.run(["sox", str(path), "-r", str(RECOGNISER_RATE), "-b", "16", str(piece),
                        "trim", "%.3f" % (start / 1000), "=%.3f" % (end / 1000), "pad", "0", "1"],
                       check=True, stderr=subprocess.DEVNULL)
        pieces.append(str(piece))
    joined = tmp / "all.wav"
    subprocess.run(["sox", *pieces, str(joined)], check=True)
    done = subprocess.run(["pocketsphinx_continuous", "-infile", str(joined), "-logfn", os.devnull],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True)
    return words(done.stdout)


def spread(items, n):
    if n <= 0 or len(items) <= n:
        return list(items)
    return [items[i * len(items) // n] for i in range(n)]


def section_of(name):
    return {"a": "A", "B": "B", "C": "C"}[re.fullmatch(r"\d+([aBC])\d*", name).group(1)]


def measure(assets, sample, recogniser):
    manifest = json.loads((assets / "audio-manifest.json").read_text(encoding="utf-8"))
    by_voice = {v: [] for v in VOICE_NAMES}
    gaps = {"A": [], "B": [], "C": []}
    boundaries = []  # (path, end of one cue, start of the next) inside a turn or paragraph
    for name in sorted(manifest):
        path = assets / (name + ".mp3")
        cues = manifest[name]["cues"]
        end_of_file = manifest[name]["seconds"] * 1000
        for k, (start, end, speaker, text) in enumerate(cues):
            by_voice[speaker].append((path, start, end, text))
            after = (cues[k + 1][0] if k + 1 < len(cues) else end_of_file) - end
            asked = k + 1 == len(cues) or cues[k + 1][3].startswith("Question ")
            if speaker == "N" and not text.startswith("Question ") and asked:
                gaps[section_of(name)].append(after / 1000)
            if k + 1 < len(cues) and cues[k + 1][2] == speaker and after < SAME_TURN_BELOW * 1000:
                boundaries.append((path, end, cues[k + 1][0]))

    with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0)) or 1) as pool:
        levels = {v: list(pool.map(lambda c: segment_level(*c[:3]), cues))
                  for v, cues in by_voice.items()}
        peak = max(pool.map(lambda n: sox_values([str(assets / (n + ".mp3")), "-n", "stats"])
                            .get("Pk lev dB", 0.0), manifest))
        quiet = list(pool.map(lambda b: gap_level(*b), boundaries))
        errors = {}
        if recogniser:
            def wer(voice):
                chosen = spread(by_voice[voice], sample)
                with tempfile.TemporaryDirectory(prefix="quorvel-measure-") as tmp:
                    heard = recognise([c[:3] for c in chosen], Path(tmp))
                reference = [w for c in chosen for w in words(c[3])]
                return word_errors(reference, heard) / max(1, len(reference)), len(chosen)
            errors = dict(zip(VOICE_NAMES, pool.map(wer, VOICE_NAMES)))

    rows = ["| voice | cues | words a minute | speech RMS (dBFS) | recogniser word error |",
            "|---|---|---|---|---|"]
    for voice, label in VOICE_NAMES.items():
        cues = by_voice[voice]
        minutes = sum(end - start for _, start, end, _ in cues) / 60000
        count = sum(len(words(t)) for *_, t in cues)
        rms = levels[voice]
        wer = ("%.1f %% (%d cues)" % (100 * errors[voice][0], errors[voice][1])
               if voice in errors else "not measured")
        rows.append("| %s | %d | %.0f | %.1f (%.1f to %.1f) | %s |"
                    % (label, len(cues), count / minutes if minutes else 0,
                       sum(rms) / len(rms), min(rms), max(rms), wer))
    rows += ["", "| section | answering gaps after a question (s) |", "|---|---|"]
    for section in ("A", "B"):
        g = gaps[section]
        rows.append("| %s | %d gaps, shortest %.1f, longest %.1f |"
                    % (section, len(g), min(g), max(g)) if g else "| %s | none |" % section)
    breaths = sum(1 for (path, end, start), peak in zip(boundaries, quiet)
                  if (start - end) / 1000 >= BREATH_SECONDS and peak <= SILENT_DB)
    rows += ["", "The highest peak of any file: %.1f dBFS." % peak]
    rows += ["", "Sentence boundaries inside a turn or paragraph with a silent breath of at least "
             "%.1f s: %d of %d (%.0f %%)." % (BREATH_SECONDS, breaths, len(boundaries),
                                              100 * breaths / max(1, len(boundaries)))]
    return "\n".join(rows)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default="build/assets")
    ap.add_argument("--sample", type=int, default=80, help="cues a voice for the recogniser")
    ap.add_argument("--no-recogniser", action="store_true")
    a = ap.parse_args()
    print(measure(Path(a.assets), a.sample, not a.no_recogniser))


if __name__ == "__main__":
    sys.exit(main())
