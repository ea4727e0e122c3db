#!/usr/bin/env python3
"""Synthesises the listening audio of every paper: one mono MP3 per item, named as the pages name it.

Usage: build_audio.py --out build/assets PAPER_DIRS_OR_FILES...
Writes <name>.mp3 and audio-manifest.json into OUT. The manifest records, per file, a hash of
everything that shaped it, its measured length and its cues (where each spoken sentence lies in
it), so an unchanged item is not synthesised again and the database builder can read lengths and
cues without decoding every file.
"""

import argparse
import array
import concurrent.futures
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import build_current_db  # noqa: E402
import check_content  # noqa: E402
import papers  # noqa: E402

MANIFEST = "audio-manifest.json"

# One voice per role, each at its own pace: the man, the woman and the narrator who reads
# questions, announcements and the Section C passage. flite's voices speak at about 185 words a
# minute and are slowed by their duration stretch. The woman is festival's HTS voice at about
# 200: lowering its own speed much costs clarity, so hers is lowered only a little and the rest
# of her pace comes from breaths inside the sentence, where a careful speaker takes them: after a
# comma and before a word that opens a phrase (festival is told of those with a comma, so it
# closes the phrase with its own lengthening and fall). The figures behind these choices are in
# content/README.md (tools/measure_audio.py).
VOICES = {
    "M": {"engine": "flite", "voice": "rms", "stretch": 1.2},
    "W": {"engine": "festival", "voice": "voice_cmu_us_slt_arctic_hts", "speed": 0.88,
          "comma_pause": 0.3, "phrase_pause": 0.3, "phrase_commas": True},
    "N": {"engine": "flite", "voice": "awb", "stretch": 1.28},
}
SAMPLE_RATE = 22050
BITRATE_KBPS = 32
LEAD_IN = 0.3
TAIL = 0.5
# Every sentence is levelled to the same loudness; a limiter keeps its peaks below the ceiling
# (with room for the MP3 coder's overshoot under full scale).
TARGET_RMS_DB = -20.0
PEAK_CEILING_DB = -1.5
# The edges of each synthesised sentence are trimmed where the level stays below this, so the
# breaths between sentences are the pauses chosen here, not the synthesiser's own.
TRIM_DB = -50
# Pauses longer than 50 ms under this level do not count in a sentence's loudness.
SPEECH_DB = -45
# Given no words flite still writes a quarter second of silence, which the trim all but removes;
# a spoken "No." lasts over 0.2 s.
MIN_SENTENCE_SECONDS = 0.2
# Bump when the synthesis steps below change in a way the hash cannot see.
RECIPE = 5


def run(args):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (args[0], done.stderr.strip() or done.returncode))
    return done.stderr


def item_hash(parts):
    recipe = {"recipe": RECIPE, "voices": VOICES, "rate": SAMPLE_RATE, "kbps": BITRATE_KBPS,
              "lead": LEAD_IN, "tail": TAIL, "rms": TARGET_RMS_DB, "ceiling": PEAK_CEILING_DB,
              "trim": TRIM_DB, "speech": SPEECH_DB, "parts": parts}
    return hashlib.sha256(json.dumps(recipe, sort_keys=True).encode()).hexdigest()


def measure(path):
    """The decoded length; the header estimate of `soxi -D` can be a few hundredths off, enough
    to round up to a different whole second."""
    done = subprocess.run(["sox", str(path), "-n", "stat"], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    for line in done.stderr.splitlines():
        if line.startswith("Length (seconds):"):
            return float(line.split(":")[1])
    raise RuntimeError("sox could not measure %s: %s" % (path, done.stderr.strip()))


def sox_stats(stderr):
    """{"RMS lev dB": -23.0, ...} from the report of sox's `stats` effect."""
    values = {}
    for line in stderr.splitlines():
        key, _, value = line.rpartition(" ")
        try:
            values[key.strip()] = float(value)
        except ValueError:
            pass
    return values


# Words that open a phrase; a breath before one of them is where a careful speaker takes it.
PHRASE_OPENERS = set("""and but or so because although though while when whenever where if unless
until before after since than that which who whom whose what how why to for with without about
into from during through between like as at on in of by""".split())
# The shortest stretch of words a breath may close or leave after it.
MIN_PHRASE_WORDS = 3
FADE_SECONDS = 0.008


def phrase_breaks(words, voice):
    """{word index: seconds of breath after it} for WORDS [(word, punctuation)] of a sentence."""
    breaks, since = {}, 0
    for i, (word, punc) in enumerate(words[:-1]):
        since += 1
        left = len(words) - i - 1
        if any(m in punc for m in ",;:") and left >= 1:
            breaks[i], since = voice["comma_pause"], 0
        elif (words[i + 1][0].lower() in PHRASE_OPENERS and since >= MIN_PHRASE_WORDS
              and left >= MIN_PHRASE_WORDS - 1):
            breaks[i], since = voice["phrase_pause"], 0
    return breaks


def with_phrase_commas(text):
    """TEXT with a comma before each word that opens a phrase after at least MIN_PHRASE_WORDS
    words, so that festival closes the phrase there as it does at a written comma (with its
    lengthening and fall), and the breath cut in afterwards sounds like a speaker's own."""
    words, since = text.split(" "), 0
    for i in range(len(words) - 1):
        since += 1
        if words[i][-1:] in ",;:.?!-":
            since = 0
        elif (words[i + 1].lower() in PHRASE_OPENERS and since >= MIN_PHRASE_WORDS
              and len(words) - i - 1 >= MIN_PHRASE_WORDS - 1 and words[i][-1:].isalnum()):
            words[i] += ","
            since = 0
    return " ".join(words)


def breathe(raw, words, voice):
    """Cuts the breaths of `phrase_breaks` into RAW (16-bit mono WAV) at the word ends festival
    reported, with short fades so the cuts do not click."""
    breaks = phrase_breaks([(w, p) for w, _, p in words], voice)
    if not breaks:
        return
    with wave.open(str(raw), "rb") as r:
        params, rate = r.getparams(), r.getframerate()
        samples = array.array("h", r.readframes(r.getnframes()))
    fade = max(1, round(FADE_SECONDS * rate))
    out, at = array.array("h"), 0
    for i in sorted(breaks):
        cut = min(len(samples), round(words[i][1] * rate))
        piece = samples[at:cut]
        for k in range(min(fade, len(piece))):
            piece[-1 - k] = piece[-1 - k] * k // fade
            if at:
                piece[k] = piece[k] * k // fade
        out.extend(piece)
        out.extend(array.array("h", bytes(2 * round(breaks[i] * rate))))
        at = cut
    rest = samples[at:]
    for k in range(min(fade, len(rest))):
        rest[k] = rest[k] * k // fade
    out.extend(rest)
    with wave.open(str(raw), "wb") as w:
        w.setparams(params)
        w.writeframes(out.tobytes())


def scheme_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def speak_festival(voice, texts, paths, tmp):
    """One festival run speaks every text of an item (its start-up costs more than a sentence),
    writing beside each WAV its words with where they end and the punctuation after them."""
    script = ["(%s)" % voice["voice"]]
    if voice.get("speed", 1.0) != 1.0:
        # The HTS engine's own speech speed, for its voice's next selection.
        params = "%s::hts_engine_params" % voice["voice"].removeprefix("voice_")
        script += ["(set! %s (append %s (list '(\"-r\" %g))))" % (params, params, voice["speed"]),
                   "(%s)" % voice["voice"]]
    for text, path in zip(texts, paths):
        script += ["(set! u (utt.synth (Utterance Text %s)))" % scheme_string(text),
                   "(utt.save.wave u %s 'riff)" % scheme_string(str(path)),
                   "(set! fd (fopen %s \"w\"))" % scheme_string(str(path.with_suffix(".words"))),
                   "(mapcar (lambda (w) (format fd \"%s\\t%s\\t%s\\n\" (item.name w) "
                   "(item.feat w \"word_end\") (item.feat w \"R:Token.parent.punc\"))) "
                   "(utt.relation.items u 'Word))",
                   "(fclose fd)"]
    (tmp / "speak.scm").write_text("\n".join(script) + "\n", encoding="utf-8")
    run(["festival", "-b", str(tmp / "speak.scm")])
    for path in paths:
        words = []
        for line in path.with_suffix(".words").read_text(encoding="utf-8").splitlines():
            word, end, punc = line.split("\t")
            words.append((word, float(end), punc))
        breathe(path, words, voice)


def level(raw, out, tmp):
    """RAW resampled, its edges trimmed and levelled into OUT; returns OUT's length in samples."""
    trimmed = tmp / (out.stem + "t.wav")
    stats = sox_stats(run(["sox", str(raw), "-b", "16", str(trimmed), "rate", str(SAMPLE_RATE),
                           "channels", "1", "silence", "1", "0.01", "%dd" % TRIM_DB, "reverse",
                           "silence", "1", "0.01", "%dd" % TRIM_DB, "reverse", "stats"]))
    if stats.get("Length s", 0) < MIN_SENTENCE_SECONDS:
        raise RuntimeError("next to nothing was spoken in %s" % raw.name)
    # The level of the speech itself: the breaths inside a sentence would otherwise make a
    # sentence with many of them louder.
    speech = sox_stats(run(["sox", str(trimmed), "-n", "silence", "1", "0.02", "%dd" % SPEECH_DB,
                            "-1", "0.05", "%dd" % SPEECH_DB, "stats"]))
    gain = TARGET_RMS_DB - speech.get("RMS lev dB", stats["RMS lev dB"])
    if stats["Pk lev dB"] + gain <= PEAK_CEILING_DB:
        effect = ["gain", "%.2f" % gain]
    else:
        # Below the ceiling the gain is exact; the few peaks above it are held at the ceiling.
        knee = PEAK_CEILING_DB - gain
        effect = ["compand", "0,0.08", "3:-90,%.2f,%.2f,%.2f,0,%.2f"
                  % (-90 + gain, knee, PEAK_CEILING_DB, PEAK_CEILING_DB), "0", "-90", "0"]
    run(["sox", str(trimmed), str(out), *effect])
    with wave.open(str(out), "rb") as w:
        return w.getnframes()


def synthesise(name, parts, out_dir):
    """Speaks every sentence with its voice, levels it, joins the sentences with their pauses,
    encodes. Returns (the measured length of the MP3 in seconds, the cues: [start ms, end ms,
    speaker, text] per sentence, taken from the lengths of the pieces joined)."""
    with tempfile.TemporaryDirectory(prefix="quorvel-audio-") as tmp:
        tmp = Path(tmp)
        # A sentence spoken twice (Section C) is synthesised once.
        unique = list(dict.fromkeys((role, said) for role, _, said, _ in parts))
        festival = {}
        pieces = {}  # (role, said) -> its WAV
        for k, (role, said) in enumerate(unique):
            voice = VOICES[role]
            raw = tmp / ("%03d.wav" % k)
            if voice["engine"] == "festival":
                spoken = with_phrase_commas(said) if voice.get("phrase_commas") else said
                festival.setdefault(role, []).append((spoken, raw))
            else:
                run(["flite", "-voice", voice["voice"], "--setf",
                     "duration_stretch=%g" % voice["stretch"], "-t", said, "-o", str(raw)])
            pieces[(role, said)] = raw
        for role, jobs in festival.items():
            speak_festival(VOICES[role], [t for t, _ in jobs], [p for _, p in jobs], tmp)

        frames = {}
        for raw in pieces.values():
            levelled = raw.with_name(raw.stem + "n.wav")
            frames[raw] = (levelled, level(raw, levelled, tmp))

        joined, cues = tmp / "joined.wav", []
        with wave.open(str(joined), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(SAMPLE_RATE)
            at = 0

            def silence(seconds):
                nonlocal at
                n = round(seconds * SAMPLE_RATE)
                out.writeframes(b"\0\0" * n)
                at += n

            silence(LEAD_IN)
            for role, text, said, pause in parts:
                start = at
                levelled, n = frames[pieces[(role, said)]]
                with wave.open(str(levelled), "rb") as w:
                    out.writeframes(w.readframes(n))
                at += n
                cues.append([round(start * 1000 / SAMPLE_RATE), round(at * 1000 / SAMPLE_RATE),
                             role, text])
                silence(pause)
            silence(TAIL)
        encoded = tmp / "item.mp3"
        run(["lame", "--silent", "-m", "m", "-b", str(BITRATE_KBPS), "-q", "2",
             str(joined), str(encoded)])
        seconds = measure(encoded)
        os.replace(encoded, out_dir / (name + ".mp3"))
    return seconds, cues


def load_manifest(path):
    try:
        data = json.loads(path.read_text(encoding="utf-8"))
        return data if isinstance(data, dict) else {}
    except (OSError, ValueError):
        return {}


def write_manifest(path, manifest):
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_text(json.dumps(manifest, indent=1, sort_keys=True) + "\n", encoding="utf-8")
    os.replace(tmp, path)


def wanted_items(sources):
    """{audio name: [role, text shown, text spoken, pause after] per sentence} for every paper; missing source directories count as empty."""
    sources, current = build_current_db.split_sources(sources)
    existing = [s for s in sources if Path(s).exists()]
    check_content.require_valid(existing, "build_audio")
    items = {}
    for _, paper in papers.load_all(existing):
        say = paper.get("say", {})
        for name, parts in papers.listening_items(paper):
            items[name] = [[role, text, papers.spoken(text, say), pause]
                           for role, text, pause in parts]
    if current:
        items.update(build_current_db.audio_items(current, VOICES))
    return items


def build(sources, out_dir, jobs=None):
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    manifest_path = out_dir / MANIFEST
    old = load_manifest(manifest_path)
    items = wanted_items(sources)

    manifest, todo = {}, []
    for name, parts in items.items():
        digest = item_hash(parts)
        entry = old.get(name)
        if (isinstance(entry, dict) and entry.get("hash") == digest
                and (out_dir / (name + ".mp3")).exists()):
            manifest[name] = entry
        else:
            todo.append((name, parts, digest))
    for name in old:
        if name not in items:
            (out_dir / (name + ".mp3")).unlink(missing_ok=True)

    started = time.monotonic()
    failures = []
    workers = jobs or len(os.sched_getaffinity(0)) or 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        futures = {pool.submit(synthesise, name, parts, out_dir): (name, digest)
                   for name, parts, digest in todo}
        for future in concurrent.futures.as_completed(futures):
            name, digest = futures[future]
            try:
                seconds, cues = future.result()
                manifest[name] = {"hash": digest, "seconds": seconds, "cues": cues}
            except (RuntimeError, OSError, ValueError) as e:
                failures.append("%s: %s" % (name, e))
    write_manifest(manifest_path, manifest)
    print("build_audio: %d item(s), %d synthesised, %d unchanged, %.1f s"
          % (len(items), len(todo) - len(failures), len(items) - len(todo),
             time.monotonic() - started))
    if failures:
        raise SystemExit("build_audio: failed:\n" + "\n".join(failures))
    return len(todo)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=None)
    ap.add_argument("sources", nargs="+")
    a = ap.parse_args()
    build(a.sources, a.out, a.jobs)


if __name__ == "__main__":
    main()
