#!/usr/bin/env python3
"""Checks that the layers point down only.

    tools/check_layers.py [--build DIR] [--graph]

Includes: a file in app/F/ includes headers of F itself or of folders below F in LAYERS, never of
one beside or above it; app/ never includes SDL; engine/ never includes app/. With --build, the
app libraries' symbols too (nm): every symbol a library needs from another app library is defined
in one below it, so the libraries link in one order with no loop. Prints each break and exits 1
when there is one, 0 otherwise. --graph also prints the app's include graph, folder to folder.
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

# Lowest first; folders on one line stand beside each other and may not include one another.
LAYERS = [["bank"], ["shell"], ["pages"], ["frame"], ["practice", "test"], ["main"]]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
# The library each folder builds.
LIBRARY = {folder: "quorvel_app" if folder == "main" else f"quorvel_{folder}" for folder in RANK}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCES = ("*.h", "*.cpp")


def sources(root):
    for pattern in SOURCES:
        yield from sorted(root.rglob(pattern))


def include_graph(top):
    """{folder: {included folder: how many includes}} among the app's folders."""
    graph = {}
    app = top / "app"
    for path in sources(app):
        folder = path.relative_to(app).parts[0]
        for kind, name in INCLUDE.findall(path.read_text(errors="replace")):
            other = name.split("/")[0]
            if kind == '"' and "/" in name and other in RANK and other != folder:
                edges = graph.setdefault(folder, {})
                edges[other] = edges.get(other, 0) + 1
    return graph


def include_breaks(top):
    breaks = []
    app = top / "app"
    for path in sources(app):
        folder = path.relative_to(app).parts[0]
        if folder not in RANK:
            breaks.append(f"{path.relative_to(top)}: folder {folder} has no place in the layers")
            continue
        for kind, name in INCLUDE.findall(path.read_text(errors="replace")):
            if name.split("/")[0].startswith("SDL") or name.startswith("SDL"):
                breaks.append(f"{path.relative_to(top)}: includes {name} (app never includes SDL)")
                continue
            other = name.split("/")[0]
            if kind != '"' or "/" not in name or other not in RANK or other == folder:
                continue
            if RANK[other] >= RANK[folder]:
                where = "beside" if RANK[other] == RANK[folder] else "above"
                breaks.append(f"{path.relative_to(top)}: includes {name}, from {other}/ {where} {folder}/")
    for path in sources(top / "engine"):
        for kind, name in INCLUDE.findall(path.read_text(errors="replace")):
            if kind == '"' and name.split("/")[0] in RANK:
                breaks.append(f"{path.relative_to(top)}: includes {name} (engine never includes app)")
    return breaks


def symbols(archive):
    """The (strong definitions, undefined) symbols of a static library."""
    out = subprocess.run(["nm", "-A", str(archive)], capture_output=True, text=True, check=True).stdout
    defined, needed = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 3:
            continue
        if fields[-2] in ("T", "D", "B", "R"):
            defined.add(fields[-1])
        elif fields[-2] == "U":
            needed.add(fields[-1])
    return defined, needed


def link_breaks(build):
    libs = {}
    for folder, lib in LIBRARY.items():
        archive = build / "app" / folder / f"lib{lib}.a"
        if not archive.exists():
            return [f"{archive}: missing (build the app first)"]
        libs[folder] = symbols(archive)
    breaks = []
    for folder, (_, needed) in libs.items():
        for other, (defined, _) in libs.items():
            if other == folder:
                continue
            used = sorted(needed & defined)
            if used and RANK[other] >= RANK[folder]:
                demangled = subprocess.run(["c++filt", used[0]], capture_output=True, text=True).stdout.strip()
                breaks.append(f"{LIBRARY[folder]} needs {len(used)} symbols of {LIBRARY[other]}, "
                              f"which stands {'beside' if RANK[other] == RANK[folder] else 'above'} it "
                              f"(e.g. {demangled})")
    return breaks


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, help="the build directory, to check the libraries too")
    parser.add_argument("--graph", action="store_true", help="print the include graph")
    args = parser.parse_args()
    top = Path(__file__).resolve().parent.parent
    if args.graph:
        graph = include_graph(top)
        for folder in sorted(graph, key=lambda f: -RANK[f]):
            edges = ", ".join(f"{o} ({n})" for o, n in sorted(graph[folder].items(), key=lambda e: -RANK[e[0]]))
            print(f"{folder} -> {edges}")
    breaks = include_breaks(top)
    if args.build:
        breaks += link_breaks(args.build)
    for line in breaks:
        print(f"check_layers: {line}")
    checked = "includes and library symbols" if args.build else "includes"
    print(f"check_layers: {checked}: {len(breaks)} breaks")
    return 1 if breaks else 0


if __name__ == "__main__":
    sys.exit(main())
