#!/usr/bin/env python3
"""The recogniser's assets for 跟读: the acoustic model copied as it is, and a pronouncing dictionary
of only the words the bank's sentences use (the general dictionary is 3 MB and its language model
26 MB; neither ships).

    build_speech.py --model DIR --dict CMUDICT --db english.sqlite --out OUT/speech
"""
import argparse
import re
import shutil
import sqlite3
import sys
from pathlib import Path

MODEL_FILES = ["feat.params", "mdef", "means", "noisedict", "sendump", "transition_matrices", "variances"]
# The same split as the app's: hyphens separate words, an inner apostrophe stays, curly quotes are
# straight ones.
WORD = re.compile(r"[a-z]+(?:'[a-z]+)*")


def bank_words(db):
    words = set()
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as conn:
        for (text,) in conn.execute("SELECT text FROM cues"):
            words.update(WORD.findall(text.lower().replace("\u2019", "'").replace("\u2018", "'")))
    return words


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--model", required=True)
    ap.add_argument("--dict", required=True)
    ap.add_argument("--db", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    out = Path(args.out)
    (out / "en-us").mkdir(parents=True, exist_ok=True)
    for name in MODEL_FILES:
        shutil.copyfile(Path(args.model) / name, out / "en-us" / name)
    wanted = bank_words(args.db)
    kept, found = [], set()
    with open(args.dict, encoding="utf-8") as src:
        for line in src:
            word = line.split(" ", 1)[0]
            base = re.sub(r"\(\d+\)$", "", word)
            if base in wanted:
                kept.append(line if line.endswith("\n") else line + "\n")
                found.add(base)
    tmp = out / "bank.dict.tmp"
    tmp.write_text("".join(kept), encoding="utf-8")
    tmp.replace(out / "bank.dict")
    missing = sorted(wanted - found)
    print(f"speech: {len(found)} of {len(wanted)} words of the bank's sentences have pronunciations"
          + (f"; not scored: {' '.join(missing)}" if missing else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
