"""The built assets as the app will load them: every audio name the pages form from the database
records has its file and an `mp3` row matching the file's length as the app decodes it, every cue
lies on its sentence in the decoded audio, the database holds the papers of content/papers, and
the images have the sizes and colours the layouts rely on.

Usage: test_assets.py ASSETS_DIR [unittest arguments, e.g. AssetsAudio]
"""

import functools
import math
import operator
import os
import re
import sqlite3
import struct
import subprocess
import sys
import unittest
import zlib
from pathlib import Path

SOURCE = Path(os.environ["QUORVEL_SOURCE_DIR"])
ASSETS = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else SOURCE / "build" / "assets"
sys.path.insert(0, str(SOURCE / "tools"))
import mp3decode  # noqa: E402


def select(sql):
    db = sqlite3.connect(ASSETS / "english.sqlite")
    try:
        return [[None if v is None else str(v) for v in row] for row in db.execute(sql)]
    finally:
        db.close()


def audio_names():
    """(record, audio name) for every record, formed as the three pages form them."""
    names = [("zarnik %s" % r[0], "%da%d" % (int(r[9]), int(r[10])))
             for r in select("select * from zarnik")]
    names += [("zarnikSectionB_origin %s" % r[0], "%dB%d" % (int(r[1]), int(r[2])))
              for r in select("select * from zarnikSectionB_origin")]
    names += [("zarnikSectionC_origin %s" % r[0], "%dC" % int(r[1]))
              for r in select("select * from zarnikSectionC_origin")]
    # The current-format papers name their recordings and directions in their own tables.
    names += [("xrecording %s" % r[0], r[5]) for r in select("select * from xrecording")]
    names += [("xdirections %s" % r[0], r[3]) for r in select("select * from xdirections")]
    return names


QUESTION_NUMBER = re.compile(r"Question \d+\.")


RATE = 22050
# A cue's neighbourhood is silence in the decoded audio: the span played from the cues holds the
# whole sentence and nothing of its neighbours.
EDGE_SECONDS = 0.06
SILENT = 32768 * 10 ** (-45 / 20)
# Speech sounds within this of either end of the span, and its loudest 10 ms reaches SPEECH.
NEAR_EDGE_SECONDS = 0.1
SPEECH = 32768 * 10 ** (-30 / 20)


@functools.lru_cache(maxsize=None)
def decoded(name):
    """What the tests need of one listening file, decoded once as the app decodes it: its length,
    its RMS (of full scale) and, per cue of the database in playing order, (text, peak of the
    60 ms before, peak of the 60 ms after, peak within 100 ms of the start, of the end, and the
    loudest 10 ms RMS of the span)."""
    x = mp3decode.decode(ASSETS / (name + ".mp3"), RATE)
    edge, near = round(EDGE_SECONDS * RATE), round(NEAR_EDGE_SECONDS * RATE)

    def peak(a, b):
        return max(map(abs, x[max(0, a):max(0, b)]), default=0)

    def loudest(a, b):
        frames = [x[k:k + 220] for k in range(a, max(a, b - 220), 220)]
        return max((math.sqrt(sum(map(operator.mul, f, f)) / len(f)) for f in frames), default=0)
    cues = []
    for start, end, text in select("select start_ms, end_ms, text from cues where audio='%s' "
                                   "order by seq" % name):
        a, b = round(int(start) * RATE / 1000), round(int(end) * RATE / 1000)
        cues.append((text, peak(a - edge, a), peak(b, b + edge), peak(a, a + near),
                     peak(b - near, b), loudest(a, b)))
    rms = math.sqrt(sum(map(operator.mul, x, x)) / max(1, len(x))) / 32768
    return {"seconds": len(x) / RATE, "rms": rms, "cues": cues}


def decoded_stats(path):
    """(seconds, RMS amplitude) of the decoded audio."""
    out = subprocess.run(["sox", str(path), "-n", "stat"], stderr=subprocess.PIPE,
                         text=True, check=True).stderr
    values = {k.strip(): v.strip() for k, _, v in (line.partition(":") for line in out.splitlines())}
    return float(values["Length (seconds)"]), float(values["RMS     amplitude"])


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG without filtering."""
    data = path.read_bytes()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), "%s is not 8-bit RGBA" % path.name
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * 4 + 1
    rows = [raw[y * stride:(y + 1) * stride] for y in range(height)]
    assert all(r[0] == 0 for r in rows), "%s uses PNG filters this reader skips" % path.name
    return width, height, [r[1:] for r in rows]


def pixels(rows):
    for row in rows:
        for i in range(0, len(row), 4):
            yield tuple(row[i:i + 4])


class AssetsAudio(unittest.TestCase):
    def test_database_holds_the_papers(self):
        papers = sorted(int(p.stem) for p in (SOURCE / "content" / "papers").glob("*.toml"))
        stored = sorted({int(r[0]) for r in select("select testset from zarnik")})
        self.assertEqual(stored, papers, "rebuild the assets: cmake --build build")
        self.assertGreater(int(select("PRAGMA user_version")[0][0]), 0)

    def test_every_audio_name_has_a_file_and_its_length(self):
        lengths = {r[1]: int(r[2]) for r in select("select * from mp3")}
        names = audio_names()
        self.assertEqual(len({n for _, n in names}), len(names), "audio names are unique")
        for record, name in names:
            with self.subTest(record=record, name=name):
                path = ASSETS / (name + ".mp3")
                self.assertTrue(path.is_file(), "no file " + path.name)
                self.assertIn(name, lengths, "no mp3 row")
                seconds, rms = decoded(name)["seconds"], decoded(name)["rms"]
                self.assertLessEqual(abs(lengths[name] - seconds), 1.0)
                self.assertGreaterEqual(lengths[name], int(seconds), "rounded up, not down")
                self.assertGreater(rms, 0.02, "the file is all but silent")
        self.assertEqual(set(lengths), {n for _, n in names}, "every mp3 row belongs to a record")

    def test_cues_lie_in_their_files_in_playing_order(self):
        cues = {}
        for audio, seq, start, end, speaker, text in select(
                "select audio, seq, start_ms, end_ms, speaker, text from cues order by audio, seq"):
            cues.setdefault(audio, []).append((int(seq), int(start), int(end), speaker, text))
        self.assertEqual(set(cues), {n for _, n in audio_names()}, "every audio file has cues")
        for name, rows in cues.items():
            with self.subTest(name=name):
                seconds = decoded(name)["seconds"]
                self.assertEqual([r[0] for r in rows], list(range(len(rows))))
                previous_end = 0
                for _, start, end, speaker, text in rows:
                    self.assertIn(speaker, ("M", "W", "N", "R"))
                    self.assertTrue(text and text == text.strip(), repr(text))
                    self.assertLessEqual(previous_end, start, text)
                    self.assertLess(start, end, text)
                    previous_end = end
                self.assertLessEqual(previous_end, seconds * 1000, "the last cue ends in the file")

    def test_cues_speak_the_transcripts(self):
        """What the student reads after answering is what was spoken: the cue texts without the
        narrator's announcements give the transcript with its tags, and each Section C sentence
        is read twice, the passage once through before the announcement and once after."""
        def spoken(audio):
            return [(r[0], r[1], int(r[2]), int(r[3])) for r in select(
                "select speaker, text, start_ms, end_ms from cues where audio='%s' order by seq"
                % audio)]

        def turns(cues):
            """The cues as transcript lines: the sentences of one turn (a breath apart, shorter
            than the pause between turns) make one "M:"/"W:" line, the narrator's question after
            "Question n." makes a "Q:" line."""
            lines = []
            for k, (who, text, start, _) in enumerate(cues):
                if who == "N" and QUESTION_NUMBER.fullmatch(text):
                    lines.append(["Q", text])
                elif who == "N" and lines and lines[-1][0] == "Q":
                    lines[-1] = ["Q*", text]
                elif lines and lines[-1][0] == who and start - cues[k - 1][3] < 600:
                    lines[-1][1] += " " + text
                else:
                    lines.append([who, text])
            return lines

        for r in select("select * from zarnik") + select("select * from zarnikSectionB_origin"):
            a = len(r) == 12
            audio = "%da%d" % (int(r[9]), int(r[10])) if a else "%dB%d" % (int(r[1]), int(r[2]))
            with self.subTest(audio=audio):
                lines = turns(spoken(audio))
                numbered = iter(range(1, 4))
                shown = ["%s: %s" % ("Q" if a else "Q%d" % next(numbered), t) if who == "Q*"
                         else "%s: %s" % (who, t) for who, t in lines]
                self.assertEqual("\\n".join(shown), r[7] if a else r[3])
        for r in select("select * from zarnikSectionC_origin"):
            audio = "%dC" % int(r[1])
            with self.subTest(audio=audio):
                cues = [c[1] for c in spoken(audio)]
                passage = " ".join(r[2].split("\\n"))
                half = next(i for i in range(len(cues)) if " ".join(cues[:i]) == passage)
                self.assertEqual(" ".join(cues[-half:]), passage, "read twice")
                self.assertTrue(cues[half].startswith("Now the passage will be read again"))
                for sentence in cues[:half]:
                    self.assertEqual(cues.count(sentence), 2, sentence)

    def test_both_decoders_of_the_app_give_the_same_audio(self):
        """The page plays through SDL2_mixer, the study panel through its own libmpg123 stream:
        the cue times fit both only while both deliver the same samples from the same start."""
        for (name,) in select("select filename from mp3 order by filename"):
            with self.subTest(name=name):
                mixed = mp3decode.decode(ASSETS / (name + ".mp3"), RATE)
                self.assertEqual(mp3decode.decode_stream(ASSETS / (name + ".mp3")), (mixed, RATE))

    def test_every_cue_lies_on_its_sentence_in_the_decoded_audio(self):
        """The study tools play [start_ms, end_ms] of the file as the app decodes it: the 60 ms
        either side are silent, so no sound of the sentence is cut off and none of its neighbours
        creeps in, and the span holds speech near both of its ends."""
        for (name,) in select("select distinct audio from cues order by audio"):
            for text, before, after, first, last, loudest in decoded(name)["cues"]:
                with self.subTest(name=name, cue=text):
                    self.assertLess(before, SILENT, "sound in the 60 ms before the cue")
                    self.assertLess(after, SILENT, "sound in the 60 ms after the cue")
                    self.assertGreaterEqual(first, SILENT, "no sound near the cue's start")
                    self.assertGreaterEqual(last, SILENT, "no sound near the cue's end")
                    self.assertGreater(loudest, SPEECH, "the span holds no speech")

    def test_section_a_analyses_have_no_line_breaks(self):
        for row in select("select * from zarnik"):
            with self.subTest(record=row[0]):
                self.assertNotIn("\n", row[8])
                self.assertNotIn("\\n", row[8])

    def test_effect_sounds(self):
        for name in ("menuselected.mp3", "touch.mp3", "zhan.wav"):
            with self.subTest(name=name):
                seconds, rms = decoded_stats(ASSETS / name)
                self.assertTrue(0.02 < seconds < 1.0, seconds)
                self.assertGreater(rms, 0.01)


# Canvas sizes: the audio buttons fill their 100 x 100 touch box, the marks fit inside option rows.
IMAGE_SIZES = {
    "menu_lianxi_1.png": 160, "menu_ceshi.png": 160, "menu_chengji.png": 160,
    "audio_play.png": 100, "audio_stop.png": 100, "audio_pause.png": 100, "audio_resume.png": 100,
    "mark_right.png": 48, "mark_wrong.png": 48, "mark_position.png": 28,
}
TINTED = [n for n in IMAGE_SIZES if n.startswith(("menu_", "audio_"))]


class AssetsImages(unittest.TestCase):
    def test_plain_white_square(self):
        width, height, rows = read_png(ASSETS / "p100.png")
        self.assertEqual((width, height), (100, 100))
        self.assertEqual(set(pixels(rows)), {(255, 255, 255, 255)})

    def test_sizes_and_colours(self):
        for name, size in IMAGE_SIZES.items():
            with self.subTest(name=name):
                width, height, rows = read_png(ASSETS / name)
                self.assertEqual((width, height), (size, size))
                px = list(pixels(rows))
                opaque = [p for p in px if p[3] == 255]
                self.assertGreater(len(opaque), size * size // 20, "something is drawn")
                self.assertEqual(px[0][3], 0, "transparent corner")
                if name in TINTED:
                    self.assertEqual({p[:3] for p in px if p[3]}, {(255, 255, 255)},
                                     "white only, so that the tint gives its colour")
                else:
                    self.assertNotIn((255, 255, 255), {p[:3] for p in opaque})


if __name__ == "__main__":
    unittest.main()
