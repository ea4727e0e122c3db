#!/usr/bin/env python3
"""Lays out the web build's assets from the desktop build's.

    web_package.py --assets build/assets --app app --out build-web

OUT/package/ is what the page loads first (emcc --preload-file): the bank, the images, the effect
sounds and the fonts, the CJK face cut down to the characters the bank and the app's own texts use.
OUT/assets/ holds every listening file, fetched one by one when a page needs it. Files already
current are left alone, so a second run copies nothing.
"""
import argparse
import os
import pathlib
import shutil
import sqlite3
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

# The faces fontconfig picks on the desktop for the names the app asks for; the engine's web font
# locator lists the same files.
LATIN_FACES = [
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
]
CJK_FACE = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
CJK_SUBSET = "wqy-zenhei-subset.ttf"
# The effect sounds are small and wanted on the first tap; every other MP3 is a listening file.
EFFECT_SOUNDS = {"menuselected.mp3", "touch.mp3", "zhan.wav"}


def copy_if_changed(src, dst):
    if dst.exists() and dst.stat().st_size == src.stat().st_size and dst.stat().st_mtime >= src.stat().st_mtime:
        return False
    dst.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(src, dst)
    return True


def bank_text(db_path):
    """Every text value of every table of the bank."""
    chars = set()
    db = sqlite3.connect(f"file:{db_path}?mode=ro", uri=True)
    try:
        tables = [r[0] for r in db.execute("select name from sqlite_master where type='table'")]
        for table in tables:
            quoted = '"' + table.replace('"', '""') + '"'
            for row in db.execute(f"select * from {quoted}"):
                for value in row:
                    if isinstance(value, str):
                        chars.update(value)
    finally:
        db.close()
    return chars


def source_text(app_dir):
    chars = set()
    for path in pathlib.Path(app_dir).rglob("*"):
        if path.suffix in (".cpp", ".h"):
            chars.update(c for c in path.read_text(encoding="utf-8", errors="replace") if ord(c) > 0x7F)
    return chars


def write_cjk_subset(chars, out, stamp):
    text = "".join(sorted(chars | {chr(c) for c in range(0x20, 0x7F)}))
    if out.exists() and stamp.exists() and stamp.read_text(encoding="utf-8") == text:
        return False
    collection = TTCollection(CJK_FACE)
    font = collection.fonts[0]
    options = subset.Options()
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.hinting = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    out.parent.mkdir(parents=True, exist_ok=True)
    font.save(out)
    stamp.write_text(text, encoding="utf-8")
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", required=True)
    ap.add_argument("--app", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    assets, out = pathlib.Path(args.assets), pathlib.Path(args.out)
    bank = assets / "english.sqlite"
    if not bank.exists():
        sys.exit(f"web_package: {bank} is missing; build the desktop's assets first")
    package, served = out / "package", out / "assets"
    changed = 0
    for src in sorted(assets.iterdir()):
        if src.suffix in (".png", ".sqlite") or src.name in EFFECT_SOUNDS:
            changed += copy_if_changed(src, package / src.name)
        elif src.suffix == ".mp3":
            changed += copy_if_changed(src, served / src.name)
    for face in LATIN_FACES:
        changed += copy_if_changed(pathlib.Path(face), package / "fonts" / os.path.basename(face))
    # The characters of the last subset are kept outside the package, which the page loads whole.
    changed += write_cjk_subset(bank_text(bank) | source_text(args.app), package / "fonts" / CJK_SUBSET,
                                out / "cjk-subset.chars")
    print(f"web_package: {changed} files updated in {package} and {served}")


if __name__ == "__main__":
    main()
