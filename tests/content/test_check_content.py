"""The content checker: passes on the question bank and the fixture, and names the file and the
field of every fault planted in a copy of the fixture."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ["QUORVEL_SOURCE_DIR"])
CHECKER = SOURCE / "tools" / "check_content.py"
FIXTURE = SOURCE / "tests" / "fixtures" / "papers" / "200912.toml"


def check(*args):
    done = subprocess.run([sys.executable, str(CHECKER), *map(str, args)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


# (what is planted, text replaced in the fixture, its replacement, expected error line start)
BREAKAGES = [
    ("answer out of range", 'answer = 2\nanalysis = "男士说还需要', 'answer = 5\nanalysis = "男士说还需要',
     "200912.toml: a[1].answer: 5 is not in 1..4"),
    ("blank not in passage", 'answer = "repairs"', 'answer = "mends"',
     "200912.toml: c.blanks[2].text: with the answer filled in, does not occur in the passage"),
    ("answer only part of a passage word", 'answer = "more"', 'answer = "mor"',
     '200912.toml: c.blanks[4].answer: "mor" does not occur in the passage'),
    ("name not the catalogue's", 'name = "2009年12月"', 'name = "2009年11月"',
     '200912.toml: name: "2009年11月" does not match the id'),
    ("line break in a Section A analysis", "故选B。\"\n\n[[a]]\ndialogue = [\n  \"M: Could",
     "故选B。\\n另见上文。\"\n\n[[a]]\ndialogue = [\n  \"M: Could",
     "200912.toml: a[1].analysis: must not contain line breaks"),
    ("literal backslash-n", 'question = "What does the woman suggest?"',
     'question = "What does the woman\\\\nsuggest?"',
     "200912.toml: a[2].question: contains a backslash followed by n"),
    ("id not year * 100 + month", "id = 200912", "id = 200913", "200912.toml: id: 200913 is not year * 100 + month"),
    ("id of another paper than the file's", "id = 200912", "id = 200911",
     "200912.toml: id: 200911 does not match the file name"),
    ("missing alternative", 'answer = "dream"\nalt = "#"', 'answer = "dream"',
     "200912.toml: c.blanks[3].alt: is missing"),
    ("invalid TOML", 'id = 200912', 'id = = 200912', "200912.toml: file: is not valid TOML"),
    ("unknown key", '[[b.questions]]\nquestion = "What will the woman do in the summer?"',
     '[[b.x]]\nquestion = "What will the woman do in the summer?"',
     "200912.toml: b[1].x: is not a known key"),
    ("no three-question conversation",
     '[[b.questions]]\nquestion = "What will the woman do in the summer?"\n'
     'options = ["Work in Canada.", "Join a new club.", "Visit her parents.", '
     '"Go hiking in Canada."]\nanswer = 4\n', "",
     "200912.toml: b: no conversation has three questions"),
    ("repeated option", '"Coming back tomorrow.", "Calling the professor."',
     '"Coming back tomorrow.", "Coming back tomorrow."',
     "200912.toml: a[2].options: two options have the same text"),
]


class CheckContent(unittest.TestCase):
    def test_question_bank_and_fixture_pass(self):
        for target in (SOURCE / "content" / "papers", FIXTURE):
            with self.subTest(target=target.name):
                code, out = check(target)
                self.assertEqual(code, 0, out)
                self.assertIn("no errors", out)

    def test_question_bank_is_complete(self):
        code, out = check("--all", SOURCE / "content" / "papers")
        self.assertEqual(code, 0, out)

    def test_planted_faults_are_named(self):
        source = FIXTURE.read_text(encoding="utf-8")
        with tempfile.TemporaryDirectory() as tmp:
            for what, old, new, expected in BREAKAGES:
                with self.subTest(what):
                    self.assertEqual(source.count(old), 1, "fixture text to break: " + old)
                    broken = Path(tmp) / "200912.toml"
                    broken.write_text(source.replace(old, new), encoding="utf-8")
                    code, out = check(broken)
                    self.assertEqual(code, 1, out)
                    self.assertTrue(any(line.startswith(expected) for line in out.splitlines()),
                                    "expected a line starting %r in:\n%s" % (expected, out))
                    self.assertIn("error(s) in 1 paper(s)", out)

    def test_second_file_with_the_same_id(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copy(FIXTURE, Path(tmp) / "200912.toml")
            shutil.copy(FIXTURE, Path(tmp) / "copy.toml")
            code, out = check(tmp)
        self.assertEqual(code, 1, out)
        self.assertIn("copy.toml: id: 200912 is also the id of 200912.toml", out)


if __name__ == "__main__":
    unittest.main()
