#!/usr/bin/env python3
"""Writes the seed corpora of the three fuzz targets into fuzz/corpus/{bank,page,script}/.

bank: the real english.sqlite of the build cut down to the paper the target loads (the first in its
zarnik table; the loaders run for one paper, and a smaller image is mutated and served faster), and
small ones built from app/bank/english_schema.sql
and then spoilt in one way the app must survive: wrong types, NULLs, missing tables and columns,
huge texts, out-of-range answers, no questions, a truncated or foreign file (pages of 512 bytes so
these stay small).
page: every record of the real database in the page target's input form (a section byte, a switch
byte, then the record's texts separated by NUL bytes, numbers as text), plus records at the edges.
script: the committed headless scripts, whole and cut into pieces, and lines the parser must refuse.
Run it again after a schema or content change (after a build):
    python3 fuzz/make_corpus.py [build/assets/english.sqlite]
"""
import pathlib
import random
import shutil
import sqlite3
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCHEMA = (ROOT / "app" / "bank" / "english_schema.sql").read_text(encoding="utf-8")
OUT = ROOT / "fuzz" / "corpus" / "bank"
CORPUS = ROOT / "fuzz" / "corpus"
PAPERS = [201406, 201312, 201306, 201212, 201206, 201112, 201106, 201012, 201006, 200912]


def add_paper(db, paper, a_items=2, b_questions=(3, 2), blanks=5):
    """Plausible content for one paper: Section A items, Section B conversations, one passage."""
    for n in range(1, a_items + 1):
        db.execute(
            "insert into zarnik (testset, optiona, optionb, optionc, optiond, answer, transcript,"
            " analysis, audioset, audiono, itemno) values (?,?,?,?,?,?,?,?,?,?,?)",
            (paper, "At a bank.", "In a shop.", "On a bus.", "At home.", n % 4 + 1,
             "W: Where are you going?\\nM: To the bank.", "答案是A。\\n见原文。", paper, n, n))
        db.execute("insert into mp3 (filename, seconds) values (?, ?)", (f"{paper}a{n}", 12))
    for setid, count in enumerate(b_questions, start=1):
        db.execute(
            "insert into zarnikSectionB_origin (audioset, setid, transcript, analysis, testsetid)"
            " values (?,?,?,?,?)",
            (paper, setid, "M: Hello.\\nW: Hi, Tom.", "对话讲的是问候。", paper))
        for q in range(1, count + 1):
            db.execute(
                "insert into zarnikSectionB (testsetid, optiona, optionb, optionc, optiond, answer,"
                " setid, originid) values (?,?,?,?,?,?,?,?)",
                (paper, "Yes.", "No.", "Maybe.", "Never.", q % 4 + 1, setid, q))
        db.execute("insert into mp3 (filename, seconds) values (?, ?)", (f"{paper}B{setid}", 60))
    db.execute(
        "insert into zarnikSectionC_origin (audioset, transcript, analysis, testsetid) values (?,?,?,?)",
        (paper, "A passage about rivers.\\nRivers run to the sea.", "填写原文中的词。", paper))
    for i in range(1, blanks + 1):
        db.execute(
            "insert into zarnikSectionC (testsetid, blanktext, answer, altanswer, originid)"
            " values (?,?,?,?,?)",
            (paper, f"Rivers _____ to the sea ({i}).", "run", "#" if i % 2 else "flow", i))
    db.execute("insert into mp3 (filename, seconds) values (?, ?)", (f"{paper}C", 120))


def build(path, fill, schema=SCHEMA):
    path.unlink(missing_ok=True)
    db = sqlite3.connect(path)
    db.execute("pragma page_size = 512")
    db.executescript(schema)
    fill(db)
    db.execute("pragma user_version = 7")
    db.commit()
    db.execute("vacuum")
    db.close()


def valid(db):
    add_paper(db, 201406)
    add_paper(db, 200912, a_items=1, b_questions=(2,), blanks=3)


def nulls(db):
    valid(db)
    db.execute("update zarnik set optiona = null, optionb = null, answer = null, transcript = null,"
               " analysis = null, audioset = null, audiono = null")
    db.execute("update zarnikSectionB_origin set audioset = null, transcript = null, analysis = null")
    db.execute("update zarnikSectionB set optionc = null, optiond = null, answer = null")
    db.execute("update zarnikSectionC_origin set audioset = null, transcript = null, analysis = null")
    db.execute("update zarnikSectionC set blanktext = null, answer = null, altanswer = null")


def wrong_types(db):
    valid(db)
    db.execute("update zarnik set answer = 'B', audioset = 'two', audiono = 2.5, optiona = 42,"
               " optionb = x'ff00fe', transcript = 3.25")
    db.execute("update zarnikSectionB set answer = x'01', optiona = 1e300")
    db.execute("update zarnikSectionB_origin set audioset = ' 201406', transcript = x'c328a0a1'")
    db.execute("update zarnikSectionC set answer = 17, altanswer = x'e282'")
    db.execute("update zarnikSectionC_origin set audioset = '2014-06'")
    db.execute("update mp3 set seconds = 'long'")


def out_of_range(db):
    valid(db)
    answers = [0, 5, -1, 2147483647, 2147483648, -9223372036854775808, 99999999999999999999]
    rows = db.execute("select id from zarnik").fetchall()
    for (rid,), answer in zip(rows, answers):
        db.execute("update zarnik set answer = ? where id = ?", (str(answer), rid))
    for (rid,), answer in zip(db.execute("select id from zarnikSectionB").fetchall(), reversed(answers)):
        db.execute("update zarnikSectionB set answer = ? where id = ?", (str(answer), rid))
    db.execute("update zarnik set audioset = 2147483647, audiono = -2147483648")
    db.execute("update zarnikSectionB_origin set audioset = -1")
    db.execute("update mp3 set seconds = 2147483647 where filename like '%a%'")
    db.execute("update mp3 set seconds = -5 where filename like '%B%'")
    db.execute("update mp3 set seconds = 99999999999 where filename like '%C'")


def huge_texts(db):
    rng = random.Random(11)
    words = ["listen", "carefully", "the", "speaker", "said", "that", "rivers", "听力", "原文"]
    long_text = " ".join(rng.choice(words) for _ in range(2500))
    add_paper(db, 201306, a_items=1, b_questions=(2,), blanks=2)
    db.execute("update zarnik set transcript = ?, optiona = ?", (long_text, "x" * 3000))
    db.execute("update zarnikSectionB_origin set analysis = ?", ("\\n" * 800,))
    db.execute("update zarnikSectionB set optionb = ?", ("长" * 1200,))
    db.execute("update zarnikSectionC set blanktext = ?", (long_text[:3000],))
    db.execute("update zarnikSectionC_origin set transcript = ?", (long_text,))


def counts(db):
    # Conversations of 0, 1 and 9 questions, a repeated set number, a passage of 0 blanks in one paper
    # and of 30 in another, blanks out of order.
    add_paper(db, 201212, a_items=0, b_questions=(0, 1, 9), blanks=0)
    db.execute("insert into zarnikSectionB_origin (audioset, setid, transcript, analysis, testsetid)"
               " values (201212, 2, 'again', 'again', 201212)")
    db.execute("insert into zarnikSectionB_origin (audioset, setid, transcript, analysis, testsetid)"
               " values (201212, -3, 'negative', 'negative', 201212)")
    add_paper(db, 201112, a_items=1, b_questions=(), blanks=30)
    db.execute("update zarnikSectionC set originid = 100 - originid where testsetid = 201112")
    db.execute("delete from zarnikSectionC_origin where testsetid = 201112")


def text_edges(db):
    add_paper(db, 201012, a_items=4, b_questions=(2,), blanks=5)
    texts = ["", " ", "\\n", "\\\\n\\", "\t\r\x01\x7f", "e\u0301\u200b\u202e\u05d0\u0627",
             "\U0001f600\U0001f3f3\ufe0f\u200d\U0001f308", "%s%n%d", "'; drop table zarnik; --"]
    rows = db.execute("select id from zarnik").fetchall()
    for (rid,), t in zip(rows, texts):
        db.execute("update zarnik set optiona = ?, optiond = ?, analysis = ? where id = ?", (t, t, t, rid))
    for i, t in enumerate(texts):
        db.execute("update zarnikSectionC set blanktext = ?, answer = ?, altanswer = ? where originid = ?",
                   (t, t, t, i + 1))
    db.execute("update mp3 set filename = '../' || filename where filename like '%B%'")


def missing(*tables):
    def fill(db):
        valid(db)
        for t in tables:
            db.execute(f"drop table {t}")
    return fill


def few_columns(db):
    # The columns the queries name are there; the ones read by position mostly are not.
    db.executescript("""
        drop table zarnik; create table zarnik (id integer primary key, testset integer, optiona text);
        drop table zarnikSectionB_origin;
        create table zarnikSectionB_origin (id integer primary key, testsetid integer, setid integer);
        drop table zarnikSectionB;
        create table zarnikSectionB (id integer primary key, testsetid integer, setid integer, originid integer);
        drop table zarnikSectionC; create table zarnikSectionC (testsetid integer, originid integer);
        drop table zarnikSectionC_origin; create table zarnikSectionC_origin (testsetid integer);
        drop table mp3; create table mp3 (filename text);
    """)
    for paper in (201406, 201106):
        db.execute("insert into zarnik (testset, optiona) values (?, 'only A')", (paper,))
        db.execute("insert into zarnikSectionB_origin (testsetid, setid) values (?, 1)", (paper,))
        db.execute("insert into zarnikSectionB (testsetid, setid, originid) values (?, 1, 1)", (paper,))
        db.execute("insert into zarnikSectionC (testsetid, originid) values (?, 1)", (paper,))
        db.execute("insert into zarnikSectionC_origin (testsetid) values (?)", (paper,))
        db.execute("insert into mp3 (filename) values (?)", (f"{paper}a0",))


def wide_columns(db):
    # Columns moved and added: the positions the loaders read now hold other things.
    db.executescript("""
        drop table zarnik;
        create table zarnik (id, extra1, extra2, testset, optiona, optionb, optionc, optiond, answer,
                             transcript, analysis, audioset, audiono, itemno, extra3, extra4);
        drop table zarnikSectionC;
        create table zarnikSectionC (testsetid, originid, id, blanktext, answer, altanswer, more);
    """)
    db.execute("insert into zarnik values (1, 'e1', 'e2', 201206, 'A', 'B', 'C', 'D', 2, 't', 'a',"
               " 201206, 1, 1, 'e3', 'e4')")
    db.execute("insert into zarnikSectionC values (201206, 1, 1, 'Blank _____.', 'word', '#', 'more')")
    db.execute("insert into zarnikSectionC values (201206, 2, 2, null, null, null, null)")


def as_views(db):
    # Tables replaced by views over other data: select * still works, the types are whatever comes.
    valid(db)
    db.executescript("""
        alter table zarnik rename to zarnik_real;
        create view zarnik as select id, testset, optiona || optionb, optionb, optionc, optiond,
            answer * 1.5, transcript, analysis, audioset, audiono, itemno from zarnik_real;
        alter table mp3 rename to mp3_real;
        create view mp3 as select id, filename, seconds / 0 from mp3_real;
    """)


SEEDS = {
    "valid": valid,
    "empty_schema": lambda db: None,
    "nulls": nulls,
    "wrong_types": wrong_types,
    "out_of_range": out_of_range,
    "huge_texts": huge_texts,
    "counts": counts,
    "text_edges": text_edges,
    "no_zarnik": missing("zarnik"),
    "no_section_b": missing("zarnikSectionB_origin", "zarnikSectionB"),
    "no_b_questions_no_c_blanks": missing("zarnikSectionB", "zarnikSectionC"),
    "no_mp3": missing("mp3"),
    "few_columns": few_columns,
    "wide_columns": wide_columns,
    "as_views": as_views,
}


def write_bank(real_db):
    OUT.mkdir(parents=True, exist_ok=True)
    for name, fill in SEEDS.items():
        build(OUT / f"{name}.sqlite", fill)
    whole = (OUT / "valid.sqlite").read_bytes()
    # Files that are not a whole database: cut short, only the header, empty, not SQLite at all,
    # and a header whose page size is nonsense.
    (OUT / "truncated_half").write_bytes(whole[: len(whole) // 2])
    (OUT / "truncated_header").write_bytes(whole[:100])
    (OUT / "empty_file").write_bytes(b"")
    (OUT / "not_sqlite").write_bytes("这不是数据库 not a database\n".encode() * 20)
    bad_page = bytearray(whole)
    bad_page[16:18] = b"\x00\x03"
    (OUT / "bad_page_size").write_bytes(bytes(bad_page))
    (OUT / "real.sqlite").unlink(missing_ok=True)
    write_real_paper(real_db, OUT / "real_paper.sqlite")


def write_real_paper(real_db, path):
    """The real database with only the first paper's rows, in the real schema, vacuumed."""
    path.unlink(missing_ok=True)
    shutil.copyfile(real_db, path)
    db = sqlite3.connect(path)
    paper = db.execute("select testset from zarnik limit 1").fetchone()[0]
    for table, column in (("zarnik", "testset"), ("zarnikSectionB", "testsetid"),
                          ("zarnikSectionB_origin", "testsetid"), ("zarnikSectionC", "testsetid"),
                          ("zarnikSectionC_origin", "testsetid")):
        db.execute(f"delete from {table} where {column} != ?", (paper,))
    db.execute("delete from mp3 where filename not like ?", (f"{paper}%",))
    db.execute("delete from cues where audio not like ?", (f"{paper}%",))
    db.commit()
    db.execute("pragma page_size = 1024")
    db.execute("vacuum")
    db.close()


# The page target's switches (PageTarget.cpp): test mode, type the right answers, tap twice, play first.
TEST, TYPE_ANSWERS, TAP_TWICE, PLAY_FIRST = 1, 2, 4, 8


def record(section, switches, fields):
    body = b"\0".join(str(f).encode("utf-8") if not isinstance(f, bytes) else f for f in fields)
    return bytes([section, switches]) + body


def breaks(text):
    return (text or "").replace("\\n", "\n")


def col(row, i):
    return "" if i >= len(row) or row[i] is None else str(row[i])


def write_page(real_db):
    out = CORPUS / "page"
    out.mkdir(parents=True, exist_ok=True)
    db = sqlite3.connect(real_db)
    seeds = {}
    for n, row in enumerate(db.execute("select * from zarnik")):
        fields = [col(row, 2), col(row, 3), col(row, 4), col(row, 5), col(row, 6), breaks(col(row, 7)),
                  col(row, 8), col(row, 9), col(row, 10)]
        seeds[f"a_{col(row, 9)}_{col(row, 10)}"] = record(0, (n % 2) * TEST | (n % 3 == 0) * PLAY_FIRST, fields)
    for n, row in enumerate(db.execute("select * from zarnikSectionB_origin")):
        paper, setid = col(row, 1), col(row, 2)
        fields = [setid, paper, breaks(col(row, 3)), breaks(col(row, 4))]
        for q in db.execute("select * from zarnikSectionB where testsetid=? and setid=? order by originid asc",
                            (paper, setid)):
            fields += [col(q, 2), col(q, 3), col(q, 4), col(q, 5), col(q, 6)]
        seeds[f"b_{paper}_{setid}"] = record(1, (n % 2) * TEST | (n % 4 == 1) * TAP_TWICE, fields)
    for n, row in enumerate(db.execute("select * from zarnikSectionC_origin")):
        paper = col(row, 1)
        fields = [paper, breaks(col(row, 2)), breaks(col(row, 3))]
        for b in db.execute("select * from zarnikSectionC where testsetid=? order by originid asc", (paper,)):
            fields += [breaks(col(b, 2)), breaks(col(b, 3)), breaks(col(b, 4))]
        seeds[f"c_{paper}"] = record(2, (n % 2) * TEST | (n % 2) * TYPE_ANSWERS, fields)
    db.close()
    # Records only a damaged database holds.
    long_text = ("Rivers run to the sea. 听力原文 " * 200)
    seeds["a_answer_out_of_range"] = record(0, TEST, ["A", "B", "C", "D", "7", "t", "a", "201406", "1"])
    seeds["a_answer_negative"] = record(0, 0, ["A", "B", "C", "D", "-1", "", "", "-5", "2147483647"])
    seeds["a_empty"] = record(0, TEST | TAP_TWICE, [])
    seeds["a_long_texts"] = record(0, 0, [long_text] * 4 + ["2", long_text, long_text, "201406", "1"])
    seeds["b_no_questions"] = record(1, TEST, ["1", "201406", "t", "a"])
    seeds["b_many_questions"] = record(1, TEST | TAP_TWICE, ["2", "201406", "t", "a"] + ["x", "y", "z", "w", "9"] * 12)
    seeds["c_no_blanks"] = record(2, TEST, ["201406", "t", "a"])
    seeds["c_many_blanks"] = record(2, TEST | TYPE_ANSWERS, ["201406", long_text, "a"] + ["_____ b", "run", "#"] * 12)
    seeds["c_odd_bytes"] = record(2, TYPE_ANSWERS, ["201406", b"\xff\xfe bad \xe4\xb8", "a", b"\xc0\xaf", b"\xed\xa0\x80", "#"])
    # Faults found by hand before the text cap: a huge option took seconds and gigabytes to open,
    # and at 1 MB its canvas overflowed the int offsets of the glyph stamping (kept below max_len).
    huge = ("Rivers run to the sea. " * 12000)[: 250 * 1024]
    seeds["fault_a_huge_option"] = record(0, TEST, [huge, "B", "C", "D", "1", "t", "a", "201406", "1"])
    # Found by the page target: U+FFFF in a text made the line breaker assert (its end marker).
    seeds["crash_noncharacter_ffff"] = record(2, 0, ["201406", b"before \xef\xbf\xbf after", "a", b"\xef\xbf\xbf b", "run", "#"])
    for name, data in seeds.items():
        (out / name).write_bytes(data)


def write_script():
    out = CORPUS / "script"
    out.mkdir(parents=True, exist_ok=True)
    sources = sorted((ROOT / "scripts").glob("*.txt")) + sorted((ROOT / "tests" / "automation" / "scripts").glob("*.txt"))
    for src in sources:
        lines = src.read_text(encoding="utf-8").splitlines(keepends=True)
        (out / f"{src.stem}_whole.txt").write_text("".join(lines), encoding="utf-8")
        # Pieces of a dozen lines: short enough to be played, not only parsed.
        for i in range(0, len(lines), 12):
            (out / f"{src.stem}_{i // 12:02d}.txt").write_text("".join(lines[i:i + 12]), encoding="utf-8")
    bad = {
        "unknown": "tpa 320 575\n",
        "escape": "\x1b[2J\x1b[31mtap 1 2\n",
        "not_utf8": b"tap 1 2\n\xff\xfe 3\n",
        "nan": "tap nan 1\n",
        "huge_wait": "wait 86400\nframes 10000000\n",
        "shot_outside": "shot ../../x.png\ndump /tmp/x.json\n",
        "crlf": "tap 1 2\r\nframes 1\r\n",
        "typed": "type 两个 spaces  \nkey return\nkey backspace\n",
        "setting": "setting DO_A 7\nsetting RIGHT_C -2\nbackground\nforeground\n",
    }
    for name, text in bad.items():
        (out / f"edge_{name}.txt").write_bytes(text if isinstance(text, bytes) else text.encode("utf-8"))


def main():
    real_db = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "assets" / "english.sqlite")
    if not real_db.exists():
        sys.exit(f"no {real_db}: build first (make build)")
    shutil.rmtree(CORPUS, ignore_errors=True)
    write_bank(real_db)
    write_page(real_db)
    write_script()
    for d in sorted(CORPUS.iterdir()):
        files = list(d.iterdir())
        print(f"{d.name}: {len(files)} seeds, {sum(f.stat().st_size for f in files)} bytes")


if __name__ == "__main__":
    main()
