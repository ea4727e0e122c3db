"""The current-format paper checker: passes on the bank, names the field of every fault planted in
a copy of a paper, and computes the word-matching student's chance exactly."""

import copy
import json
import os
import subprocess
import sys
import tempfile
import tomllib
import unittest
from fractions import Fraction
from pathlib import Path

SOURCE = Path(os.environ["QUORVEL_SOURCE_DIR"])
CHECKER = SOURCE / "tools" / "current_papers.py"
BANK = SOURCE / "content" / "current"
sys.path.insert(0, str(SOURCE / "tools"))
import current_papers  # noqa: E402


def run(*args):
    done = subprocess.run([sys.executable, str(CHECKER), *map(str, args)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def dump(doc):
    """The paper written back as TOML (JSON strings are TOML basic strings)."""
    out = ["id = %s" % json.dumps(doc["id"]), "name = %s" % json.dumps(doc["name"], ensure_ascii=False)]
    for key, value in doc.items():
        if key in ("id", "name") or isinstance(value, list):
            continue
        out.append("%s = %s" % (key, json.dumps(value, ensure_ascii=False)))
    for table in ("news", "conversation", "passage", "extra"):
        for rec in doc.get(table, []):
            out.append("[[%s]]" % table)
            for key, value in rec.items():
                if key != "questions":
                    out.append("%s = %s" % (key, json.dumps(value, ensure_ascii=False)))
            for q in rec.get("questions", []):
                out.append("[[%s.questions]]" % table)
                for key, value in q.items():
                    out.append("%s = %s" % (key, json.dumps(value, ensure_ascii=False)))
    return "\n".join(out) + "\n"


def paper():
    with open(BANK / "01.toml", "rb") as f:
        return tomllib.load(f)


def first_question(doc):
    return doc["news"][0]["questions"][0]


def set_answer(q, n):
    q["answer"] = n
    q["analysis"] = "测试，故选%s。" % "ABCD"[n - 1]


def all_keys_a(doc):
    for table in ("news", "conversation", "passage"):
        for rec in doc[table]:
            for q in rec["questions"]:
                set_answer(q, 1)


# (what is planted, a change to paper 01, the start of the expected error line)
BREAKAGES = [
    ("answer out of range", lambda d: first_question(d).update(answer=5),
     "01.toml: news[1].questions[1].answer: must be an integer 1..4"),
    ("unknown type tag", lambda d: d["passage"][1]["questions"][2].update(type="fact"),
     '01.toml: passage[2].questions[3].type: "fact" is not one of'),
    ("a report too few", lambda d: d["news"].pop(),
     "01.toml: news: must hold 3 recordings"),
    ("a question too few", lambda d: d["conversation"][1]["questions"].pop(),
     "01.toml: conversation[2].questions: must hold 4 questions"),
    ("two sentences in one report line",
     lambda d: d["news"][0]["report"].__setitem__(0, "Tools are lent. Books are too."),
     "01.toml: news[1].report[1]: holds 2 sentences"),
    ("a turn without a speaker", lambda d: d["conversation"][0]["dialogue"].__setitem__(1, "Thanks."),
     '01.toml: conversation[1].dialogue[2]: must be "M: words" or "W: words"'),
    ("only the man speaks",
     lambda d: d["conversation"][0].update(dialogue=[l.replace("W:", "M:", 1)
                                                     for l in d["conversation"][0]["dialogue"]]),
     "01.toml: conversation[1].dialogue: must have both a man"),
    ("report too short", lambda d: d["news"][1].update(report=d["news"][1]["report"][:3]),
     "01.toml: news[2].report: has "),
    ("passage too long", lambda d: d["passage"][0]["text"].extend(d["passage"][1]["text"]),
     "01.toml: passage[1].text: has "),
    ("analysis argues for another key", lambda d: first_question(d).update(answer=2),
     '01.toml: news[1].questions[1].analysis: must state the key once as "故选B"'),
    ("analysis not in Chinese", lambda d: first_question(d).update(analysis="The key is A."),
     "01.toml: news[1].questions[1].analysis: must be written in Chinese"),
    ("name of another paper", lambda d: d.update(name="新题型模拟卷 02"),
     '01.toml: name: must be "新题型模拟卷 01"'),
    ("id of another file", lambda d: d.update(id=2, name="新题型模拟卷 02"),
     "01.toml: id: 2 does not match the file name"),
    ("repeated option",
     lambda d: first_question(d)["options"].__setitem__(1, first_question(d)["options"][0].upper()),
     "01.toml: news[1].questions[1].options: two options have the same text"),
    ("unknown key", lambda d: d["passage"][2].update(speaker="M"),
     "01.toml: passage[3].speaker: is not a known key"),
    ("narrator reading a passage", lambda d: d["passage"][0].update(voice="N"),
     '01.toml: passage[1].voice: must be "M" or "W"'),
    ("line break in an option", lambda d: first_question(d)["options"].__setitem__(2, "Two\nlines."),
     "01.toml: news[1].questions[1].options[3]: must not contain line breaks"),
    ("every key A", all_keys_a, "01.toml: keys: A is the key 25 times, expected 4..8"),
]


class Bank(unittest.TestCase):
    def test_bank_passes_and_reports_every_section(self):
        code, out = run("--check", BANK)
        self.assertEqual(code, 0, out)
        self.assertIn("current_papers: ", out)
        self.assertIn("no errors", out)
        for section in "ABC":
            self.assertIn("section %s (" % section, out)

    def test_every_paper_has_its_number(self):
        files = sorted(BANK.glob("*.toml"))
        self.assertGreaterEqual(len(files), 1)
        for f in files:
            with open(f, "rb") as fh:
                doc = tomllib.load(fh)
            self.assertEqual(f.stem, "%02d" % doc["id"])


    def test_loader_gives_the_paper_and_its_errors(self):
        doc, errors = current_papers.load_paper(BANK / "01.toml")
        self.assertEqual((doc["id"], errors), (1, []))
        self.assertEqual([current_papers.audio_name(doc["id"], s, n) for s, n in
                          (("A", 1), ("B", 2), ("C", 3))], ["x01A1", "x01B2", "x01C3"])
        with tempfile.TemporaryDirectory() as tmp:
            broken = Path(tmp) / "01.toml"
            broken.write_text("id = = 1\n", encoding="utf-8")
            doc, errors = current_papers.load_paper(broken)
            self.assertIsNone(doc)
            self.assertTrue(errors[0].startswith("01.toml: file: is not valid TOML"), errors)


class Breakages(unittest.TestCase):
    def test_each_fault_is_named(self):
        for what, change, expected in BREAKAGES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                doc = copy.deepcopy(paper())
                change(doc)
                (Path(tmp) / "01.toml").write_text(dump(doc), encoding="utf-8")
                code, out = run("--check", tmp)
                self.assertEqual(code, 1, out)
                self.assertTrue(any(line.startswith(expected) for line in out.splitlines()),
                                "%s: no line starting %r in:\n%s" % (what, expected, out))

    def test_untouched_copy_has_no_paper_errors(self):
        """(One paper alone may break a rule over the bank's sections; its own fields are clean.)"""
        with tempfile.TemporaryDirectory() as tmp:
            (Path(tmp) / "01.toml").write_text(dump(paper()), encoding="utf-8")
            _, out = run("--check", tmp)
            self.assertFalse([l for l in out.splitlines() if l.startswith("01.toml:")], out)

    def test_without_check_faults_are_reported_but_do_not_fail(self):
        with tempfile.TemporaryDirectory() as tmp:
            doc = paper()
            first_question(doc)["answer"] = 7
            (Path(tmp) / "01.toml").write_text(dump(doc), encoding="utf-8")
            code, out = run(tmp)
            self.assertEqual(code, 0, out)
            self.assertIn("must be an integer 1..4", out)

    def test_a_situation_three_times_in_the_bank(self):
        with tempfile.TemporaryDirectory() as tmp:
            for n in (1, 2):
                doc = paper()
                doc.update(id=n, name="新题型模拟卷 %02d" % n)
                for rec, title in zip(doc["news"] + doc["passage"], "abcdef"):
                    rec["title"] = "%s %d" % (title, n)
                if n == 2:
                    doc["conversation"][1]["situation"] = "Part-time  job INTERVIEW"
                (Path(tmp) / ("%02d.toml" % n)).write_text(dump(doc), encoding="utf-8")
            code, out = run("--check", tmp)
            self.assertEqual(code, 1, out)
            self.assertIn('bank: situation "part-time job interview" is used 3 times', out)

    def test_keys_copied_from_the_recording_break_the_matching_rule(self):
        """Keys that repeat the recording word for word are what the rule exists to catch."""
        with tempfile.TemporaryDirectory() as tmp:
            doc = paper()
            for table, body in (("news", "report"), ("conversation", "dialogue")):
                for rec in doc[table]:
                    for q in rec["questions"]:
                        q["options"][q["answer"] - 1] = " ".join(rec[body][:3])
            (Path(tmp) / "01.toml").write_text(dump(doc), encoding="utf-8")
            code, out = run("--check", tmp)
            self.assertEqual(code, 1, out)
            for section in "AB":
                self.assertIn("bank: section %s: most heard (stems, recording) is 100.0 %%" % section,
                              out)
            self.assertNotIn("bank: section C: most heard", out)


class Figures(unittest.TestCase):
    HEARD = "The library lends drills and ladders to anyone with a card, free of charge."

    def test_matching_chance_is_exact_with_ties(self):
        # (options, key, chance for the most-words student, chance for the fewest-words one)
        cases = [
            (["Drills and ladders.", "Free books.", "Old books.", "New shelves."], 1,
             Fraction(1), Fraction(0)),
            (["Drills.", "Ladders.", "Old books.", "New shelves."], 2, Fraction(1, 2), Fraction(0)),
            (["Drills.", "Ladders.", "Old books.", "New shelves."], 3, Fraction(0), Fraction(1, 2)),
            (["Tools.", "Books.", "Shelves.", "Desks."], 4, Fraction(1, 4), Fraction(1, 4)),
            # "lends" is heard as "lend" once stemmed, and only then
            (["It lent.", "It lend.", "Lending.", "Lenders."], 3, Fraction(1, 2), Fraction(0)),
        ]
        for opts, key, most, fewest in cases:
            with self.subTest(opts=opts, key=key):
                self.assertEqual(current_papers.matching_chance(self.HEARD, opts, key, True), most)
                self.assertEqual(
                    current_papers.matching_chance(self.HEARD, opts, key, True, min), fewest)

    def test_word_forms_and_stems_differ(self):
        opts = ["Lending tools.", "Old books.", "New shelves.", "Quiet rooms."]
        self.assertEqual(current_papers.matching_chance(self.HEARD, opts, 1, False), Fraction(1, 4))
        self.assertEqual(current_papers.matching_chance(self.HEARD, opts, 1, True), Fraction(1))

    def test_student_avoiding_both_ends(self):
        cases = [
            (["a", "bbb", "cc", "dddd"], 3, Fraction(1, 2)),   # two in the middle
            (["a", "bbb", "cc", "dddd"], 4, Fraction(0)),      # the key is the longest
            (["aa", "bb", "cc", "dd"], 2, Fraction(1, 4)),     # all alike: nothing to avoid
            (["a", "bb", "bb", "ccc"], 2, Fraction(1, 2)),
        ]
        for opts, key, chance in cases:
            with self.subTest(opts=opts, key=key):
                self.assertEqual(current_papers.middle_chance(opts, key), chance)


if __name__ == "__main__":
    unittest.main()
