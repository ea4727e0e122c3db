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
sys.path.insert(0, str(SOURCE / "tools"))
import check_content  # noqa: E402
FIXTURE = SOURCE / "tests" / "fixtures" / "papers" / "200912.toml"


def check(*args):
    done = subprocess.run([sys.executable, str(CHECKER), *map(str, args)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


# (what is planted, text replaced in the fixture, its replacement, expected error line start);
# a fault that needs several edits gives tuples of texts and replacements.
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
    # The fixture's keys are the longest option four times, the most allowed: one more fails.
    ("a fifth longest key", '"Waiting for the professor."', '"Waiting here."',
     "200912.toml: keys: the key is the longest option in 5 of 10 questions (a[2] "),
    ("three more keys the shortest option",
     ('"He will keep the books for now."', '"Asking at the front desk."',
      '"She is fairly satisfied."'),
     ('"He will keep them."', '"Asking at the desk."', '"She did well."'),
     "200912.toml: keys: the key is the shortest option in 5 of 10 questions "
     "(a[1] a[2] a[3] a[4] "),
    ("key changed, analysis not",
     'answer = 2\nanalysis = "男士说还需要', 'answer = 3\nanalysis = "男士说还需要',
     "200912.toml: a[1].analysis: states 故选B, but the key is C"),
    ("conversation key changed, analysis not", '"She had a chemistry exam."]\nanswer = 1',
     '"She had a chemistry exam."]\nanswer = 2',
     "200912.toml: b[1].analysis: 第1题: states 故选A, but the key is B"),
    ("analysis missing a question", "\\n第3题：女士要和朋友去加拿大徒步，故选D。", "",
     '200912.toml: b[1].analysis: 第3题: does not state the key as "故选D"'),
    ("analysis arguing for two keys", "言外之意是暂时不还，故选B。", "言外之意是暂时不还，故选B。也可理解为故选D。",
     "200912.toml: a[1].analysis: states a key 2 times (B D)"),
    ("analysis of a blank without its answer", "第3空：dream 修饰 sleep。", "第3空：修饰 sleep。",
     '200912.toml: c.analysis: 第3空 does not name the answer "dream"'),
    ("answer shown in a later blank's text", 'text = "_____ sleep, when the eyes move quickly"',
     'text = "Later we spend more time in _____ sleep, when the eyes move quickly"',
     '200912.toml: c.blanks[3].text: shows "more", the answer of blank 4'),
    ("alternative shown in an earlier blank's text", 'answer = "dream"\nalt = "#"',
     'answer = "dream"\nalt = "Muscles"',
     '200912.toml: c.blanks[2].text: shows "Muscles", the answer of blank 3'),
    ("alternative longer than the answer box", 'answer = "stages"\nalt = "#"',
     'answer = "stages"\nalt = "%s"' % ("s" * 51),
     "200912.toml: c.blanks[1].alt: has 51 characters; the answer box takes at most 50"),
]


def with_situation(source, pid, situation):
    """The fixture as paper PID, its first conversation declaring SITUATION."""
    name = "%d年%02d月" % (pid // 100, pid % 100)
    source = source.replace("id = 200912", "id = %d" % pid).replace('"2009年12月"', '"%s"' % name)
    return source.replace("[[b]]\n", '[[b]]\nsituation = "%s"\n' % situation, 1)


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
                    text = source
                    pairs = zip(old, new) if isinstance(old, tuple) else [(old, new)]
                    for o, n in pairs:
                        self.assertEqual(source.count(o), 1, "fixture text to break: " + o)
                        text = text.replace(o, n)
                    broken = Path(tmp) / "200912.toml"
                    broken.write_text(text, encoding="utf-8")
                    code, out = check(broken)
                    self.assertEqual(code, 1, out)
                    self.assertTrue(any(line.startswith(expected) for line in out.splitlines()),
                                    "expected a line starting %r in:\n%s" % (expected, out))
                    self.assertIn("error(s) in 1 paper(s)", out)

    def test_situation_used_at_most_twice_in_the_bank(self):
        source = FIXTURE.read_text(encoding="utf-8")
        # Case and spacing do not make a situation a different one.
        spellings = ["job interview", "Job Interview", "job  interview"]
        for count, code_wanted in ((2, 0), (3, 1)):
            with self.subTest(count=count), tempfile.TemporaryDirectory() as tmp:
                for pid, situation in zip((200912, 201006, 201012), spellings[:count]):
                    (Path(tmp) / ("%d.toml" % pid)).write_text(
                        with_situation(source, pid, situation), encoding="utf-8")
                code, out = check(tmp)
                self.assertEqual(code, code_wanted, out)
                if count == 3:
                    self.assertIn('bank: situation: "job interview" is used 3 times (200912 b[1], '
                                  "201006 b[1], 201012 b[1]), at most 2 allowed", out)

    def test_complete_bank_declares_every_situation(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copytree(SOURCE / "content" / "papers", tmp, dirs_exist_ok=True)
            paper = Path(tmp) / "201406.toml"
            text = paper.read_text(encoding="utf-8")
            start = text.index("[c]\nsituation = ")
            end = text.index("\n", start + 4)
            paper.write_text(text[:start + 4] + text[end + 1:], encoding="utf-8")
            self.assertEqual(check(tmp)[0], 0)
            code, out = check("--all", tmp)
        self.assertEqual(code, 1, out)
        self.assertIn("201406.toml: c.situation: is missing", out)

    def test_second_file_with_the_same_id(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copy(FIXTURE, Path(tmp) / "200912.toml")
            shutil.copy(FIXTURE, Path(tmp) / "copy.toml")
            code, out = check(tmp)
        self.assertEqual(code, 1, out)
        self.assertIn("copy.toml: id: 200912 is also the id of 200912.toml", out)


HEARD = "W: I left my student card in the dorm. M: Then come back tomorrow with the card."


class KeysNotFoundByWords(unittest.TestCase):
    # The key shares the most words heard; or neither the most nor the fewest.
    FOUND = ["Left the student card in the dorm.", "No money.", "Came back.", "Left it."]
    HIDDEN = ["The card stayed at home.", "Left the student card in the dorm.", "Back in the dorm.",
              "No money."]

    def bank(self, found, count):
        """Papers whose Section B questions have keys the word-matching picks find in FOUND of
        COUNT."""
        paper = check_content.Paper("200912.toml", [])
        for k in range(count):
            paper.heard["B"].append(("b[1].questions[%d]" % k,
                                     self.FOUND if k < found else self.HIDDEN, 1, HEARD, ""))
        return [paper]

    def test_at_most_35_percent_per_section_over_the_bank(self):
        for found, count, refused in ((7, 20, False), (8, 20, True), (5, 10, False)):
            with self.subTest(found=found, count=count):
                errors = []
                check_content.check_shares(self.bank(found, count), errors)
                self.assertEqual(bool(errors), refused, errors)
                if refused:
                    self.assertTrue(errors[0].startswith(
                        "bank: b: the option with the most words heard (stems, recording) is the "
                        "key in 8.0 of 20 questions (40 %), at most 35 % allowed; keys found for "
                        "certain: 200912 b[1].questions[0]"), errors[0])

    def test_a_blank_the_rest_of_the_passage_gives_away(self):
        passage = ("Bees need flowers. Flowers feed bees in spring. In summer they visit other "
                   "flowers. A bee can fly far to find food.")
        # Twice elsewhere and more often than any other word: written without listening.
        cases = [("Bees need _____.", "flowers", True),
                 ("A bee can fly far to find _____.", "food", False),
                 ("_____ need flowers.", "Bees", False)]
        for text, answer, refused in cases:
            with self.subTest(answer=answer):
                errors = []
                paper = check_content.Paper("200912.toml", errors)
                check_content.blanks_need_the_recording(
                    paper, {"passage": passage, "blanks": [{"text": text, "answer": answer}]})
                self.assertEqual(bool(errors), refused, errors)


if __name__ == "__main__":
    unittest.main()
