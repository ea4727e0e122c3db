#!/usr/bin/env python3
"""Runs keys.txt through the app headless and checks its dumps: what the user would see."""
import json
import os
import subprocess
import sys

app, script, work = sys.argv[1:4]
subprocess.run(["rm", "-rf", work], check=True)
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
subprocess.run([app, "--headless", "--script", script, "--shots", work, "--data", os.path.join(work, "data")],
               check=True, env=env)


def load(name):
    with open(os.path.join(work, name), encoding="utf-8") as f:
        return json.load(f)


def nodes(node):
    yield node
    for child in node.get("children", []):
        yield from nodes(child)


def of_type(dump, kind):
    return [n for n in nodes(dump["scene"]) if n["type"] == kind]


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


before = of_type(load("01-list.json"), "ListView")
after = of_type(load("02-list-wheeled.json"), "ListView")
check(len(before) == 1 and len(after) == 1, "one paper list before and after the wheel")
if before and after:
    check(after[0]["scrollOffset"][1] - before[0]["scrollOffset"][1] == 240,
          "three notches move the list's inner container 240 points: %s -> %s"
          % (before[0]["scrollOffset"], after[0]["scrollOffset"]))
check(not of_type(load("03-main.json"), "ListView"), "Esc on the paper list returns to the main page")
check(load("04-a-playing.json")["audio"]["state"] == "playing", "Space plays the page's audio")
check(load("05-a-paused.json")["audio"]["state"] == "paused", "Space again pauses it")
boxes = of_type(load("06-c-typed.json"), "EditBox")
check(len(boxes) == 5, "five Section C boxes")
if boxes:
    first = min(boxes, key=lambda b: b["tag"])
    check(first.get("editing") is True, "Tab focuses the first box")
    check(first.get("text") == "ello!", "caret keys edit the text: %r" % first.get("text"))
    check(first.get("caret") == 0, "Home then Delete leaves the caret at the start: %r" % first.get("caret"))
for failure in failures:
    print("keys check:", failure)
sys.exit(1 if failures else 0)
