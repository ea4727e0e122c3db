#!/usr/bin/env python3
"""Loads and checks the papers in today's exam format (content/current/FORMAT.md).

Usage: current_papers.py [--check] [--why] DIR_OR_FILES...
Prints one line per error ('03.toml: passage[2].questions[1].type: "fact" is not one of: ...'),
the bank's fairness figures per section, each paper's keys and a summary line. With --check the
exit status is 1 when any error was found or a figure breaks its rule; without it the figures are
only reported. --why lists the questions where picking the option with the most, or the fewest,
heard words can find the key.

Other tools read a paper with load_paper(), which gives the errors beside the parsed paper, and name
its recordings with audio_name().
"""

import re
import sys
import tomllib
from fractions import Fraction
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import papers  # noqa: E402

# (table, section letter, questions per recording, words per recording)
SECTIONS = (
    ("news", "A", (2, 2, 3), (150, 230)),
    ("conversation", "B", (4, 4), (250, 350)),
    ("passage", "C", (3, 3, 4), (220, 300)),
)
QUESTION_TYPES = ("main idea", "detail", "inference", "attitude", "purpose", "reason", "number",
                  "place", "opinion")
NAME = "新题型模拟卷 %02d"
# A student who picks the option sharing the most content words with what was heard must not beat
# this share of a section's questions over the bank (chance is a quarter); nor one who has learnt
# that keys are paraphrased and picks the option sharing the fewest, nor one who never picks the
# longest or the shortest option.
MOST_MATCHING = Fraction(35, 100)
# Nor may the longest option, or the shortest, be the key more often than this, per section over
# the bank and within one paper.
MOST_BY_LENGTH = Fraction(40, 100)
# Within a paper each letter is the key this many times at least and at most (25 questions).
KEY_LETTER_RANGE = (4, 8)
MOST_PER_SITUATION = 2

# Function words, and the words every question and option of a listening test shares: none of
# them tells a student which option was heard.
STOP_WORDS = set("""
a about above after again against all almost also am an and any are aren't as at be because been
before being below between both but by can can't cannot could couldn't did didn't do does doesn't
doing don't down during each either else enough even ever every few for from further get gets got
had hadn't has hasn't have haven't having he he'd he'll he's her here here's hers herself him
himself his how how's however i i'd i'll i'm i've if in into is isn't it it's its itself just let's
like may me might more most much must mustn't my myself neither no nor not now of off on once only
or other others ought our ours ourselves out over own quite rather really same shall shan't she
she'd she'll she's should shouldn't so some such than that that's the their theirs them themselves
then there there's these they they'd they'll they're they've this those though through to too
under until up upon us very was wasn't we we'd we'll we're we've were weren't what what's when
when's where where's whether which while who who's whom whose why why's will with won't would
wouldn't yet you you'd you'll you're you've your yours yourself yourselves
one ones thing things something anything nothing someone anyone everyone people person man woman
men women speaker speakers said says say tell told well oh yes yeah okay ok um
""".split())

WORD = re.compile(r"[a-z0-9]+(?:'[a-z]+)?")


def stem(word):
    """A light stem, so that "prices" matches "price", "booked" "book" and "mornings" "morning"."""
    if word.endswith("'s"):
        word = word[:-2]
    if word.endswith(("ies", "ied")) and len(word) > 4:
        return word[:-3] + "y"
    elif word.endswith("s") and not word.endswith(("ss", "us", "is")) and len(word) > 3:
        word = word[:-1]
    for suffix in ("ing", "ed"):
        if word.endswith(suffix) and len(word) - len(suffix) >= 3:
            word = word[: -len(suffix)]
            if word[-1] == word[-2] and word[-1] not in "lsz":
                word = word[:-1]
            break
    if word.endswith("e") and len(word) > 3:
        word = word[:-1]
    return word


def content_words(text, stemmed):
    words = [w for w in WORD.findall(text.lower().replace("\u2019", "'")) if w not in STOP_WORDS]
    return {stem(w) for w in words} if stemmed else set(words)


def audio_name(paper_id, section, n):
    """"x01A1" for paper 1's first news report: apart from "%da%d", "%dB%d" and "%dC"."""
    return "x%02d%s%d" % (paper_id, section, n)


def spoken_lines(table, rec):
    """What the student hears of one recording, speaker tags taken off."""
    if table == "news":
        return list(rec.get("report") or [])
    if table == "passage":
        return list(rec.get("text") or [])
    lines = []
    for line in rec.get("dialogue") or []:
        turn = papers.split_turn(line) if isinstance(line, str) else None
        lines.append(turn[1] if turn else str(line))
    return lines


class Paper:
    def __init__(self, filename, errors):
        self.filename = filename
        self.errors = errors
        # (section, field, recording text, question text, options, key) of every well-formed question
        self.questions = []
        self.situations = []
        self.titles = []
        self.doc = None

    def error(self, field, message):
        self.errors.append("%s: %s: %s" % (self.filename, field, message))

    def keys(self, table, field, required, optional=()):
        if not isinstance(table, dict):
            self.error(field, "must be a table")
            return False
        prefix = field + "." if field else ""
        for key in required:
            if key not in table:
                self.error(prefix + key, "is missing")
        for key in table:
            if key not in required and key not in optional:
                self.error(prefix + key, "is not a known key")
        return True

    def text(self, value, field, one_line=True):
        if value is None:
            return False
        if not isinstance(value, str):
            self.error(field, "must be a string")
            return False
        if not value.strip():
            self.error(field, "is empty")
            return False
        if one_line and ("\n" in value or "\r" in value):
            self.error(field, "must not contain line breaks")
        if "\\n" in value:
            self.error(field, "contains a backslash followed by n")
        return True

    def lines(self, value, field):
        """A non-empty array of one-line strings; False otherwise."""
        if not isinstance(value, list) or not value:
            self.error(field, "must be a non-empty array of strings")
            return False
        ok = True
        for i, line in enumerate(value, 1):
            ok = self.text(line, "%s[%d]" % (field, i)) and ok
        return ok

    def one_sentence_each(self, value, field):
        """Each string is spoken as one cue, so it must hold exactly one sentence."""
        for i, line in enumerate(value, 1):
            found = papers.sentences(line)
            if len(found) != 1:
                self.error("%s[%d]" % (field, i), "holds %d sentences, expected one a string"
                           % len(found))


def check_question(p, section, q, field, spoken):
    if not p.keys(q, field, ("question", "options", "answer", "type", "analysis")):
        return
    ok = p.text(q.get("question"), field + ".question")
    opts = q.get("options")
    if not isinstance(opts, list) or len(opts) != 4:
        p.error(field + ".options", "must be an array of four strings")
        ok = False
    else:
        for i, o in enumerate(opts, 1):
            ok = p.text(o, "%s.options[%d]" % (field, i)) and ok
        if ok and len({" ".join(o.lower().split()) for o in opts}) != 4:
            p.error(field + ".options", "two options have the same text")
    key = q.get("answer")
    if not isinstance(key, int) or isinstance(key, bool) or not 1 <= key <= 4:
        p.error(field + ".answer", "must be an integer 1..4")
        ok = False
    kind = q.get("type")
    if kind is not None and kind not in QUESTION_TYPES:
        p.error(field + ".type", '"%s" is not one of: %s' % (kind, ", ".join(QUESTION_TYPES)))
    analysis = q.get("analysis")
    if p.text(analysis, field + ".analysis"):
        if not re.search(r"[\u4e00-\u9fff]", analysis):
            p.error(field + ".analysis", "must be written in Chinese")
        stated = re.findall(r"故选([A-D])", analysis)
        if ok and stated != ["ABCD"[key - 1]]:
            p.error(field + ".analysis", 'must state the key once as "故选%s" (found: %s)'
                    % ("ABCD"[key - 1], " ".join(stated) or "none"))
    if ok:
        p.questions.append((section, field, spoken, q["question"], opts, key))


def check_recording(p, table, section, rec, field, wanted_questions, word_range):
    if table == "news":
        fields = ("title", "report", "questions")
    elif table == "conversation":
        fields = ("situation", "dialogue", "questions")
    else:
        fields = ("title", "voice", "text", "questions")
    if not p.keys(rec, field, fields):
        return
    body = {"news": "report", "conversation": "dialogue", "passage": "text"}[table]
    if "title" in rec and p.text(rec["title"], field + ".title"):
        p.titles.append((field, " ".join(rec["title"].lower().split())))
    if "situation" in rec and p.text(rec["situation"], field + ".situation"):
        p.situations.append((field, " ".join(rec["situation"].lower().split())))
    if "voice" in rec and rec["voice"] not in papers.SPEAKERS:
        p.error(field + ".voice", 'must be "M" or "W"')
    if not p.lines(rec.get(body), "%s.%s" % (field, body)):
        return
    if table == "conversation":
        speakers = set()
        for i, line in enumerate(rec[body], 1):
            turn = papers.split_turn(line)
            if turn is None or not turn[1]:
                p.error("%s.%s[%d]" % (field, body, i), 'must be "M: words" or "W: words"')
            else:
                speakers.add(turn[0])
        if speakers and speakers != {"M", "W"}:
            p.error(field + "." + body, "must have both a man (M:) and a woman (W:) speaking")
    else:
        p.one_sentence_each(rec[body], "%s.%s" % (field, body))
    spoken = " ".join(spoken_lines(table, rec))
    words = len(spoken.split())
    if not word_range[0] <= words <= word_range[1]:
        p.error(field + "." + body, "has %d words, expected %d..%d" % (words, *word_range))
    questions = rec.get("questions")
    if not isinstance(questions, list) or len(questions) != wanted_questions:
        p.error(field + ".questions", "must hold %d questions" % wanted_questions)
        return
    for i, q in enumerate(questions, 1):
        check_question(p, section, q, "%s.questions[%d]" % (field, i), spoken)


def check_paper(path, errors):
    p = Paper(path.name, errors)
    try:
        with open(path, "rb") as f:
            doc = tomllib.load(f)
    except OSError as e:
        p.error("file", "cannot be read: %s" % e.strerror)
        return None
    except (tomllib.TOMLDecodeError, UnicodeDecodeError) as e:
        p.error("file", "is not valid TOML: %s" % e)
        return None
    p.doc = doc
    p.keys(doc, "", ("id", "name", "news", "conversation", "passage"))
    pid = doc.get("id")
    if not isinstance(pid, int) or isinstance(pid, bool) or pid < 1:
        p.error("id", "must be a positive integer")
    else:
        if path.stem != "%02d" % pid:
            p.error("id", "%d does not match the file name" % pid)
        if doc.get("name") != NAME % pid:
            p.error("name", 'must be "%s"' % (NAME % pid))
    try:
        for table, section, counts, word_range in SECTIONS:
            recs = doc.get(table)
            if not isinstance(recs, list) or len(recs) != len(counts):
                p.error(table, "must hold %d recordings" % len(counts))
                continue
            for n, (rec, wanted) in enumerate(zip(recs, counts), 1):
                check_recording(p, table, section, rec, "%s[%d]" % (table, n), wanted, word_range)
    except (AttributeError, TypeError) as e:
        p.error("file", "has a value of the wrong type (%s)" % e)
    if len(p.questions) == 25:
        check_paper_keys(p)
    return p


def check_paper_keys(p):
    letters = [key for *_, key in p.questions]
    for n, letter in enumerate("ABCD", 1):
        count = letters.count(n)
        if not KEY_LETTER_RANGE[0] <= count <= KEY_LETTER_RANGE[1]:
            p.error("keys", "%s is the key %d times, expected %d..%d"
                    % (letter, count, *KEY_LETTER_RANGE))
    for kind, pick in (("longest", max), ("shortest", min)):
        hits = sum(1 for *_, opts, key in p.questions if by_length(opts, key, pick))
        if hits > MOST_BY_LENGTH * len(p.questions):
            p.error("keys", "the key is the %s option in %d of %d questions"
                    % (kind, hits, len(p.questions)))


def by_length(opts, key, pick):
    """Ties count: a key as long as the longest option is the longest."""
    return len(opts[key - 1].strip()) == pick(len(o.strip()) for o in opts)


def middle_chance(opts, key):
    """The chance for a student who never picks the longest or the shortest option (at random
    among the rest, or among all when nothing is left): keys kept clear of both ends would
    reward this."""
    lengths = [len(o.strip()) for o in opts]
    middle = [i for i, n in enumerate(lengths, 1) if min(lengths) < n < max(lengths)]
    middle = middle or [1, 2, 3, 4]
    return Fraction(1, len(middle)) if key in middle else Fraction(0)


def matching_chance(heard, opts, key, stemmed, pick=max):
    """The chance that picking the option with the most content words heard (ties at random)
    finds the key; with PICK min, the option with the fewest."""
    heard = content_words(heard, stemmed)
    scores = [len(content_words(o, stemmed) & heard) for o in opts]
    best = [i for i, s in enumerate(scores, 1) if s == pick(scores)]
    return Fraction(1, len(best)) if key in best else Fraction(0)


def heard_share(heard, option, stemmed=True):
    words = content_words(option, stemmed)
    return len(words & content_words(heard, stemmed)) / len(words) if words else 0.0


# The matching student is measured four ways: word forms as heard or lightly stemmed, against the
# recording alone or the recording with the narrator's question; each must keep to the rule.
VARIANTS = (("stems, recording", True, False), ("stems, with question", True, True),
            ("forms, recording", False, False), ("forms, with question", False, True))


def figures(checked):
    """{section: {name: value}} over the bank, and the rule breaks found in them."""
    out, breaks = {}, []
    for _, section, _, _ in SECTIONS:
        qs = [q for p in checked for q in p.questions if q[0] == section]
        if not qs:
            continue
        f = {"questions": len(qs)}
        for kind, pick in (("most", max), ("fewest", min)):
            for name, stemmed, with_question in VARIANTS:
                total = sum(matching_chance(spoken + (" " + question if with_question else ""),
                                            opts, key, stemmed, pick)
                            for _, _, spoken, question, opts, key in qs)
                f["%s heard (%s)" % (kind, name)] = total / len(qs)
        for kind, pick in (("longest", max), ("shortest", min)):
            f["key %s" % kind] = Fraction(sum(1 for *_, o, k in qs if by_length(o, k, pick)),
                                          len(qs))
        f["avoiding both ends"] = sum(middle_chance(o, k) for *_, o, k in qs) / len(qs)
        keys = [heard_share(s, o[k - 1]) for _, _, s, _, o, k in qs]
        others = [heard_share(s, x) for _, _, s, _, o, k in qs for i, x in enumerate(o, 1)
                  if i != k]
        f["heard share of key"] = sum(keys) / len(keys)
        f["heard share of distractors"] = sum(others) / len(others)
        for name, value in f.items():
            if name.startswith(("most", "fewest", "avoiding")) and value > MOST_MATCHING:
                breaks.append("bank: section %s: %s is %.1f %%, at most %.0f %%"
                              % (section, name, 100 * value, 100 * MOST_MATCHING))
            if name.startswith("key ") and value > MOST_BY_LENGTH:
                breaks.append("bank: section %s: the %s is %.1f %%, at most %.0f %%"
                              % (section, name, 100 * value, 100 * MOST_BY_LENGTH))
        out[section] = f
    return out, breaks


def check_bank(checked, errors):
    for attr, what in (("situations", "situation"), ("titles", "title")):
        where = {}
        for p in checked:
            for field, value in getattr(p, attr):
                where.setdefault(value, []).append("%s %s" % (Path(p.filename).stem, field))
        most = MOST_PER_SITUATION if attr == "situations" else 1
        for value, places in sorted(where.items()):
            if len(places) > most:
                errors.append('bank: %s "%s" is used %d times (%s), at most %d'
                              % (what, value, len(places), ", ".join(places), most))


def explain(checked):
    """The questions where either matching student has a chance at the key, with each option's
    count of heard content words (stems, against the recording)."""
    for p in checked:
        for section, field, spoken, question, opts, key in p.questions:
            heard = content_words(spoken, True)
            scores = [len(content_words(o, True) & heard) for o in opts]
            tags = [kind for kind, pick in (("most", max), ("fewest", min))
                    if scores[key - 1] == pick(scores)]
            if tags:
                print("  %s %s: key %s, %s, scores %s"
                      % (p.filename, field, "ABCD"[key - 1], " and ".join(tags), scores))


def report(checked, out):
    print("bank: %d paper(s), %d questions" % (len(checked),
                                              sum(len(p.questions) for p in checked)))
    for section, f in out.items():
        print("section %s (%d questions):" % (section, f["questions"]))
        for name, value in f.items():
            if name != "questions":
                print("  %-34s %5.1f %%" % (name, 100 * float(value)))
    letters = ["".join("ABCD"[key - 1] for *_, key in p.questions) for p in checked]
    for p, keys in zip(checked, letters):
        print("  %s keys %s (A %d, B %d, C %d, D %d)" % (p.filename, keys, *(keys.count(x)
                                                                       for x in "ABCD")))


def load_paper(path):
    """(paper, error lines) for one file; the paper is None when the file cannot be read."""
    errors = []
    p = check_paper(Path(path), errors)
    return (p.doc if p else None), errors


def load_bank(args, errors):
    files = papers.paper_files(args)
    checked = [p for p in (check_paper(f, errors) for f in files) if p is not None]
    check_bank(checked, errors)
    return checked


def main(argv):
    strict = "--check" in argv
    why = "--why" in argv
    argv = [a for a in argv if a not in ("--check", "--why")]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    errors = []
    checked = load_bank(argv, errors)
    out, breaks = figures(checked)
    for e in errors + breaks:
        print(e)
    report(checked, out)
    if why:
        explain(checked)
    if errors or breaks:
        print("current_papers: %d error(s) in %d paper(s)" % (len(errors) + len(breaks),
                                                             len(checked)))
        return 1 if strict else 0
    print("current_papers: %d paper(s), no errors" % len(checked))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
