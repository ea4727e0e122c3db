"""The audio builder on the fixture paper: one file per audio name, lengths measured, only items
whose spoken text changed are synthesised again, and files of removed items are deleted."""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ["QUORVEL_SOURCE_DIR"])
BUILDER = SOURCE / "tools" / "build_audio.py"
FIXTURE = SOURCE / "tests" / "fixtures" / "papers" / "200912.toml"
NAMES = {"200912a%d" % n for n in range(1, 6)} | {"200912B1", "200912B2", "200912C"}


def build(papers, out):
    done = subprocess.run([sys.executable, str(BUILDER), "--out", str(out), str(papers)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise AssertionError(done.stdout)
    return json.loads((out / "audio-manifest.json").read_text(encoding="utf-8"))


def decoded_seconds(path):
    out = subprocess.run(["sox", str(path), "-n", "stat"], stderr=subprocess.PIPE, text=True,
                         check=True).stderr
    return float(next(line for line in out.splitlines() if line.startswith("Length")).split(":")[1])


class BuildAudio(unittest.TestCase):
    def test_incremental_build(self):
        with tempfile.TemporaryDirectory() as tmp:
            papers, out = Path(tmp) / "papers", Path(tmp) / "assets"
            papers.mkdir()
            paper = papers / "200912.toml"
            source = FIXTURE.read_text(encoding="utf-8")
            paper.write_text(source, encoding="utf-8")

            first = build(papers, out)
            self.assertEqual(set(first), NAMES)
            self.assertEqual({p.stem for p in out.glob("*.mp3")}, NAMES)
            for name, entry in first.items():
                measured = decoded_seconds(out / (name + ".mp3"))
                self.assertAlmostEqual(entry["seconds"], measured, delta=0.001, msg=name)
                self.assertGreater(measured, 5, name)
            stamps = {n: (out / (n + ".mp3")).stat().st_mtime_ns for n in NAMES}

            self.assertEqual(build(papers, out), first, "nothing changed, nothing rebuilt")
            self.assertEqual(stamps, {n: (out / (n + ".mp3")).stat().st_mtime_ns for n in NAMES})

            # The respelling touches only the spoken text of the second Section A item.
            paper.write_text(source.replace('"Koh walski"', '"Ko valski"'), encoding="utf-8")
            second = build(papers, out)
            changed = {n for n in NAMES if second[n]["hash"] != first[n]["hash"]}
            self.assertEqual(changed, {"200912a2"})
            self.assertEqual({n for n in NAMES
                              if (out / (n + ".mp3")).stat().st_mtime_ns != stamps[n]},
                             {"200912a2"})

            paper.unlink()
            self.assertEqual(build(papers, out), {})
            self.assertEqual(list(out.glob("*.mp3")), [])


if __name__ == "__main__":
    unittest.main()
