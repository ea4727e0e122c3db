#!/usr/bin/env python3
"""Synthesises the listening audio of every paper: one mono MP3 per item, named as the pages name it.

Usage: build_audio.py --out build/assets PAPER_DIRS_OR_FILES...
Writes <name>.mp3 and audio-manifest.json into OUT. The manifest records, per file, a hash of
everything that shaped it and its measured length, so an unchanged item is not synthesised again
and the database builder can read the lengths without decoding every file.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_content  # noqa: E402
import papers  # noqa: E402

MANIFEST = "audio-manifest.json"

# One flite voice per role: the man, the woman and the narrator who reads questions and passages.
VOICES = {"M": "rms", "W": "slt", "N": "awb"}
# flite speaks at about 185 words a minute; a little slower is nearer the exam's pace.
STRETCH = 1.1
SAMPLE_RATE = 22050
BITRATE_KBPS = 32
LEAD_IN = 0.3
TAIL = 0.5
# flite writes 16 kHz 16-bit mono WAV: a 44-byte header, then 32 000 bytes a second. Given no
# words it still writes a quarter second of silence; a spoken "No." lasts over 0.8 s.
MIN_PART_BYTES = 44 + 32000 * 4 // 10
# Bump when the synthesis steps below change in a way the hash cannot see.
RECIPE = 3


def run(args):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (args[0], done.stderr.strip() or done.returncode))
    return done.stdout


def item_hash(parts):
    recipe = {"recipe": RECIPE, "voices": VOICES, "stretch": STRETCH, "rate": SAMPLE_RATE,
              "kbps": BITRATE_KBPS, "lead": LEAD_IN, "tail": TAIL, "parts": parts}
    return hashlib.sha256(json.dumps(recipe, sort_keys=True).encode()).hexdigest()


def measure(path):
    """The decoded length; the header estimate of `soxi -D` can be a few hundredths off, enough
    to round up to a different whole second."""
    done = subprocess.run(["sox", str(path), "-n", "stat"], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    for line in done.stderr.splitlines():
        if line.startswith("Length (seconds):"):
            return float(line.split(":")[1])
    raise RuntimeError("sox could not measure %s: %s" % (path, done.stderr.strip()))


def synthesise(name, parts, out_dir):
    """Speaks every part with its voice, levels it, appends its pause, joins, resamples and
    encodes. Returns the measured length of the MP3 in seconds."""
    with tempfile.TemporaryDirectory(prefix="quorvel-audio-") as tmp:
        tmp = Path(tmp)
        pieces = []
        for i, (role, text, pause) in enumerate(parts):
            raw, levelled = tmp / ("%02d.wav" % i), tmp / ("%02dn.wav" % i)
            run(["flite", "-voice", VOICES[role], "--setf", "duration_stretch=%g" % STRETCH,
                 "-t", text, "-o", str(raw)])
            if raw.stat().st_size < MIN_PART_BYTES:
                raise RuntimeError("flite said next to nothing for %r" % text)
            # The voices come out at different loudness; level each turn to the same peak.
            run(["sox", str(raw), str(levelled), "gain", "-n", "-3", "pad", "0", "%.2f" % pause])
            pieces.append(str(levelled))
        joined = tmp / "joined.wav"
        run(["sox", *pieces, str(joined), "pad", "%.2f" % LEAD_IN, "%.2f" % TAIL,
             "rate", str(SAMPLE_RATE), "channels", "1"])
        encoded = tmp / "item.mp3"
        run(["lame", "--silent", "-m", "m", "-b", str(BITRATE_KBPS), "-q", "2",
             str(joined), str(encoded)])
        seconds = measure(encoded)
        os.replace(encoded, out_dir / (name + ".mp3"))
    return seconds


def load_manifest(path):
    try:
        data = json.loads(path.read_text(encoding="utf-8"))
        return data if isinstance(data, dict) else {}
    except (OSError, ValueError):
        return {}


def write_manifest(path, manifest):
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_text(json.dumps(manifest, indent=1, sort_keys=True) + "\n", encoding="utf-8")
    os.replace(tmp, path)


def wanted_items(sources):
    """{audio name: parts as spoken} for every paper; missing source directories count as empty."""
    existing = [s for s in sources if Path(s).exists()]
    check_content.require_valid(existing, "build_audio")
    items = {}
    for _, paper in papers.load_all(existing):
        say = paper.get("say", {})
        for name, parts in papers.listening_items(paper):
            items[name] = [[role, papers.spoken(text, say), pause] for role, text, pause in parts]
    return items


def build(sources, out_dir, jobs=None):
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    manifest_path = out_dir / MANIFEST
    old = load_manifest(manifest_path)
    items = wanted_items(sources)

    manifest, todo = {}, []
    for name, parts in items.items():
        digest = item_hash(parts)
        entry = old.get(name)
        if (isinstance(entry, dict) and entry.get("hash") == digest
                and (out_dir / (name + ".mp3")).exists()):
            manifest[name] = entry
        else:
            todo.append((name, parts, digest))
    for name in old:
        if name not in items:
            (out_dir / (name + ".mp3")).unlink(missing_ok=True)

    started = time.monotonic()
    failures = []
    workers = jobs or len(os.sched_getaffinity(0)) or 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        futures = {pool.submit(synthesise, name, parts, out_dir): (name, digest)
                   for name, parts, digest in todo}
        for future in concurrent.futures.as_completed(futures):
            name, digest = futures[future]
            try:
                manifest[name] = {"hash": digest, "seconds": future.result()}
            except (RuntimeError, OSError, ValueError) as e:
                failures.append("%s: %s" % (name, e))
    write_manifest(manifest_path, manifest)
    print("build_audio: %d item(s), %d synthesised, %d unchanged, %.1f s"
          % (len(items), len(todo) - len(failures), len(items) - len(todo),
             time.monotonic() - started))
    if failures:
        raise SystemExit("build_audio: failed:\n" + "\n".join(failures))
    return len(todo)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=None)
    ap.add_argument("sources", nargs="+")
    a = ap.parse_args()
    build(a.sources, a.out, a.jobs)


if __name__ == "__main__":
    main()
