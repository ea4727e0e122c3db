"""The current-format papers in english.sqlite: tables of their own that leave the ten papers'
rows as they were, and in the built assets every recording of every paper heard once with its
questions, each followed by the time to answer, and cued sentence by sentence.

Usage: test_build_current_db.py [ASSETS_DIR]; without it only the builder's own cases run."""

import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ["QUORVEL_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "tools"))
import build_current_db  # noqa: E402
import papers  # noqa: E402

BUILDER = SOURCE / "tools" / "build_db.py"
SCHEMA = SOURCE / "app" / "bank" / "english_schema.sql"
FIXTURE = SOURCE / "tests" / "fixtures" / "papers" / "200912.toml"
CURRENT = SOURCE / "content" / "current"
OLD_NAMES = ["200912a%d" % n for n in range(1, 6)] + ["200912B1", "200912B2", "200912C"]
PART_TABLES = ("zarnik", "zarnikSectionB_origin", "zarnikSectionB", "zarnikSectionC_origin",
               "zarnikSectionC")
SHAPE = {"A": [2, 2, 3], "B": [4, 4], "C": [3, 3, 4]}
ASSETS = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else None


def rows(db_path, sql, *args):
    db = sqlite3.connect(db_path)
    try:
        return db.execute(sql, args).fetchall()
    finally:
        db.close()


class Builder(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp())
        (self.tmp / "papers").mkdir()
        shutil.copy(FIXTURE, self.tmp / "papers")
        names = OLD_NAMES + [n for n, _ in build_current_db.listening_items(
            build_current_db.load([CURRENT]))]
        manifest = {n: {"hash": "x", "seconds": 30.2, "cues": [[300, 2000, "N", "One %s." % n]]}
                    for n in names}
        (self.tmp / "manifest.json").write_text(json.dumps(manifest), encoding="utf-8")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def build(self, out, *sources):
        done = subprocess.run([sys.executable, str(BUILDER), "--schema", str(SCHEMA), "--manifest",
                               str(self.tmp / "manifest.json"), "--out", str(self.tmp / out),
                               *map(str, sources)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)
        return self.tmp / out

    def test_part_rows_unchanged_and_names_apart(self):
        alone = self.build("alone.sqlite", self.tmp / "papers")
        both = self.build("both.sqlite", self.tmp / "papers", CURRENT)
        for table in PART_TABLES:
            self.assertEqual(rows(alone, "select * from " + table),
                             rows(both, "select * from " + table), table)
        old = "select * from %s where %s in (%s)" % ("%s", "%s", ",".join("?" * len(OLD_NAMES)))
        self.assertEqual(rows(alone, old % ("mp3", "filename"), *OLD_NAMES),
                         rows(both, old % ("mp3", "filename"), *OLD_NAMES))
        self.assertEqual(rows(alone, old % ("cues", "audio"), *OLD_NAMES),
                         rows(both, old % ("cues", "audio"), *OLD_NAMES))
        new = {n for (n,) in rows(both, "select filename from mp3")} - set(OLD_NAMES)
        self.assertEqual(len(new), 3 + 8 * 10)
        self.assertTrue(all(n.startswith("x") for n in new), new)
        self.assertNotEqual(rows(alone, "PRAGMA user_version"), rows(both, "PRAGMA user_version"))

    def test_a_broken_paper_stops_the_build(self):
        bad = self.tmp / "current"
        bad.mkdir()
        text = (CURRENT / "01.toml").read_text(encoding="utf-8")
        (bad / "01.toml").write_text(text.replace("answer = 1", "answer = 5", 1), encoding="utf-8")
        done = subprocess.run([sys.executable, str(BUILDER), "--schema", str(SCHEMA), "--manifest",
                               str(self.tmp / "manifest.json"), "--out", str(self.tmp / "x.sqlite"),
                               str(bad)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("01.toml: news[1].questions[1].answer", done.stdout)
        self.assertFalse((self.tmp / "x.sqlite").exists())


@unittest.skipIf(ASSETS is None, "no assets directory given")
class BuiltAssets(unittest.TestCase):
    def setUp(self):
        self.db = ASSETS / "english.sqlite"

    def test_every_paper_has_the_exam_shape(self):
        papers = rows(self.db, "select id, name from xpaper order by id")
        self.assertGreaterEqual(len(papers), 10)
        for pid, name in papers:
            self.assertEqual(name, "新题型模拟卷 %02d" % pid)
            shape, numbers = {}, []
            for rid, section, audio in rows(self.db, "select id, section, audio from xrecording"
                                            " where paper=? order by id", pid):
                qs = rows(self.db, "select number from xquestion where recording=? order by number",
                          rid)
                shape.setdefault(section, []).append(len(qs))
                numbers += [n for (n,) in qs]
                self.assertEqual(audio[:4], "x%02d%s" % (pid, section))
            self.assertEqual(shape, SHAPE, name)
            self.assertEqual(numbers, list(range(1, 26)), name)

    def test_each_recording_heard_once_with_time_to_answer(self):
        for audio, section, seconds, first, transcript in rows(
                self.db, "select r.audio, r.section, m.seconds, r.firstq, r.transcript"
                " from xrecording r"
                " join mp3 m on m.filename = r.audio order by r.id"):
            cues = rows(self.db, "select start_ms, end_ms, speaker, text from cues where audio=?"
                        " order by seq", audio)
            self.assertTrue(cues, audio)
            body = [c for c in cues if c[2] != "N"]
            voices = {c[2] for c in body}
            self.assertEqual(voices, {"R"} if section == "A" else
                             {"M", "W"} if section == "B" else voices & {"M", "W"}, audio)
            said = [papers.sentences(papers.split_turn(line)[1] if section == "B" else line)
                    for line in transcript.split("\\n") if not line.startswith("Q")]
            self.assertEqual([c[3] for c in body], [x for s in said for x in s], audio)
            asked = [k for k, c in enumerate(cues) if c[3].startswith("Question ")]
            self.assertEqual([cues[k][3] for k in asked],
                             ["Question %d." % n for n in range(first, first + len(asked))])
            for k in asked:
                after = cues[k + 2][0] if k + 2 < len(cues) else seconds * 1000
                self.assertGreaterEqual(after - cues[k + 1][1], 14500, (audio, cues[k + 1][3]))

    def test_directions_recorded(self):
        for section, audio, points in rows(self.db, "select section, audio, points from"
                                           " xdirections order by section"):
            self.assertTrue(rows(self.db, "select 1 from cues where audio=?", audio), audio)
            self.assertTrue(rows(self.db, "select 1 from mp3 where filename=?", audio), audio)
        total = rows(self.db, "select sum(d.points) from xquestion q join xrecording r on"
                     " r.id = q.recording join xdirections d on d.section = r.section"
                     " where r.paper = 1")[0][0]
        self.assertAlmostEqual(total, 248.5)


if __name__ == "__main__":
    unittest.main()
