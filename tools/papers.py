"""Reading paper files and deriving what both the database and the audio are built from.

Every tool gets transcripts, audio names and spoken parts from here, so the text a student reads
after answering is the text that was synthesised.
"""

import re
import tomllib
import unicodedata
from pathlib import Path

# The papers the app ships with. The app's catalogue is whatever papers the database holds, so a
# paper file may carry any id of the form year * 100 + month, named after it (paper_name).
CATALOGUE = {
    201406: "2014年06月", 201312: "2013年12月", 201306: "2013年06月", 201212: "2012年12月",
    201206: "2012年06月", 201112: "2011年12月", 201106: "2011年06月", 201012: "2010年12月",
    201006: "2010年06月", 200912: "2009年12月",
}
PAPER_IDS = tuple(CATALOGUE)


def paper_name(pid):
    """"2014年06月" for 201406; None when PID is not year * 100 + month."""
    year, month = divmod(pid, 100)
    if not (1000 <= year <= 9999 and 1 <= month <= 12):
        return None
    return "%04d年%02d月" % (year, month)
SPEAKERS = ("M", "W")


def paper_files(args):
    """The .toml files named by ARGS (files, or directories holding them), sorted and unique."""
    found = set()
    for arg in args:
        path = Path(arg)
        if path.is_dir():
            found.update(p.resolve() for p in path.glob("*.toml"))
        else:
            found.add(path.resolve())
    return sorted(found, key=lambda p: (p.name, str(p)))


def load(path):
    with open(path, "rb") as f:
        return tomllib.load(f)


def load_all(args):
    """(path, paper) for every paper file, in paper id order."""
    papers = [(p, load(p)) for p in paper_files(args)]
    return sorted(papers, key=lambda pp: pp[1]["id"])


def split_turn(line):
    """("M", "text") for "M: text"; None when the line has no speaker tag."""
    m = re.fullmatch(r"([MW]):\s*(.*?)\s*", line, re.S)
    return (m.group(1), m.group(2)) if m else None


def passage_paragraphs(passage):
    """Paragraphs are separated by blank lines; lines wrapped inside a paragraph are joined."""
    paragraphs = re.split(r"\n\s*\n", passage.strip())
    return [" ".join(p.split()) for p in paragraphs if p.strip()]


def a_name(paper_id, n):
    return "%da%d" % (paper_id, n)


def b_name(paper_id, n):
    return "%dB%d" % (paper_id, n)


def c_name(paper_id):
    return "%dC" % paper_id


def a_transcript(item):
    return "\n".join(list(item["dialogue"]) + ["Q: " + item["question"]])


def b_transcript(conv):
    questions = ["Q%d: %s" % (i, q["question"]) for i, q in enumerate(conv["questions"], 1)]
    return "\n".join(list(conv["dialogue"]) + questions)


def c_transcript(c):
    return "\n".join(passage_paragraphs(c["passage"]))


# Pauses, in seconds, that follow a spoken part.
TURN_PAUSE = 0.5
BEFORE_QUESTION = 1.0
BETWEEN_QUESTIONS = 2.0


def _dialogue_parts(dialogue):
    parts = []
    for line in dialogue:
        speaker, text = split_turn(line)
        parts.append([speaker, text, TURN_PAUSE])
    return parts


def _question_parts(parts, questions, first=1):
    """Narrator's questions: one second before the first, a short pause between them."""
    if parts:
        parts[-1][2] = BEFORE_QUESTION
    for i, q in enumerate(questions, first):
        parts.append(["N", "Question %d. %s" % (i, q), BETWEEN_QUESTIONS])
    parts[-1][2] = 0.0
    return parts


def listening_items(paper):
    """(audio name, parts) for every listening file of PAPER, where each part is
    [voice role "M"/"W"/"N", text as written, seconds of silence after it]."""
    pid = paper["id"]
    items = []
    for n, item in enumerate(paper["a"], 1):
        parts = _dialogue_parts(item["dialogue"])
        parts = _question_parts(parts, [item["question"]], first=n)
        items.append((a_name(pid, n), parts))
    for n, conv in enumerate(paper["b"], 1):
        parts = _dialogue_parts(conv["dialogue"])
        parts = _question_parts(parts, [q["question"] for q in conv["questions"]])
        items.append((b_name(pid, n), parts))
    paragraphs = passage_paragraphs(paper["c"]["passage"])
    parts = [["N", p, 0.8] for p in paragraphs]
    parts[-1][2] = 0.0
    items.append((c_name(pid), parts))
    return items


def respell(text, say):
    """Applies the paper's `say` table (whole words, case-sensitive) to text that will be spoken."""
    for word, spoken in say.items():
        text = re.sub(r"(?<!\w)%s(?!\w)" % re.escape(word), spoken, text)
    return text


# flite reads ASCII only: typographic punctuation would be spelled out or dropped.
_PUNCTUATION = str.maketrans({"\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"',
                              "\u2013": ", ", "\u2014": ", ", "\u2026": "..."})


def spoken(text, say):
    """The text handed to the synthesiser: respelled, typographic marks made plain, accents
    dropped ("caf\u00e9" is read as "cafe")."""
    text = respell(text, say).translate(_PUNCTUATION)
    text = unicodedata.normalize("NFKD", text)
    return "".join(ch for ch in text if ord(ch) < 128)
