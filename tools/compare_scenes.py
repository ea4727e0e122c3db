#!/usr/bin/env python3
"""Diffs two directories of scene dumps and logs written by tools/compare_scenes.sh.

Nodes are matched by their place in the tree (the n-th child of the same parent); a node is
reported by its path of types and tags, with each field that differs. Children present on one
side only are listed as added or removed, so an addition can be judged by where it stands.
Frame counts are left out (they measure drawing, not what is drawn); log lines are compared
without the data directories' paths and wall-clock stamps.
"""
import json
import re
import sys
from pathlib import Path

FIELDS = ("type", "tag", "z", "visible", "rect", "text", "image", "color", "enabled", "selected")
STATE_SKIP = {"children"} | set(FIELDS)


def label(node):
    text = node.get("text")
    name = f'{node.get("type")}#{node.get("tag")}'
    return f'{name}"{text[:20]}"' if isinstance(text, str) and text else name


def walk(a, b, path, out):
    here = f"{path}/{label(a)}"
    for field in FIELDS:
        if a.get(field) != b.get(field):
            out.append(f"{here}: {field} {a.get(field)!r} -> {b.get(field)!r}")
    for field in sorted((set(a) | set(b)) - STATE_SKIP):
        if a.get(field) != b.get(field):
            out.append(f"{here}: {field} {a.get(field)!r} -> {b.get(field)!r}")
    ca, cb = a.get("children", []), b.get("children", [])
    for x, y in zip(ca, cb):
        walk(x, y, here, out)
    for x in ca[len(cb):]:
        out.append(f"{here}: removed {label(x)} rect {x.get('rect')}")
    for y in cb[len(ca):]:
        out.append(f"{here}: added {label(y)} rect {y.get('rect')}")


def compare_dump(a, b):
    out = []
    for key in ("visibleSize", "visibleOrigin", "audio", "settings"):
        if a.get(key) != b.get(key):
            out.append(f"{key}: {a.get(key)!r} -> {b.get(key)!r}")
    walk(a["scene"], b["scene"], "", out)
    return out


DATA_PATH = re.compile(r"\S*/compare/(base|head)/")
# The wall-clock stamp in the name a damaged store is set aside under.
STAMP = re.compile(r"\.damaged-\d{8}-\d{6}")


def log_lines(path):
    if not path.exists():
        return []
    return [STAMP.sub(".damaged-STAMP", DATA_PATH.sub("", line.rstrip("\n"))) for line in path.open(errors="replace")]


def main():
    base, head = Path(sys.argv[1]), Path(sys.argv[2])
    differences = 0
    dumps = sorted(p.relative_to(base) for p in base.rglob("*.json"))
    for rel in dumps:
        other = head / rel
        if not other.exists():
            print(f"{rel}: missing in the working tree")
            differences += 1
            continue
        lines = compare_dump(json.loads((base / rel).read_text()), json.loads(other.read_text()))
        for line in lines:
            print(f"{rel}: {line}")
        differences += len(lines)
    for log in sorted(p.relative_to(base) for p in base.rglob("quorvel.log")):
        a, b = log_lines(base / log), log_lines(head / log)
        if a != b:
            import difflib

            for line in difflib.unified_diff(a, b, str(log), str(log), n=0, lineterm=""):
                print(line)
            differences += 1
    print(f"compare: {len(dumps)} dumps, {differences} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
