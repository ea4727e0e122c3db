#!/usr/bin/env python3
"""Recordings for the 跟读 tests, made at test-build time: 30 of the bank's sentences each read by
flite's kal16 voice (none of the voices the bank's audio uses), the same sentences read with every
third word left out, a few seconds of silence and of noise, an empty file and ten minutes of speech.

    make_fixtures.py --db english.sqlite --out DIR [--sentence AUDIO:SEQ]...
writes DIR/sentences.tsv (index, words left out, sentence, reading with words left out) and the WAVs,
and AUDIO_SEQ.wav, a reading of that one sentence, for each --sentence.
"""
import argparse
import re
import sqlite3
import subprocess
import sys
import tempfile
from pathlib import Path

COUNT = 30


def pick(db):
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as conn:
        rows = conn.execute(
            "SELECT text FROM cues WHERE speaker IN ('M','W') ORDER BY audio, seq").fetchall()
    # Sentences of 6 to 20 words without digits, spread over the whole bank.
    fit = [t for (t,) in rows if 6 <= len(t.split()) <= 20 and not re.search(r"\d", t)]
    step = max(1, len(fit) // COUNT)
    return fit[::step][:COUNT]


def speak(text, wav, tmp):
    raw = Path(tmp) / "raw.wav"
    subprocess.run(["flite", "-voice", "kal16", "-t", text, "-o", str(raw)], check=True)
    subprocess.run(["sox", str(raw), "-r", "16000", "-c", "1", "-b", "16", "-e", "signed", str(wav)],
                   check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--db", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--sentence", action="append", default=[])
    args = ap.parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    lines = []
    with tempfile.TemporaryDirectory() as tmp:
        for i, sentence in enumerate(pick(args.db)):
            words = sentence.split()
            kept = [w for n, w in enumerate(words) if n % 3 != 1]
            speak(sentence, out / f"whole{i:02}.wav", tmp)
            speak(" ".join(kept), out / f"part{i:02}.wav", tmp)
            lines.append(f"{i}\t{len(words) - len(kept)}\t{sentence}\t{' '.join(kept)}\n")
        sox = ["sox", "-n", "-r", "16000", "-c", "1", "-b", "16", "-e", "signed"]
        subprocess.run(sox + [str(out / "silence.wav"), "trim", "0", "3"], check=True)
        subprocess.run(sox + [str(out / "noise.wav"), "synth", "3", "pinknoise", "vol", "0.3"], check=True)
        # Ten minutes: one reading over and over.
        reps = subprocess.run(["soxi", "-D", str(out / "whole00.wav")], check=True, capture_output=True,
                              text=True).stdout
        count = int(600 / float(reps)) + 1
        subprocess.run(["sox", str(out / "whole00.wav"), str(out / "long.wav"), "repeat", str(count)],
                       check=True)
        with sqlite3.connect(f"file:{args.db}?mode=ro", uri=True) as conn:
            for wanted in args.sentence:
                audio, seq = wanted.split(":")
                row = conn.execute("SELECT text FROM cues WHERE audio = ? AND seq = ?", (audio, int(seq))).fetchone()
                if row is None:
                    print(f"make_fixtures: no sentence {wanted}", file=sys.stderr)
                    return 1
                speak(row[0], out / f"{audio}_{seq}.wav", tmp)
    (out / "empty.wav").write_bytes(b"")
    (out / "sentences.tsv").write_text("".join(lines), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
