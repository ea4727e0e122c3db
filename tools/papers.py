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


# Seconds of silence after a spoken sentence, chosen to the pace of the exam's recordings: a breath
# between the sentences of one turn, a longer one between turns, a clear gap before the narrator's
# question, and the exam's time to answer after each question.
SENTENCE_PAUSE = 0.4
TURN_PAUSE = 0.8
BEFORE_QUESTION = 1.2
AFTER_QUESTION_NUMBER = 0.4
ANSWER_GAP = 15.0
PARAGRAPH_PAUSE = 0.8
# Section C: a pause before and after the narrator's announcement of the second reading, and time
# to write the missing words after each sentence that holds a blank.
BETWEEN_READINGS = 1.5
WRITE_GAP = 8.0
SECOND_READING = ("Now the passage will be read again. After each sentence with a blank, "
                  "there will be a pause for you to write down the missing words.")

# A full stop after these is not the end of a sentence.
_ABBREVIATIONS = {"Mr.", "Mrs.", "Ms.", "Dr.", "St.", "Prof.", "Jr.", "Sr.", "vs.", "a.m.", "p.m.",
                  "e.g.", "i.e.", "No."}
_SENTENCE_END = re.compile(r"[.?!]+[\"')\u201d\u2019]*\s+(?=[\"'(\u201c\u2018]?[A-Z0-9])")


def sentences(text):
    """The sentences of one turn or paragraph, each exactly as written; joined with single spaces
    they give the text back (its runs of white space made single)."""
    text = " ".join(text.split())
    found, start = [], 0
    for m in _SENTENCE_END.finditer(text):
        word = text[:m.start() + 1].rsplit(" ", 1)[-1]
        if word in _ABBREVIATIONS and m.group().strip() == ".":
            continue
        found.append(text[start:m.end()].rstrip())
        start = m.end()
    if text[start:]:
        found.append(text[start:])
    return found


def _sentence_parts(speaker, text, pause_after):
    parts = [[speaker, s, SENTENCE_PAUSE] for s in sentences(text)]
    parts[-1][2] = pause_after
    return parts


def _dialogue_parts(dialogue):
    parts = []
    for line in dialogue:
        speaker, text = split_turn(line)
        parts += _sentence_parts(speaker, text, TURN_PAUSE)
    return parts


def _question_parts(parts, questions, first=1):
    """The narrator announces each question by its number, then reads it; an answering gap follows."""
    if parts:
        parts[-1][2] = BEFORE_QUESTION
    for i, q in enumerate(questions, first):
        parts.append(["N", "Question %d." % i, AFTER_QUESTION_NUMBER])
        parts += _sentence_parts("N", q, ANSWER_GAP)
    return parts


def blank_sentences(c):
    """Indices, into the passage's sentences in reading order, of those that hold a blank."""
    flat, offsets = [], []
    for paragraph in passage_paragraphs(c["passage"]):
        for s in sentences(paragraph):
            offsets.append(sum(len(f) + 1 for f in flat))
            flat.append(s)
    joined = " ".join(flat)
    held = set()
    for blank in c["blanks"]:
        text = " ".join(blank["text"].split())
        at = joined.find(text.replace("_____", blank["answer"]))
        if at < 0:
            continue  # the checker reports it
        answer_at = at + text.index("_____")
        held.add(max(i for i, o in enumerate(offsets) if o <= answer_at))
    return sorted(held)


def _passage_parts(c):
    """The passage twice: straight through, then, after an announcement, again with time to write
    after every sentence that holds a blank."""
    first, paragraphs = [], passage_paragraphs(c["passage"])
    for p in paragraphs:
        first += _sentence_parts("N", p, PARAGRAPH_PAUSE)
    first[-1][2] = BETWEEN_READINGS
    held = set(blank_sentences(c))
    second = [[speaker, text, WRITE_GAP if i in held else pause]
              for i, (speaker, text, pause) in enumerate(first)]
    second[-1][2] = WRITE_GAP if len(first) - 1 in held else 0.0
    return first + _sentence_parts("N", SECOND_READING, BETWEEN_READINGS) + second


def listening_items(paper):
    """(audio name, parts) for every listening file of PAPER, in playing order, one part per spoken
    sentence: [voice role "M"/"W"/"N", the sentence as the transcript shows it, seconds of silence
    after it]. The silence after the last sentence runs to the end of the file."""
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
    items.append((c_name(pid), _passage_parts(paper["c"])))
    return items


# What every voice misreads, heard in the built audio: the spelling the voices read right. A
# paper's own `say` table comes first and may override an entry.
SAY = {
    "Hmm": "Hum",       # spelled out as H-M-M; "Hum" is read as a hum by every voice
    "IT": "I T",        # read as the word "it"
}


def respell(text, say):
    """Applies a `say` table (whole words, case-sensitive) to text that will be spoken."""
    for word, spoken in say.items():
        text = re.sub(r"(?<!\w)%s(?!\w)" % re.escape(word), spoken, text)
    return text


# flite reads ASCII only: typographic punctuation would be spelled out or dropped.
_PUNCTUATION = str.maketrans({"\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"',
                              "\u2013": ", ", "\u2014": ", ", "\u2026": "..."})


def spoken(text, say):
    """The text handed to the synthesiser: respelled, typographic marks made plain, accents
    dropped ("caf\u00e9" is read as "cafe")."""
    text = respell(respell(text, say), SAY).translate(_PUNCTUATION)
    text = unicodedata.normalize("NFKD", text)
    return "".join(ch for ch in text if ord(ch) < 128)


_ONES = ("zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
         "fifteen sixteen seventeen eighteen nineteen").split()
_TENS = "_ _ twenty thirty forty fifty sixty seventy eighty ninety".split()


def number_words(n):
    if n < 20:
        return _ONES[n]
    if n < 100:
        return _TENS[n // 10] + ("" if n % 10 == 0 else " " + _ONES[n % 10])
    if n < 1000:
        rest = n % 100
        return _ONES[n // 100] + " hundred" + ("" if rest == 0 else " " + number_words(rest))
    if 1100 <= n < 2100 and n % 100:  # years are read in pairs
        return number_words(n // 100) + " " + number_words(n % 100)
    rest = n % 1000
    return number_words(n // 1000) + " thousand" + ("" if rest == 0 else " " + number_words(rest))


def words(text):
    """Lower-case words as they are heard (and as a recogniser writes them): digits spelled,
    punctuation gone."""
    text = re.sub(r"\d+", lambda m: " " + number_words(int(m.group())) + " ", text)
    text = unicodedata.normalize("NFKD", text.lower().replace("\u2019", "'"))
    return re.findall(r"[a-z]+(?:'[a-z]+)*", "".join(ch for ch in text if ord(ch) < 128))
