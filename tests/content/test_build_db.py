"""The database builder: the app's column positions, line-break storage, audio numbers that form
the pages' audio names, lengths rounded up, and a content version that follows the content."""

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
BUILDER = SOURCE / "tools" / "build_db.py"
SCHEMA = SOURCE / "app" / "bank" / "english_schema.sql"
FIXTURE = SOURCE / "tests" / "fixtures" / "papers" / "200912.toml"
NAMES = ["200912a%d" % n for n in range(1, 6)] + ["200912B1", "200912B2", "200912C"]


class QuestionTypes(unittest.TestCase):
    def test_kinds_by_wording(self):
        sys.path.insert(0, str(SOURCE / "tools"))
        import build_db
        cases = [("What does the woman mean?", "inference"), ("What does the man imply?", "inference"),
                 ("What will the woman probably do?", "inference"),
                 ("Why does the woman call the man?", "purpose"), ("Why did the man give up his job?", "reason"),
                 ("Where does the conversation most probably take place?", "place"),
                 ("When will the man see the doctor?", "number"), ("How much will the man pay?", "number"),
                 ("What does the woman advise the man to do?", "opinion"),
                 ("How does the man feel about the new job?", "attitude"),
                 ("What is the conversation mainly about?", "main idea"),
                 ("What will the club provide?", "detail")]
        for question, kind in cases:
            self.assertEqual(build_db.question_type(question), kind, question)


class BuildDb(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp())
        self.papers = self.tmp / "papers"
        self.papers.mkdir()
        (self.papers / "200912.toml").write_text(FIXTURE.read_text(encoding="utf-8"),
                                                 encoding="utf-8")
        self.write_manifest({n: 10.2 for n in NAMES})

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write_manifest(self, seconds, cues=None):
        cues = cues or {n: [[300, 2000, "N", "Sentence of %s." % n]] for n in seconds}
        manifest = {n: {"hash": "x", "seconds": s} for n, s in seconds.items()}
        for n in manifest.keys() & cues.keys():
            manifest[n]["cues"] = cues[n]
        (self.tmp / "manifest.json").write_text(json.dumps(manifest), encoding="utf-8")

    def build(self, *sources):
        out = self.tmp / "english.sqlite"
        done = subprocess.run(
            [sys.executable, str(BUILDER), "--schema", str(SCHEMA), "--manifest",
             str(self.tmp / "manifest.json"), "--out", str(out), *map(str, sources)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return done.returncode, done.stdout, out

    def rows(self, db_path, sql):
        """Rows as the app reads them: `select *`, every value in its text form, by position."""
        db = sqlite3.connect(db_path)
        try:
            return [[None if v is None else str(v) for v in row] for row in db.execute(sql)]
        finally:
            db.close()

    def version(self, db_path):
        return int(self.rows(db_path, "PRAGMA user_version")[0][0])

    def test_rows_by_position(self):
        code, out, db = self.build(self.papers)
        self.assertEqual(code, 0, out)

        a = self.rows(db, "select * from zarnik where testset=200912")
        self.assertEqual(len(a), 5)
        first = a[0]
        self.assertEqual(first[2:7], ["He has finished his essay.", "He will keep the books for now.",
                                      "He wants to go to the library too.", "He has lost the books.",
                                      "2"])
        self.assertEqual(first[7], "W: I'm going to the library. Do you want me to return your "
                         "books?\\nM: Thanks, but I still need them for my essay. It's due on "
                         "Friday.\\nQ: What does the man mean?")
        self.assertNotIn("\\n", first[8])
        self.assertEqual([r[9] + "a" + r[10] for r in a], NAMES[:5])

        b = self.rows(db, "select * from zarnikSectionB_origin where testsetid=200912 "
                      "order by setid asc")
        self.assertEqual([r[1] + "B" + r[2] for r in b], NAMES[5:7])
        self.assertTrue(b[0][3].endswith("\\nQ1: Why is the woman tired?\\nQ2: Why does the woman "
                                         "keep her job?\\nQ3: What will the woman do in the summer?"))
        self.assertEqual(b[0][4].count("\\n"), 2)
        self.assertNotIn("\n", b[0][3] + b[0][4])
        questions = self.rows(db, "select * from zarnikSectionB where testsetid=200912 and setid=1 "
                              "order by originid asc")
        self.assertEqual([q[6] for q in questions], ["1", "3", "4"])
        self.assertEqual(questions[1][2], "She likes the café.")

        c = self.rows(db, "select * from zarnikSectionC_origin where testsetid=200912")
        self.assertEqual(c[0][1] + "C", NAMES[7])
        self.assertTrue(c[0][2].startswith("Most of us think that sleep is simply a time when the "
                                           "body rests. In fact, the brain stays busy all night."))
        self.assertEqual(c[0][2].count("\\n"), 3, "one stored break between paragraphs")
        blanks = self.rows(db, "select * from zarnikSectionC where testsetid=200912 "
                           "order by originid asc")
        self.assertEqual([bl[3:5] for bl in blanks],
                         [["stages", "#"], ["repairs", "#"], ["dream", "#"], ["more", "#"],
                          ["same time", "#"]])

        mp3 = {r[1]: r[2] for r in self.rows(db, "select * from mp3")}
        self.assertEqual(mp3, {n: "11" for n in NAMES})

        # Every Section A and B question has its kind, worked out from its wording.
        types = self.rows(db, "select section, number, question, type from question_types"
                          " where paper=200912 order by section, number, question")
        self.assertEqual([t[:3] for t in types][:5], [["A", str(n), "1"] for n in range(1, 6)])
        self.assertEqual(types[0][3], "inference", "What does the man mean?")
        self.assertEqual(types[5:8], [["B", "1", "1", "reason"], ["B", "1", "2", "reason"],
                                      ["B", "1", "3", "detail"]])
        self.assertGreater(self.version(db), 0)

    def test_version_follows_the_content(self):
        _, _, db = self.build(self.papers)
        first = self.version(db)
        _, _, db = self.build(self.papers)
        self.assertEqual(self.version(db), first, "a rebuild of the same content keeps it")
        self.write_manifest({n: 12.5 for n in NAMES})
        _, _, db = self.build(self.papers)
        self.assertNotEqual(self.version(db), first, "a new audio length changes it")
        self.assertLess(self.version(db), 2 ** 31)

    def test_cues_from_the_manifest(self):
        cues = {n: [[300, 2000, "N", "Sentence of %s." % n]] for n in NAMES}
        cues["200912a1"] = [[300, 1640, "W", "I'm going to the library."],
                            [2040, 3964, "W", "Do you want me to return your books?"],
                            [11529, 12675, "N", "Question 1."]]
        self.write_manifest({n: 20.0 for n in NAMES}, cues)
        code, out, db = self.build(self.papers)
        self.assertEqual(code, 0, out)
        self.assertEqual(self.rows(db, "select audio, seq, start_ms, end_ms, speaker, text from cues"
                                       " where audio='200912a1' order by seq"),
                         [["200912a1", str(k), str(s), str(e), who, text]
                          for k, (s, e, who, text) in enumerate(cues["200912a1"])])
        self.assertEqual(self.rows(db, "select count(*) from cues"), [[str(len(NAMES) + 2)]])
        first = self.version(db)
        cues["200912a1"][0][1] = 1700
        self.write_manifest({n: 20.0 for n in NAMES}, cues)
        _, _, db = self.build(self.papers)
        self.assertNotEqual(self.version(db), first, "a moved cue changes the version")

        del cues["200912B2"]
        self.write_manifest({n: 20.0 for n in NAMES}, cues)
        code, out, _ = self.build(self.papers)
        self.assertNotEqual(code, 0)
        self.assertIn("no cues for 200912B2", out)

    def test_no_papers_gives_empty_tables(self):
        code, out, db = self.build(self.tmp / "no-such-dir")
        self.assertEqual(code, 0, out)
        for table in ("zarnik", "zarnikSectionB_origin", "zarnikSectionB",
                      "zarnikSectionC_origin", "zarnikSectionC", "mp3", "cues"):
            self.assertEqual(self.rows(db, "select count(*) from " + table), [["0"]])
        self.assertGreater(self.version(db), 0)

    def test_refuses_missing_lengths_and_bad_content(self):
        self.write_manifest({n: 10.0 for n in NAMES if n != "200912C"})
        code, out, db = self.build(self.papers)
        self.assertNotEqual(code, 0)
        self.assertIn("no length for 200912C", out)
        self.assertFalse(db.exists(), "no database is left behind")

        self.write_manifest({n: 10.0 for n in NAMES})
        paper = self.papers / "200912.toml"
        paper.write_text(paper.read_text(encoding="utf-8").replace("answer = 3\n", "answer = 0\n", 1),
                         encoding="utf-8")
        code, out, _ = self.build(self.papers)
        self.assertNotEqual(code, 0)
        self.assertIn("200912.toml: a[5].answer: 0 is not in 1..4", out)


if __name__ == "__main__":
    unittest.main()
