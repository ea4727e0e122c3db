#!/usr/bin/env python3
"""The papers in today's exam format (content/current/FORMAT.md) for the asset build: what their
recordings say, sentence by sentence, for the audio builder, and their own tables in
english.sqlite for the database builder.

The audio and database builders take the current-format papers among their sources: a directory
named `current`, or files in one. They hand those here and keep the rest.

Usage: build_current_db.py --items DIR   prints the audio items (name, role, pause, text) as JSON.
"""

import argparse
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import current_papers  # noqa: E402
import papers  # noqa: E402

SCHEMA = Path(__file__).resolve().parent.parent / "app" / "bank" / "current_schema.sql"

# The newsreader of Section A, beside the man, the woman and the narrator of the audio builder.
NEWSREADER = "R"
NEWSREADER_VOICE = {"engine": "flite", "voice": "awb", "stretch": 1.2}

# The exam gives about 15 seconds to answer after each question is read.
ANSWER_GAP = 15.0
SENTENCE_PAUSE = papers.SENTENCE_PAUSE
BEFORE_QUESTIONS = 1.5
AFTER_ANNOUNCEMENT = 1.0
AFTER_DIRECTIONS = 2.0

WHAT = {"A": "news report", "B": "conversation", "C": "passage"}
BODY = {"news": "report", "conversation": "dialogue", "passage": "text"}
TITLE = {"news": "title", "conversation": "situation", "passage": "title"}
POINTS = {"A": 7.1, "B": 7.1, "C": 14.2}
SECTION_TITLES = {"A": "Section A 新闻报道", "B": "Section B 长对话", "C": "Section C 听力篇章"}
DIRECTIONS = {
    "A": "Section A. Directions: In this section, you will hear three news reports. At the end of"
         " each news report, you will hear two or three questions. Both the news report and the"
         " questions will be spoken only once. After you hear a question, you must choose the best"
         " answer from the four choices marked A, B, C and D.",
    "B": "Section B. Directions: In this section, you will hear two long conversations. At the end"
         " of each conversation, you will hear four questions. Both the conversation and the"
         " questions will be spoken only once. After you hear a question, you must choose the best"
         " answer from the four choices marked A, B, C and D.",
    "C": "Section C. Directions: In this section, you will hear three passages. At the end of each"
         " passage, you will hear three or four questions. Both the passage and the questions will"
         " be spoken only once. After you hear a question, you must choose the best answer from"
         " the four choices marked A, B, C and D.",
}


def directions_name(section):
    """"xdirA": the same directions open every paper's section, so they are recorded once."""
    return "xdir" + section


def is_current(source):
    path = Path(source).resolve()
    return path.name == "current" if path.is_dir() else path.parent.name == "current"


def split_sources(sources):
    """(the other papers' sources, the current-format ones)."""
    sources = list(sources)
    current = [s for s in sources if is_current(s)]
    return [s for s in sources if s not in current], current


def checked(sources, errors):
    """[(path, checked paper)] of the current-format papers in SOURCES, with the checker's
    error lines and rule breaks added to ERRORS."""
    files = papers.paper_files(s for s in sources if Path(s).exists())
    found = [(f, current_papers.check_paper(f, errors)) for f in files]
    found = [(f, p) for f, p in found if p is not None]
    current_papers.check_bank([p for _, p in found], errors)
    errors += current_papers.figures([p for _, p in found])[1]
    return found


def errors(sources):
    out = []
    checked(sources, out)
    return out


def load(sources):
    """[(path, paper)] of the current-format papers in SOURCES, in id order; stops the build with
    the checker's errors when any is invalid."""
    errors = []
    found = checked(sources, errors)
    if errors:
        for e in errors:
            print(e, file=sys.stderr)
        raise SystemExit("current-format papers: %d error(s); see tools/current_papers.py"
                         % len(errors))
    return sorted(((f, p.doc) for f, p in found), key=lambda fp: fp[1]["id"])


def recordings(paper):
    """(section, n, table, recording, number of its first question) in exam order."""
    number = 1
    for table, section, _, _ in current_papers.SECTIONS:
        for n, rec in enumerate(paper[table], 1):
            yield section, n, table, rec, number
            number += len(rec["questions"])


def announcement(section, first, count):
    numbers = ("Question %d" % first if count == 1 else
               "Questions %d and %d" % (first, first + 1) if count == 2 else
               "Questions %d to %d" % (first, first + count - 1))
    return "%s %s based on the %s you have just heard." % (
        numbers, "is" if count == 1 else "are", WHAT[section])


def body_parts(table, rec):
    if table == "conversation":
        return papers._dialogue_parts(rec["dialogue"])
    role = NEWSREADER if table == "news" else rec["voice"]
    return [[role, s, SENTENCE_PAUSE] for line in rec[BODY[table]]
            for s in papers.sentences(line)]


def recording_parts(section, table, rec, first):
    """[role, sentence as shown, pause after] of one recording: its body, the narrator's
    announcement, then each question by its number with the time to answer."""
    parts = body_parts(table, rec)
    parts[-1][2] = BEFORE_QUESTIONS
    parts.append(["N", announcement(section, first, len(rec["questions"])), AFTER_ANNOUNCEMENT])
    for i, q in enumerate(rec["questions"], first):
        parts.append(["N", "Question %d." % i, papers.AFTER_QUESTION_NUMBER])
        parts += [["N", s, SENTENCE_PAUSE] for s in papers.sentences(q["question"])]
        parts[-1][2] = ANSWER_GAP
    return parts


def transcript(table, rec, first):
    lines = list(rec[BODY[table]])
    lines += ["Q%d: %s" % (i, q["question"]) for i, q in enumerate(rec["questions"], first)]
    return "\n".join(lines)


def listening_items(loaded):
    """(audio name, parts) of every recording of the papers and of the three directions."""
    items = []
    for section, text in DIRECTIONS.items():
        parts = [["N", t, SENTENCE_PAUSE] for t in papers.sentences(text)]
        parts[-1][2] = AFTER_DIRECTIONS
        items.append((directions_name(section), parts))
    for _, paper in loaded:
        for section, n, table, rec, first in recordings(paper):
            items.append((current_papers.audio_name(paper["id"], section, n),
                          recording_parts(section, table, rec, first)))
    return items


def audio_items(sources, voices):
    """{audio name: [role, text shown, text spoken, pause]} for the audio builder, with the
    newsreader added to its VOICES."""
    voices.setdefault(NEWSREADER, NEWSREADER_VOICE)
    return {name: [[role, text, papers.spoken(text, {}), pause] for role, text, pause in parts]
            for name, parts in listening_items(load(sources))}


def insert(db, loaded, stored):
    """Fills the current-format tables of DB (SCHEMA made them); STORED encodes text as the
    database builder stores it."""
    for s, text in DIRECTIONS.items():
        db.execute("INSERT INTO xdirections (section, title, text, audio, points) VALUES (?,?,?,?,?)",
                   (s, SECTION_TITLES[s], text, directions_name(s), POINTS[s]))
    for _, paper in loaded:
        db.execute("INSERT INTO xpaper (id, name) VALUES (?,?)", (paper["id"], paper["name"]))
        for section, n, table, rec, first in recordings(paper):
            cur = db.execute(
                "INSERT INTO xrecording (paper, section, seq, title, audio, transcript, firstq)"
                " VALUES (?,?,?,?,?,?,?)",
                (paper["id"], section, n, rec[TITLE[table]],
                 current_papers.audio_name(paper["id"], section, n),
                 stored(transcript(table, rec, first)), first))
            for i, q in enumerate(rec["questions"], first):
                db.execute(
                    "INSERT INTO xquestion (recording, number, question, optiona, optionb,"
                    " optionc, optiond, answer, type, analysis) VALUES (?,?,?,?,?,?,?,?,?,?)",
                    (cur.lastrowid, i, q["question"], *map(stored, q["options"]), q["answer"],
                     q["type"], stored(q["analysis"])))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--items", action="store_true")
    ap.add_argument("sources", nargs="+")
    a = ap.parse_args()
    items = listening_items(load(a.sources))
    json.dump([{"name": n, "parts": p} for n, p in items], sys.stdout, indent=1, ensure_ascii=False)
    print()


if __name__ == "__main__":
    main()
