"""The audio builder on the fixture paper: one file per audio name, lengths measured, cues from the
pieces joined, levels under the limiter, only items whose spoken text changed are synthesised
again, and files of removed items are deleted. Also how texts are cut into sentences and breaths."""

import array
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest
import wave
from pathlib import Path

SOURCE = Path(os.environ["QUORVEL_SOURCE_DIR"])
BUILDER = SOURCE / "tools" / "build_audio.py"
FIXTURE = SOURCE / "tests" / "fixtures" / "papers" / "200912.toml"
sys.path.insert(0, str(SOURCE / "tools"))
import build_audio  # noqa: E402
import mp3decode  # noqa: E402
import papers as paper_tools  # noqa: E402
NAMES = {"200912a%d" % n for n in range(1, 6)} | {"200912B1", "200912B2", "200912C"}


def build(papers, out):
    done = subprocess.run([sys.executable, str(BUILDER), "--out", str(out), str(papers)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise AssertionError(done.stdout)
    return json.loads((out / "audio-manifest.json").read_text(encoding="utf-8"))


def decoded_seconds(path):
    """The length as the app's decoder delivers the file."""
    return len(mp3decode.decode(path)) / build_audio.SAMPLE_RATE


def levels(path, start_ms=None, end_ms=None):
    """sox's `stats` of the decoded file, or of one stretch of it."""
    trim = [] if start_ms is None else ["trim", "%.3f" % (start_ms / 1000), "=%.3f" % (end_ms / 1000)]
    out = subprocess.run(["sox", str(path), "-n", *trim, "stats"], stderr=subprocess.PIPE,
                         text=True, check=True).stderr
    return build_audio.sox_stats(out)


class BuildAudio(unittest.TestCase):
    def test_incremental_build(self):
        with tempfile.TemporaryDirectory() as tmp:
            papers, out = Path(tmp) / "papers", Path(tmp) / "assets"
            papers.mkdir()
            paper = papers / "200912.toml"
            source = FIXTURE.read_text(encoding="utf-8")
            paper.write_text(source, encoding="utf-8")

            first = build(papers, out)
            self.assertEqual(set(first), NAMES)
            self.assertEqual({p.stem for p in out.glob("*.mp3")}, NAMES)
            for name, entry in first.items():
                measured = decoded_seconds(out / (name + ".mp3"))
                self.assertAlmostEqual(entry["seconds"], measured, delta=0.001, msg=name)
                self.assertGreater(measured, 5, name)
                self.assertLessEqual(levels(out / (name + ".mp3"))["Pk lev dB"], -1.0, name)
            # Cues follow the parts in playing order, and the audio under each is speech at the
            # common level while the breaths between them are silent.
            paper_parts = dict(paper_tools.listening_items(paper_tools.load(paper)))
            for name in ("200912a2", "200912B1"):
                cues = first[name]["cues"]
                self.assertEqual([(c[2], c[3]) for c in cues],
                                 [(role, text) for role, text, _ in paper_parts[name]])
                margins = 2000 * build_audio.CUE_MARGIN
                for cue, following, (_, _, pause) in zip(cues, cues[1:], paper_parts[name]):
                    self.assertAlmostEqual(following[0] - cue[1] + margins, pause * 1000, delta=1)
                    # Some 20 dB under the speech's own RMS, past the MP3 coder's smear at the edges.
                    self.assertLess(levels(out / (name + ".mp3"), cue[1] + 50,
                                           following[0] - 50)["Pk lev dB"], -40, cue[3])
                loud = [levels(out / (name + ".mp3"), c[0], c[1])["RMS lev dB"] for c in cues]
                self.assertLess(max(loud) - min(loud), 6, loud)
            stamps = {n: (out / (n + ".mp3")).stat().st_mtime_ns for n in NAMES}

            quiet = subprocess.run([sys.executable, str(BUILDER), "--out", str(out), str(papers)],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            self.assertEqual((quiet.returncode, quiet.stdout), (0, ""), "nothing to do, nothing said")
            self.assertEqual(build(papers, out), first, "nothing changed, nothing rebuilt")
            self.assertEqual(stamps, {n: (out / (n + ".mp3")).stat().st_mtime_ns for n in NAMES})

            # The respelling touches only the spoken text of the second Section A item.
            paper.write_text(source.replace('"Koh walski"', '"Ko valski"'), encoding="utf-8")
            second = build(papers, out)
            changed = {n for n in NAMES if second[n]["hash"] != first[n]["hash"]}
            self.assertEqual(changed, {"200912a2"})
            self.assertEqual({n for n in NAMES
                              if (out / (n + ".mp3")).stat().st_mtime_ns != stamps[n]},
                             {"200912a2"})

            paper.unlink()
            self.assertEqual(build(papers, out), {})
            self.assertEqual(list(out.glob("*.mp3")), [])


class Cutting(unittest.TestCase):
    def test_sentences(self):
        cases = [
            ("I'm going to the library. Do you want me to return your books?",
             ["I'm going to the library.", "Do you want me to return your books?"]),
            ("Mr. Brown left at 5 p.m. today. Really? Yes!",
             ["Mr. Brown left at 5 p.m. today.", "Really?", "Yes!"]),
            ('She said, "Wait here." Then she left...  And   never came back.',
             ['She said, "Wait here."', "Then she left...", "And never came back."]),
            ("It costs 3.5 dollars, e.g. a coffee. 2014 was a good year.",
             ["It costs 3.5 dollars, e.g. a coffee.", "2014 was a good year."]),
            ("No full stop at the end", ["No full stop at the end"]),
        ]
        for text, expected in cases:
            self.assertEqual(paper_tools.sentences(text), expected, text)

    def test_breaths_inside_a_sentence(self):
        voice = {"comma_pause": 0.3, "phrase_pause": 0.25}
        cases = [
            # After a comma; before a word opening a phrase, once three words have gone.
            ("Well, I think the bus is late because of the snow.",
             {0: 0.3, 6: 0.25}),
            # Never a breath that leaves a lone word, nor right after one.
            ("Go to bed.", {}),
            ("I waited for you and for him.", {3: 0.25}),
        ]
        for text, expected in cases:
            words = [(w.strip(",."), w[-1] if w[-1] in ",." else "0") for w in text.split()]
            self.assertEqual(build_audio.phrase_breaks(words, voice), expected, text)
        self.assertEqual(build_audio.with_phrase_commas(
            "I think the bus is late because of the snow in the city."),
            "I think the bus is late, because of the snow, in the city.")


class Breaths(unittest.TestCase):
    RATE = 16000

    def sentence(self, tmp, pieces):
        """A WAV of PIECES [(seconds, sounding)]: a 200 Hz tone or silence."""
        samples = array.array("h")
        for seconds, sounding in pieces:
            n = round(seconds * self.RATE)
            samples.extend(round(8000 * math.sin(2 * math.pi * 200 * k / self.RATE)) if sounding
                           else 0 for k in range(n))
        path = Path(tmp) / "s.wav"
        build_audio.write_wav(path, samples, self.RATE)
        return path

    def spans(self, path):
        """(seconds, sounding) runs of the WAV, to 5 ms."""
        with wave.open(str(path), "rb") as w:
            samples = array.array("h", w.readframes(w.getnframes()))
        levels = build_audio.frame_levels(samples, 80)
        found = []
        for v in levels:
            sounding = v > -60
            if found and found[-1][1] == sounding:
                found[-1][0] += 0.005
            else:
                found.append([0.005, sounding])
        return [(round(t, 3), s) for t, s in found]

    def test_a_breath_widens_the_voice_s_own_pause_and_never_cuts_a_word(self):
        voice = {"comma_pause": 0.3, "phrase_pause": 0.25}
        # "Much better, thanks.": festival says "better" ends at 0.5 s, but it sounds on to 0.56.
        words = [("much", 0.2, ""), ("better", 0.5, ","), ("thanks", 1.0, ".")]
        cases = [
            ("the word sounds past its reported end",
             [(0.56, True), (0.1, False), (0.44, True)], [(0.56, True), (0.3, False), (0.44, True)]),
            ("the voice's pause already long enough",
             [(0.5, True), (0.35, False), (0.3, True)], [(0.5, True), (0.35, False), (0.3, True)]),
            ("no pause of the voice's own: no breath",
             [(1.1, True)], [(1.1, True)]),
        ]
        for label, pieces, expected in cases:
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                path = self.sentence(tmp, pieces)
                build_audio.breathe(path, words, voice)
                self.assertEqual(self.spans(path), expected)


if __name__ == "__main__":
    unittest.main()
