#!/usr/bin/env python3
"""Checks paper files against content/FORMAT.md and the content guide's hard rules.

Usage: check_content.py [--all] DIR_OR_FILES...
Prints one line per error ("201406.toml: a[3].answer: 5 is not in 1..4") and a summary line;
exits 1 when any error was found. With --all, every paper of the catalogue must be present.
"""

import re
import sys
import tomllib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import current_papers  # noqa: E402
import papers  # noqa: E402
import build_current_db  # noqa: E402, I100

GAP = "_____"
# A student who always picks the longest (or the shortest) option must do no better than this,
# out of the ten choice questions of a paper.
MOST_KEYS_BY_LENGTH = 4
# The same situation (a job interview, a lecture on waste) at most this often in the bank.
MOST_PER_SITUATION = 2
# The Section C edit box takes no more characters than this.
MOST_ANSWER_CHARS = 50
# A student who picks the option sharing the most content words with what was heard (ties at
# random), or the fewest, must find the key for no more than this share of a section's questions
# over the bank, however the words are matched (current_papers.VARIANTS); guessing gives 25 %. The
# rule holds from this many questions on (a whole bank, not one paper).
MOST_SHARE_BY_WORDS = current_papers.MOST_MATCHING
FEWEST_FOR_SHARE = 20


class Paper:
    """Collects the errors of one file; field paths follow the TOML ("b[2].questions[1].answer")."""

    def __init__(self, filename, errors):
        self.filename = filename
        self.errors = errors
        self.choices = []          # (field, options, answer) of every well-formed choice question
        self.situations = []       # (field, declared situation)
        self.heard = {"A": [], "B": []}  # (field, options, answer, what was heard) per section

    def error(self, field, message):
        self.errors.append("%s: %s: %s" % (self.filename, field, message))

    def keys(self, table, field, required, optional=()):
        """False when TABLE is not a table; reports missing and unknown keys."""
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

    def text(self, value, field, one_line=False):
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
            # The database stores line breaks as backslash + n, so a literal one would be
            # turned into a break by the app (or shown raw in a Section A analysis).
            self.error(field, "contains a backslash followed by n")
        return True

    def array(self, value, field, low, high):
        """False when VALUE is not an array; reports a length outside LOW..HIGH."""
        if value is None:
            return False
        if not isinstance(value, list):
            self.error(field, "must be an array")
            return False
        if not low <= len(value) <= high:
            wanted = str(low) if low == high else "%d..%d" % (low, high)
            self.error(field, "has %d entries, expected %s" % (len(value), wanted))
        return True

    def options(self, item, field):
        opts = item.get("options")
        if self.array(opts, field + ".options", 4, 4):
            for i, o in enumerate(opts, 1):
                self.text(o, "%s.options[%d]" % (field, i), one_line=True)
            texts = [o for o in opts if isinstance(o, str)]
            if len(set(texts)) != len(texts):
                self.error(field + ".options", "two options have the same text")

    def answer(self, item, field):
        value = item.get("answer")
        if value is None:
            return
        if not isinstance(value, int) or isinstance(value, bool):
            self.error(field + ".answer", "must be an integer")
        elif not 1 <= value <= 4:
            self.error(field + ".answer", "%d is not in 1..4" % value)
        else:
            opts = item.get("options")
            if isinstance(opts, list) and len(opts) == 4 and all(isinstance(o, str) for o in opts):
                self.choices.append((field, opts, value))

    def note_heard(self, section, field, item, dialogue):
        """Keeps a well-formed question with the dialogue it follows, for the word-sharing rule."""
        if (self.choices and self.choices[-1][0] == field and isinstance(dialogue, list)
                and all(isinstance(line, str) for line in dialogue)):
            _, options, answer = self.choices[-1]
            question = item.get("question") if isinstance(item.get("question"), str) else ""
            self.heard[section].append((field, options, answer, " ".join(dialogue), question))

    def situation(self, item, field):
        value = item.get("situation")
        if self.text(value, field + ".situation", one_line=True):
            self.situations.append((field, " ".join(value.lower().split())))

    def dialogue(self, item, field, low, high, alternate):
        lines = item.get("dialogue")
        if not self.array(lines, field + ".dialogue", low, high):
            return
        previous = None
        for i, line in enumerate(lines, 1):
            where = "%s.dialogue[%d]" % (field, i)
            if not self.text(line, where, one_line=True):
                continue
            turn = papers.split_turn(line)
            if turn is None:
                self.error(where, 'must start with "M:" or "W:"')
                continue
            if not turn[1]:
                self.error(where, "has a speaker tag but no words")
            if alternate and turn[0] == previous:
                self.error(where, "the same speaker talks twice in a row")
            previous = turn[0]


def check_header(p, doc, filename):
    pid = doc.get("id")
    if pid is not None:
        if not isinstance(pid, int) or isinstance(pid, bool):
            p.error("id", "must be an integer")
            pid = None
        elif papers.paper_name(pid) is None:
            p.error("id", "%d is not year * 100 + month" % pid)
        elif Path(filename).stem != str(pid):
            p.error("id", "%d does not match the file name" % pid)
    name = doc.get("name")
    if p.text(name, "name") and pid is not None and papers.paper_name(pid):
        expected = papers.paper_name(pid)
        if name != expected:
            p.error("name", '"%s" does not match the id, expected "%s"' % (name, expected))
    return pid


def check_a(p, items):
    if not p.array(items, "a", 5, 5):
        return
    for n, item in enumerate(items, 1):
        f = "a[%d]" % n
        if not p.keys(item, f, ("dialogue", "question", "options", "answer", "analysis")):
            continue
        p.dialogue(item, f, 2, 3, alternate=True)
        p.text(item.get("question"), f + ".question", one_line=True)
        p.options(item, f)
        p.answer(item, f)
        p.note_heard("A", f, item, item.get("dialogue"))
        if p.text(item.get("analysis"), f + ".analysis", one_line=True):
            states_key(p, item["analysis"], item.get("answer"), f + ".analysis")


def check_b(p, convs):
    if not p.array(convs, "b", 2, 2):
        return
    most = 0
    for n, conv in enumerate(convs, 1):
        f = "b[%d]" % n
        if not p.keys(conv, f, ("dialogue", "questions", "analysis"), ("situation",)):
            continue
        p.situation(conv, f)
        p.dialogue(conv, f, 8, 14, alternate=False)
        p.text(conv.get("analysis"), f + ".analysis")
        questions = conv.get("questions")
        if not p.array(questions, f + ".questions", 2, 3):
            continue
        most = max(most, len(questions))
        for i, q in enumerate(questions, 1):
            qf = "%s.questions[%d]" % (f, i)
            if not p.keys(q, qf, ("question", "options", "answer")):
                continue
            p.text(q.get("question"), qf + ".question", one_line=True)
            p.options(q, qf)
            p.answer(q, qf)
            p.note_heard("B", qf, q, conv.get("dialogue"))
        if isinstance(conv.get("analysis"), str):
            parts = numbered_parts(conv["analysis"], "题")
            for i, q in enumerate(questions, 1):
                if isinstance(q, dict):
                    states_key(p, parts.pop(i, ""), q.get("answer"), "%s.analysis: 第%d题" % (f, i))
            for i in sorted(parts):
                p.error(f + ".analysis", "第%d题 has no question" % i)
    if 0 < most < 3:
        p.error("b", "no conversation has three questions")


def check_c(p, c):
    if not p.keys(c, "c", ("passage", "analysis", "blanks"), ("situation",)):
        return
    p.situation(c, "c")
    p.text(c.get("analysis"), "c.analysis")
    passage = c.get("passage")
    flat = None
    if p.text(passage, "c.passage"):
        words = len(passage.split())
        if not 150 <= words <= 250:
            p.error("c.passage", "has %d words, expected 150..250" % words)
        flat = " ".join(passage.split())
    blanks = c.get("blanks")
    if not p.array(blanks, "c.blanks", 5, 5):
        return
    last = -1
    for n, blank in enumerate(blanks, 1):
        f = "c.blanks[%d]" % n
        if not p.keys(blank, f, ("text", "answer", "alt")):
            continue
        text, answer = blank.get("text"), blank.get("answer")
        text_ok = p.text(text, f + ".text", one_line=True)
        if text_ok:
            gaps = re.findall(r"_+", text)
            if gaps != [GAP]:
                p.error(f + ".text", 'must contain the gap "%s" exactly once' % GAP)
                text_ok = False
        answer_ok = p.text(answer, f + ".answer", one_line=True)
        typed(p, answer, f + ".answer")
        if answer_ok and not 1 <= len(answer.split()) <= 3:
            p.error(f + ".answer", '"%s" has %d words, expected 1..3' % (answer, len(answer.split())))
        if answer_ok and flat is not None and not re.search(
                r"(?<!\w)%s(?!\w)" % re.escape(" ".join(answer.split())), flat):
            p.error(f + ".answer", '"%s" does not occur in the passage' % answer)
        alt = blank.get("alt")
        if p.text(alt, f + ".alt", one_line=True):
            typed(p, alt, f + ".alt")
            if alt == answer:
                p.error(f + ".alt", 'repeats the answer; write "#" when there is no alternative')
        if text_ok and answer_ok and flat is not None:
            filled = " ".join(text.replace(GAP, answer).split())
            at = flat.find(filled)
            if at < 0:
                p.error(f + ".text", "with the answer filled in, does not occur in the passage")
            elif at < last:
                p.error(f, "is out of passage order")
            else:
                last = at
    blank_answers_hidden(p, blanks)
    blanks_need_the_recording(p, c)
    if isinstance(c.get("analysis"), str):
        parts = numbered_parts(c["analysis"], "空")
        for n, blank in enumerate(blanks, 1):
            answer = blank.get("answer") if isinstance(blank, dict) else None
            if isinstance(answer, str) and answer not in parts.get(n, ""):
                p.error("c.analysis", '第%d空 does not name the answer "%s"' % (n, answer))


def matching_picks():
    """(name, chance(heard, question, options, key)) of every word-matching student: the option
    with the most, or the fewest, content words heard, matched as current_papers matches them."""
    picks = []
    for kind, pick in (("most", max), ("fewest", min)):
        for name, stemmed, with_question in current_papers.VARIANTS:
            def chance(heard, question, options, key, stemmed=stemmed, with_question=with_question,
                       pick=pick):
                heard = heard + (" " + question if with_question else "")
                return current_papers.matching_chance(heard, options, key, stemmed, pick)
            picks.append(("the option with the %s words heard (%s)" % (kind, name), chance))
    return picks


def shares_by_words(checked):
    """{section: [(pick's name, keys it finds, questions)]} over the CHECKED papers."""
    shares = {}
    for section in ("A", "B"):
        questions = [q for p in checked for q in p.heard[section]]
        shares[section] = [(name, sum(chance(h, q, o, a) for _, o, a, h, q in questions),
                            len(questions)) for name, chance in matching_picks()]
    return shares


def check_shares(checked, errors):
    """The keys must not be found by matching words: per section over the papers checked, with
    the questions whose key the pick finds for certain named."""
    picks = dict(matching_picks())
    for section, figures in shares_by_words(checked).items():
        for name, found, count in figures:
            if count < FEWEST_FOR_SHARE or found <= MOST_SHARE_BY_WORDS * count:
                continue
            certain = ["%s %s" % (Path(p.filename).stem, f) for p in checked
                       for f, o, a, h, q in p.heard[section] if picks[name](h, q, o, a) == 1]
            errors.append("bank: %s: %s is the key in %.1f of %d questions (%.0f %%), at most "
                          "%.0f %% allowed; keys found for certain: %s"
                          % (section.lower(), name, found, count, 100 * found / count,
                             100 * MOST_SHARE_BY_WORDS, ", ".join(certain[:12])))


def blanks_need_the_recording(p, c):
    """A blank whose answer is the passage's most frequent content word (or phrase of its
    length) outside the blank's own sentence can be filled from the page alone."""
    passage, blanks = c.get("passage"), c.get("blanks")
    if not isinstance(passage, str) or not isinstance(blanks, list):
        return
    flat = [s for para in papers.passage_paragraphs(passage) for s in papers.sentences(para)]
    for n, blank in enumerate(blanks, 1):
        if not isinstance(blank, dict) or not isinstance(blank.get("text"), str) \
                or not isinstance(blank.get("answer"), str):
            continue
        filled = " ".join(blank["text"].replace(GAP, blank["answer"]).split())
        answer = papers.words(blank["answer"])
        if not answer or all(w in current_papers.STOP_WORDS for w in answer):
            continue
        counts = {}
        for sentence in flat:
            if sentence in filled or filled in sentence:
                continue
            said = papers.words(sentence)
            for k in range(len(said) - len(answer) + 1):
                gram = tuple(said[k:k + len(answer)])
                if not all(w in current_papers.STOP_WORDS for w in gram):
                    counts[gram] = counts.get(gram, 0) + 1
        mine = counts.get(tuple(answer), 0)
        if mine >= 2 and mine == max(counts.values()) and \
                sum(1 for v in counts.values() if v == mine) == 1:
            p.error("c.blanks[%d].answer" % n, '"%s" is the most frequent word of the rest of the '
                    "passage (%d times), so it can be written without listening"
                    % (blank["answer"], mine))


KEY_STATED = re.compile(r"故选([A-D])")


def numbered_parts(analysis, unit):
    """{n: text} for the parts of an analysis headed "第n题" (UNIT 题) or "第n空" (UNIT 空)."""
    pieces = re.split(r"第(\d+)%s" % unit, analysis)
    return {int(pieces[k]): pieces[k + 1] for k in range(1, len(pieces), 2)}


def states_key(p, analysis, key, field):
    """An analysis names its key exactly once, as "故选X", and names the right one: an edited key
    or a reordered option list must not leave the explanation arguing for another letter."""
    if not isinstance(key, int) or isinstance(key, bool) or not 1 <= key <= 4:
        return      # reported with the answer
    letter = "ABCD"[key - 1]
    stated = KEY_STATED.findall(analysis)
    if stated == [letter]:
        return
    if not stated:
        p.error(field, 'does not state the key as "故选%s"' % letter)
    elif len(stated) > 1:
        p.error(field, "states a key %d times (%s)" % (len(stated), " ".join(stated)))
    else:
        p.error(field, "states 故选%s, but the key is %s" % (stated[0], letter))


def typed(p, value, field):
    """An accepted text must fit the edit box, or nobody could ever be marked right."""
    if isinstance(value, str) and len(value) > MOST_ANSWER_CHARS:
        p.error(field, "has %d characters; the answer box takes at most %d"
                % (len(value), MOST_ANSWER_CHARS))


def blank_answers_hidden(p, blanks):
    """No blank gives away another: an answer (or its alternative) printed in the shown text of
    a different blank can be copied instead of heard. Case is ignored, since a sentence may
    start with the word."""
    for n, blank in enumerate(blanks, 1):
        if not isinstance(blank, dict):
            continue
        accepted = [blank.get("answer"), blank.get("alt")]
        accepted = [" ".join(a.split()) for a in accepted if isinstance(a, str) and a != "#"]
        for m, other in enumerate(blanks, 1):
            text = other.get("text") if isinstance(other, dict) else None
            if m == n or not isinstance(text, str):
                continue
            shown = " ".join(text.split())
            for a in accepted:
                if a and re.search(r"(?<!\w)%s(?!\w)" % re.escape(a), shown, re.I):
                    p.error("c.blanks[%d].text" % m,
                            'shows "%s", the answer of blank %d' % (a, n))


def check_key_lengths(p):
    """Test-wise students pick the longest option, or the shortest; the keys must reward
    neither. Ties count: a key as long as the longest option is the longest."""
    if len(p.choices) < 10:
        return      # a paper short of questions has its own errors already
    for kind, pick in (("longest", max), ("shortest", min)):
        hits = [f for f, opts, key in p.choices
                if len(opts[key - 1].strip()) == pick(len(o.strip()) for o in opts)]
        if len(hits) * 10 > MOST_KEYS_BY_LENGTH * len(p.choices):
            p.error("keys", "the key is the %s option in %d of %d questions (%s), at most %d in 10"
                    % (kind, len(hits), len(p.choices), " ".join(hits), MOST_KEYS_BY_LENGTH))


def spoken_texts(doc):
    """Everything that will be spoken, to find `say` entries that match nothing."""
    for item in doc.get("a") or []:
        yield from item.get("dialogue") or []
        yield item.get("question") or ""
    for conv in doc.get("b") or []:
        yield from conv.get("dialogue") or []
        for q in conv.get("questions") or []:
            yield q.get("question") or ""
    yield (doc.get("c") or {}).get("passage") or ""


def check_say(p, doc):
    say = doc.get("say")
    if say is None:
        return
    if not isinstance(say, dict):
        p.error("say", "must be a table")
        return
    texts = [t for t in spoken_texts(doc) if isinstance(t, str)]
    for word, spoken in say.items():
        if p.text(spoken, "say." + word, one_line=True):
            if not any(papers.respell(t, {word: "\0"}) != t for t in texts):
                p.error("say." + word, "the word does not occur in the paper")


def check_paper(path, errors):
    """(paper id or None, the file's Paper or None when it could not be read)."""
    p = Paper(path.name, errors)
    try:
        doc = papers.load(path)
    except OSError as e:
        p.error("file", "cannot be read: %s" % e.strerror)
        return None, None
    except (tomllib.TOMLDecodeError, UnicodeDecodeError) as e:
        p.error("file", "is not valid TOML: %s" % e)
        return None, None
    p.keys(doc, "", ("id", "name", "a", "b", "c"), ("say",))
    pid = check_header(p, doc, path.name)
    try:
        check_a(p, doc.get("a"))
        check_b(p, doc.get("b"))
        if "c" in doc:
            check_c(p, doc["c"])
        check_say(p, doc)
        check_key_lengths(p)
    except (AttributeError, TypeError) as e:
        p.error("file", "has a value of the wrong type (%s)" % e)
    return pid, p


def check_situations(checked, complete, errors):
    """Across the papers checked: no situation more than MOST_PER_SITUATION times. A complete
    bank must declare the situation of every conversation and passage."""
    where = {}
    for p in checked:
        for field, situation in p.situations:
            where.setdefault(situation, []).append("%s %s" % (Path(p.filename).stem, field))
    for situation, places in sorted(where.items()):
        if len(places) > MOST_PER_SITUATION:
            errors.append('bank: situation: "%s" is used %d times (%s), at most %d allowed'
                          % (situation, len(places), ", ".join(places), MOST_PER_SITUATION))
    if complete:
        for p in checked:
            declared = {field for field, _ in p.situations}
            for field in ("b[1]", "b[2]", "c"):
                if field not in declared:
                    p.error(field + ".situation",
                            "is missing; the whole bank declares every situation")


def check(args, complete=False, figures=None):
    """(number of papers, list of error lines). COMPLETE asks for every catalogue paper; FIGURES,
    a dict, receives the word-sharing pick's {section: (keys found, questions)}."""
    errors = []
    # Papers in today's format (a directory named `current`) keep their own rules.
    args, current = build_current_db.split_sources(args)
    errors += build_current_db.errors(current) if current else []
    files = papers.paper_files(args)
    seen = {}
    checked = []
    for path in files:
        pid, p = check_paper(path, errors)
        if p is not None:
            checked.append(p)
        if pid is None:
            continue
        if pid in seen:
            errors.append("%s: id: %d is also the id of %s" % (path.name, pid, seen[pid]))
        else:
            seen[pid] = path.name
    check_situations(checked, complete, errors)
    check_shares(checked, errors)
    if figures is not None:
        figures.update(shares_by_words(checked))
    if complete:
        for pid in papers.PAPER_IDS:
            if pid not in seen:
                errors.append("%d.toml: file: the catalogue paper %d is missing" % (pid, pid))
    return len(files), errors


def require_valid(sources, tool):
    """Stops TOOL with the checker's errors unless every paper in SOURCES is valid."""
    _, errors = check(sources)
    if errors:
        for e in errors:
            print(e, file=sys.stderr)
        raise SystemExit("%s: %d content error(s); see tools/check_content.py" % (tool, len(errors)))


def main(argv):
    complete = "--all" in argv
    argv = [a for a in argv if a != "--all"]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    figures = {}
    count, errors = check(argv, complete, figures)
    for e in errors:
        print(e)
    for section, rows in figures.items():
        if rows and rows[0][2]:
            worst = max(rows, key=lambda r: r[1])
            print("check_content: section %s, %d questions: picking by heard words finds %.1f %% "
                  "of the keys at most (%s)" % (section, worst[2], 100 * worst[1] / worst[2],
                                                worst[0]))
    if errors:
        print("check_content: %d error(s) in %d paper(s)" % (len(errors), count))
        return 1
    print("check_content: %d paper(s), no errors" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
