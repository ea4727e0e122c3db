#!/usr/bin/env python3
"""Builds english.sqlite from the paper files, the schema and the measured audio lengths.

Usage: build_db.py --schema app/bank/english_schema.sql --manifest build/assets/audio-manifest.json
                   --out build/assets/english.sqlite PAPER_DIRS_OR_FILES...
The papers must pass check_content.py, and build_audio.py must have measured every listening file
(its manifest holds the lengths and the cues). A missing paper directory gives a database with empty tables.
The database is written beside OUT and renamed into place, so the app never sees a half-written one.
"""

import argparse
import hashlib
import json
import math
import os
import re
import sqlite3
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import build_current_db  # noqa: E402
import check_content  # noqa: E402
import papers  # noqa: E402


def stored(text):
    """Line breaks are stored as backslash + n; the app turns them back into breaks."""
    return text.replace("\r\n", "\n").replace("\n", "\\n")


def content_version(schema, paper_paths, lengths):
    """A positive 31-bit number that changes whenever any input changes."""
    h = hashlib.sha256()
    h.update(schema.encode())
    for path in paper_paths:
        h.update(b"\0" + path.name.encode() + b"\0" + path.read_bytes())
    h.update(json.dumps(lengths, sort_keys=True).encode())
    return int.from_bytes(h.digest()[:4], "big") & 0x7FFFFFFF or 1


# The kind of a question from its wording, first match; the names are the current format's types.
QUESTION_TYPES = (
    (r"\b(mainly|main idea|main topic)\b", "main idea"),
    (r"\b(attitude|feel about|feel|think of)\b", "attitude"),
    (r"\b(opinion|advise|suggest|recommend)\b", "opinion"),
    (r"^why\b.*\bcall\b|\bpurpose\b", "purpose"),
    (r"^why\b", "reason"),
    (r"^where\b", "place"),
    (r"^(when|how much|how many|how long|how old|what time)\b", "number"),
    (r"\b(mean|imply|learn|probably|relationship|conclude|infer)\b", "inference"),
)


def question_type(question):
    for pattern, kind in QUESTION_TYPES:
        if re.search(pattern, question, re.IGNORECASE):
            return kind
    return "detail"


def insert_paper(db, paper):
    pid = paper["id"]
    for n, item in enumerate(paper["a"], 1):
        db.execute(
            "INSERT INTO zarnik (testset, optiona, optionb, optionc, optiond, answer, transcript,"
            " analysis, audioset, audiono, itemno) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            (pid, *map(stored, item["options"]), item["answer"],
             stored(papers.a_transcript(item)), stored(item["analysis"]), pid, n, n))
        db.execute("INSERT INTO question_types (paper, section, number, question, type) VALUES (?,?,?,?,?)",
                   (pid, "A", n, 1, question_type(item["question"])))
    for setid, conv in enumerate(paper["b"], 1):
        db.execute(
            "INSERT INTO zarnikSectionB_origin (audioset, setid, transcript, analysis, testsetid)"
            " VALUES (?,?,?,?,?)",
            (pid, setid, stored(papers.b_transcript(conv)), stored(conv["analysis"]), pid))
        for k, q in enumerate(conv["questions"], 1):
            db.execute(
                "INSERT INTO zarnikSectionB (testsetid, optiona, optionb, optionc, optiond, answer,"
                " setid, originid) VALUES (?,?,?,?,?,?,?,?)",
                (pid, *map(stored, q["options"]), q["answer"], setid, k))
            db.execute("INSERT INTO question_types (paper, section, number, question, type) VALUES (?,?,?,?,?)",
                       (pid, "B", setid, k, question_type(q["question"])))
    c = paper["c"]
    db.execute(
        "INSERT INTO zarnikSectionC_origin (audioset, transcript, analysis, testsetid)"
        " VALUES (?,?,?,?)",
        (pid, stored(papers.c_transcript(c)), stored(c["analysis"]), pid))
    for k, blank in enumerate(c["blanks"], 1):
        db.execute(
            "INSERT INTO zarnikSectionC (testsetid, blanktext, answer, altanswer, originid)"
            " VALUES (?,?,?,?,?)",
            (pid, stored(blank["text"]), stored(blank["answer"]), stored(blank["alt"]), k))


def read_manifest(manifest_path):
    """{audio name: entry} from the audio builder's manifest: "seconds" and "cues"."""
    try:
        return json.loads(Path(manifest_path).read_text(encoding="utf-8"))
    except FileNotFoundError:
        return {}


def build(sources, schema_path, manifest_path, out):
    sources, current = build_current_db.split_sources(s for s in sources if Path(s).exists())
    check_content.require_valid(sources, "build_db")
    loaded = papers.load_all(sources)
    current = build_current_db.load(current) if current else []
    schema = Path(schema_path).read_text(encoding="utf-8")
    schema += build_current_db.SCHEMA.read_text(encoding="utf-8") if current else ""
    manifest = read_manifest(manifest_path)
    lengths = {name: entry["seconds"] for name, entry in manifest.items()}

    names = [name for _, paper in loaded for name, _ in papers.listening_items(paper)]
    names += [name for name, _ in build_current_db.listening_items(current)] if current else []
    for what, missing in (("length", [n for n in names if n not in lengths]),
                          ("cues", [n for n in names if "cues" not in manifest.get(n, {"cues": 0})])):
        if missing:
            raise SystemExit("build_db: %s has no %s for %s; run build_audio.py first"
                             % (manifest_path, what, ", ".join(missing)))
    seconds = {n: math.ceil(lengths[n]) for n in names}

    out = Path(out)
    out.parent.mkdir(parents=True, exist_ok=True)
    tmp = out.with_name(out.name + ".tmp")
    tmp.unlink(missing_ok=True)
    db = sqlite3.connect(tmp)
    try:
        db.executescript(schema)
        with db:
            for _, paper in loaded:
                insert_paper(db, paper)
            if current:
                build_current_db.insert(db, current, stored)
            db.executemany("INSERT INTO mp3 (filename, seconds) VALUES (?,?)", seconds.items())
            db.executemany(
                "INSERT INTO cues (audio, seq, start_ms, end_ms, speaker, text) VALUES (?,?,?,?,?,?)",
                [(n, seq, *cue) for n in names for seq, cue in enumerate(manifest[n]["cues"])])
        cues = {n: manifest[n]["cues"] for n in names}
        version = content_version(schema, [p for p, _ in loaded + current], [seconds, cues])
        db.execute("PRAGMA user_version = %d" % version)
        db.commit()
    finally:
        db.close()
    os.replace(tmp, out)
    print("build_db: %d paper(s), %d audio file(s), version %d -> %s"
          % (len(loaded), len(names), version, out))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--schema", required=True)
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("sources", nargs="*")
    a = ap.parse_args()
    build(a.sources, a.schema, a.manifest, a.out)


if __name__ == "__main__":
    main()
