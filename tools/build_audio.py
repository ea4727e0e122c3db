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
import math
import operator
import os
import subprocess
import sys
import tempfile
import threading
import time
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import build_current_db  # noqa: E402
import check_content  # noqa: E402
import mp3decode  # noqa: E402
import papers  # noqa: E402

MANIFEST = "audio-manifest.json"

# One voice per role, each at its own pace: the man, the woman and the narrator who reads
# questions, announcements and the Section C passage. The narrator's words are what a student must
# catch exactly, so he is the clearest voice (flite `rms`); the man is `kal16`, lowered in pitch
# to stand apart from him. flite's voices speak at about 185 words a minute and are slowed by
# their duration stretch. The woman is festival's HTS voice at about 200: lowering its own speed
# much costs clarity, so hers is lowered only a little and the rest of her pace comes from short
# breaths inside the sentence, where a careful speaker takes them: after a comma and before a
# word that opens a phrase (festival is told of those with a comma, so it closes the phrase with
# its own pause, which the breath widens). The figures behind these choices are in
# content/README.md (tools/measure_audio.py).
VOICES = {
    "M": {"engine": "flite", "voice": "kal16", "stretch": 1.45, "f0": 82},
    "W": {"engine": "festival", "voice": "voice_cmu_us_slt_arctic_hts", "speed": 0.84,
          "comma_pause": 0.3, "phrase_pause": 0.25, "phrase_commas": True},
    "N": {"engine": "flite", "voice": "rms", "stretch": 1.26},
}
SAMPLE_RATE = 22050
BITRATE_KBPS = 32
LAME_ARGS = ["lame", "--silent", "-m", "m", "-b", str(BITRATE_KBPS), "-q", "2"]
LEAD_IN = 0.3
# The last sentence's pause runs to the end of the file, and lasts at least this.
TAIL = 0.5
# Every sentence is levelled to the same loudness; a limiter keeps its peaks below the ceiling
# (with room for the MP3 coder's overshoot under full scale).
TARGET_RMS_DB = -20.0
PEAK_CEILING_DB = -1.5
# The edges of each synthesised sentence are trimmed where the level stays below this, so the
# breaths between sentences are the pauses chosen here, not the synthesiser's own.
TRIM_DB = -50
# Pauses longer than 50 ms under this level do not count in a sentence's loudness; a breath is
# cut where the synthesised speech is this far under its own level.
SPEECH_DB = -45
# Given no words flite still writes a quarter second of silence, which the trim all but removes;
# a spoken "No." lasts over 0.2 s.
MIN_SENTENCE_SECONDS = 0.2
# A short reply is not rushed: a sentence spoken faster than this is slowed to it (by flite's
# own stretch, or sox `tempo`, which keeps the pitch).
MOST_SENTENCE_WPM = 190
# Nor is a flite voice's short sentence dragged: the stretch that paces a long sentence draws a
# two-word one out, its last syllable lengthened.
FEWEST_SENTENCE_WPM = 125
PACE_FRAME = 220
# A cue reaches this far into the silence either side of its speech, so that a span played from
# the cues holds the whole of the coder's rendering of the sentence's first and last sound.
CUE_MARGIN = 0.03
# Bump when the synthesis steps below change in a way the hash cannot see.
RECIPE = 8


def run(args):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (args[0], done.stderr.strip() or done.returncode))
    return done.stderr


def item_hash(parts):
    recipe = {"recipe": RECIPE, "voices": VOICES, "rate": SAMPLE_RATE, "lame": LAME_ARGS,
              "lead": LEAD_IN, "tail": TAIL, "rms": TARGET_RMS_DB, "ceiling": PEAK_CEILING_DB,
              "trim": TRIM_DB, "speech": SPEECH_DB, "wpm": [FEWEST_SENTENCE_WPM, MOST_SENTENCE_WPM],
              "margin": CUE_MARGIN, "parts": parts}
    return hashlib.sha256(json.dumps(recipe, sort_keys=True).encode()).hexdigest()


def write_wav(path, samples, rate=SAMPLE_RATE):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


def first_loud(samples, threshold=1000):
    return next((i for i, v in enumerate(samples) if abs(v) >= threshold), None)


def coder_delay():
    """Samples by which decoded audio runs behind what was encoded, measured on a probe: a burst
    after silence, encoded as the items are and decoded both ways the app decodes (they must
    agree, or no one cue time would fit both). The onset gives the delay to a few samples; the
    best match of the waveforms around it gives it exactly."""
    rate, lead = SAMPLE_RATE, round(0.3 * SAMPLE_RATE)
    burst = [round(12000 * math.sin(2 * math.pi * 440 * k / rate) * math.sin(0.9 * k) ** 3)
             for k in range(round(0.1 * rate))]
    probe = array.array("h", bytes(2 * lead)) + array.array("h", burst)
    probe += array.array("h", bytes(2 * lead))
    with tempfile.TemporaryDirectory(prefix="quorvel-probe-") as tmp:
        wav, mp3 = Path(tmp) / "probe.wav", Path(tmp) / "probe.mp3"
        write_wav(wav, probe)
        run([*LAME_ARGS, str(wav), str(mp3)])
        decoded = mp3decode.decode(mp3, rate)
        streamed = mp3decode.decode_stream(mp3)
    if streamed != (decoded, rate):
        raise RuntimeError("the app's two MP3 decoders give different samples; one cue time "
                           "cannot fit both")
    onset = first_loud(decoded)
    if onset is None:
        raise RuntimeError("the coder's delay probe decoded to silence")
    rough = onset - first_loud(probe)
    window = probe[lead:lead + 1024]

    def match(lag):
        return sum(map(operator.mul, window, decoded[lead + lag:lead + lag + 1024]))
    return max(range(max(0, rough - 48), rough + 49), key=match)


def decoded_length(path):
    """Seconds of audio the app's decoder gives for the file."""
    return len(mp3decode.decode(path, SAMPLE_RATE)) / SAMPLE_RATE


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


FRAME_SECONDS = 0.005
# Where, around the end of a word as festival reports it, the speaker's own pause is looked for;
# the word often sounds on past the reported end.
BREATH_SEARCH = (-0.03, 0.25)
# A quiet stretch shorter than this may be the closure of a stop inside a word ("thanks").
SHORTEST_OWN_PAUSE = 0.04


def frame_levels(samples, n):
    """The RMS level in dB (of full scale) of each N-sample frame."""
    levels = []
    for k in range(0, len(samples) - n + 1, n):
        frame = samples[k:k + n]
        energy = sum(map(operator.mul, frame, frame)) / n
        levels.append(10 * math.log10(energy / 32768 ** 2) if energy > 0 else -120.0)
    return levels


def speech_level(levels):
    """The RMS level of the frames that carry speech (within 40 dB of the loudest)."""
    loudest = max(levels, default=-120.0)
    loud = [10 ** (v / 10) for v in levels if v > loudest - 40]
    return 10 * math.log10(sum(loud) / len(loud)) if loud else -120.0


def own_pause(levels, lo, hi, quiet):
    """(first frame, end frame) of the longest run of frames under QUIET that reaches into
    LO..HI, taken whole."""
    best, start = (lo, lo), None
    for f in range(lo, hi + 1):
        if f < hi and levels[f] < quiet:
            start = f if start is None else start
        elif start is not None:
            if f - start > best[1] - best[0]:
                best = (start, f)
            start = None
    first, end = best
    if end > first:
        while first > 0 and levels[first - 1] < quiet:
            first -= 1
        while end < len(levels) and levels[end] < quiet:
            end += 1
    return first, end


def breathe(raw, words, voice):
    """Widens the synthesiser's own pauses at the places `phrase_breaks` names into breaths of
    their lengths in RAW (16-bit mono WAV). A breath goes into the middle of the quiet stretch
    next to festival's word end, so it never cuts a sounding word; where the voice left no quiet
    stretch there is no breath."""
    breaks = phrase_breaks([(w, p) for w, _, p in words], voice)
    if not breaks:
        return
    with wave.open(str(raw), "rb") as r:
        params, rate = r.getparams(), r.getframerate()
        samples = array.array("h", r.readframes(r.getnframes()))
    n = max(1, round(FRAME_SECONDS * rate))
    levels = frame_levels(samples, n)
    quiet = speech_level(levels) + SPEECH_DB - TARGET_RMS_DB
    shortest = math.ceil(SHORTEST_OWN_PAUSE / FRAME_SECONDS)
    cuts = []
    for i in sorted(breaks):
        at = words[i][1] / FRAME_SECONDS
        lo = max(0, math.floor(at + BREATH_SEARCH[0] / FRAME_SECONDS))
        hi = min(len(levels), math.ceil(at + BREATH_SEARCH[1] / FRAME_SECONDS))
        first, end = own_pause(levels, lo, hi, quiet)
        if end - first < shortest or (cuts and (first + end) // 2 * n <= cuts[-1][0]):
            continue
        widen = max(0.0, breaks[i] - (end - first) * FRAME_SECONDS)
        cuts.append(((first + end) // 2 * n, round(widen * rate)))
    out, at = array.array("h"), 0
    for cut, extra in cuts:
        out.extend(samples[at:cut])
        out.extend(array.array("h", bytes(2 * extra)))
        at = cut
    out.extend(samples[at:])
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


def level(raw, out, tmp, said, slow=True):
    """RAW resampled, its edges trimmed, slowed if SAID is rushed (unless not SLOW), and levelled
    into OUT; returns (OUT's length in samples, SAID's pace in words a minute as RAW has it)."""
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
    # The pace over what will sound above SPEECH_DB once levelled, from its first 10 ms of that
    # to its last, as tools/measure_audio.py hears it.
    with wave.open(str(trimmed), "rb") as w:
        levels = frame_levels(array.array("h", w.readframes(w.getnframes())), PACE_FRAME)
    sounding = [i for i, v in enumerate(levels) if v + gain >= SPEECH_DB]
    seconds = (sounding[-1] + 1 - sounding[0]) * PACE_FRAME / SAMPLE_RATE if sounding else 0
    pace = len(papers.words(said)) * 60 / max(0.05, seconds)
    slower = (["tempo", "-s", "%.3f" % (MOST_SENTENCE_WPM / pace)]
              if slow and pace > MOST_SENTENCE_WPM else [])
    peak = sox_stats(run(["sox", str(trimmed), "-n", *slower, "stats"])).get(
        "Pk lev dB", stats["Pk lev dB"]) if slower else stats["Pk lev dB"]
    if peak + gain <= PEAK_CEILING_DB:
        effect = ["gain", "%.2f" % gain]
    else:
        # Below the ceiling the gain is exact; the few peaks above it are held at the ceiling.
        knee = PEAK_CEILING_DB - gain
        effect = ["compand", "0,0.08", "3:-90,%.2f,%.2f,%.2f,0,%.2f"
                  % (-90 + gain, knee, PEAK_CEILING_DB, PEAK_CEILING_DB), "0", "-90", "0"]
    run(["sox", str(trimmed), str(out), *slower, *effect])
    with wave.open(str(out), "rb") as w:
        return w.getnframes(), pace


def speak_flite(voice, said, raw, slower=1.0):
    pitch = ["--setf", "int_f0_target_mean=%g" % voice["f0"]] if "f0" in voice else []
    run(["flite", "-voice", voice["voice"], "--setf",
         "duration_stretch=%.3f" % (voice["stretch"] * slower), *pitch, "-t", said, "-o", str(raw)])


def synthesise(name, parts, out_dir, delay):
    """Speaks every sentence with its voice, levels it, joins the sentences with their pauses,
    encodes. Returns (the decoded length of the MP3 in seconds, the cues: [start ms, end ms,
    speaker, text] per sentence, taken from the lengths of the pieces joined, each reaching
    CUE_MARGIN into the silence either side, and counted in decoded audio, DELAY samples behind
    what was encoded)."""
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
                speak_flite(voice, said, raw)
            pieces[(role, said)] = raw
        for role, jobs in festival.items():
            speak_festival(VOICES[role], [t for t, _ in jobs], [p for _, p in jobs], tmp)

        frames = {}
        for (role, said), raw in pieces.items():
            levelled = raw.with_name(raw.stem + "n.wav")
            flite = VOICES[role]["engine"] == "flite"
            n, pace = level(raw, levelled, tmp, said, slow=not flite)
            if flite and not FEWEST_SENTENCE_WPM <= pace <= MOST_SENTENCE_WPM:
                # flite's own stretch paces a rushed reply (or a dragged "Question 3.") more
                # cleanly than a tempo change.
                wanted = min(max(pace, FEWEST_SENTENCE_WPM), MOST_SENTENCE_WPM)
                speak_flite(VOICES[role], said, raw, pace / wanted)
                n, _ = level(raw, levelled, tmp, said)
            frames[raw] = (levelled, n)

        joined, cues = tmp / "joined.wav", []
        margin = round(CUE_MARGIN * SAMPLE_RATE)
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

            def ms(sample):
                return round((sample + delay) * 1000 / SAMPLE_RATE)

            silence(LEAD_IN)
            for k, (role, text, said, pause) in enumerate(parts):
                start = at
                levelled, n = frames[pieces[(role, said)]]
                with wave.open(str(levelled), "rb") as w:
                    out.writeframes(w.readframes(n))
                at += n
                cues.append([ms(start - margin), ms(at + margin), role, text])
                silence(max(pause, TAIL) if k + 1 == len(parts) else pause)
        encoded = tmp / "item.mp3"
        run([*LAME_ARGS, str(joined), str(encoded)])
        seconds = decoded_length(encoded)
        if cues and cues[-1][1] > seconds * 1000:
            raise RuntimeError("the last cue ends past the decoded audio")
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


FILE_WORK = 60


class Progress:
    """Files done of all, the file last begun and the time left, on one line rewritten in place
    on a terminal, or a line now and then in a log. Silent until there is work."""

    EVERY_SECONDS = 10

    def __init__(self, weights, stream=sys.stdout):
        self.weights, self.total = weights, max(1, sum(weights.values()))
        self.done, self.weight_done, self.working = 0, 0, {}
        self.stream, self.tty = stream, stream.isatty()
        self.started = self.shown = time.monotonic()
        self.lock = threading.Lock()

    def begin(self, name):
        with self.lock:
            self.working[name] = time.monotonic()

    def finish(self, name):
        with self.lock:
            self.working.pop(name, None)
        self.done += 1
        self.weight_done += self.weights[name]
        now = time.monotonic()
        if self.tty or now - self.shown >= self.EVERY_SECONDS or self.done == len(self.weights):
            self.shown = now
            self.show(now)

    def show(self, now):
        elapsed = now - self.started
        left = elapsed * (self.total - self.weight_done) / max(1, self.weight_done)
        line = "build_audio: %d of %d files, %s" % (
            self.done, len(self.weights),
            "%.0f s" % elapsed if self.done == len(self.weights)
            else "now %s, about %s left" % (self.longest_working(), clock(left)))
        if self.tty:
            self.stream.write("\r\033[K" + line + ("\n" if self.done == len(self.weights) else ""))
        else:
            self.stream.write(line + "\n")
        self.stream.flush()


    def longest_working(self):
        """The file at work the longest (and how many more are), the one the build waits for."""
        with self.lock:
            working = sorted(self.working, key=self.working.get)
        if not working:
            return "-"
        return working[0] + (" and %d more" % (len(working) - 1) if len(working) > 1 else "")


def clock(seconds):
    seconds = round(seconds)
    return "%d min %02d s" % divmod(seconds, 60) if seconds >= 60 else "%d s" % seconds


def build(sources, out_dir, jobs=None):
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    manifest_path = out_dir / MANIFEST
    old = load_manifest(manifest_path)
    items = wanted_items(sources)
    # The delay of what the coder and the app's decoder make of the files; an item built
    # when they made another is built again.
    delay = coder_delay()

    manifest, todo = {}, []
    for name, parts in items.items():
        digest = item_hash(parts)
        entry = old.get(name)
        if (isinstance(entry, dict) and entry.get("hash") == digest
                and entry.get("delay") == delay and (out_dir / (name + ".mp3")).exists()):
            manifest[name] = entry
        else:
            todo.append((name, parts, digest))
    for name in old:
        if name not in items:
            (out_dir / (name + ".mp3")).unlink(missing_ok=True)

    failures = []
    if todo:
        # A file's work is its distinct sentences' words, and about as much again for starting
        # the voices, encoding and decoding.
        progress = Progress({name: FILE_WORK + sum(len(said.split())
                                                   for _, said in {(p[0], p[2]) for p in parts})
                             for name, parts, _ in todo})
        workers = jobs or len(os.sched_getaffinity(0)) or 1
        # The largest first, so that no long file is left to run alone at the end.
        todo.sort(key=lambda t: -progress.weights[t[0]])

        def work(name, parts):
            progress.begin(name)
            return synthesise(name, parts, out_dir, delay)
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            futures = {pool.submit(work, name, parts): (name, digest)
                       for name, parts, digest in todo}
            for future in concurrent.futures.as_completed(futures):
                name, digest = futures[future]
                try:
                    seconds, cues = future.result()
                    manifest[name] = {"hash": digest, "seconds": seconds, "cues": cues,
                                      "delay": delay}
                except (RuntimeError, OSError, ValueError) as e:
                    failures.append("%s: %s" % (name, e))
                progress.finish(name)
    if todo or manifest != old:
        write_manifest(manifest_path, manifest)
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
