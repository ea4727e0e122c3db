-- The papers in today's exam format, in english.sqlite beside the ten papers' tables (which they
-- never touch). Columns are addressed by position like the other tables: never reorder or insert.

-- One paper ("新题型模拟卷 01").
CREATE TABLE xpaper (
  id INTEGER PRIMARY KEY,      -- 0  the paper's number
  name TEXT NOT NULL           -- 1
);

-- One recording: a news report (A), a long conversation (B) or a passage (C).
CREATE TABLE xrecording (
  id INTEGER PRIMARY KEY,      -- 0
  paper INTEGER NOT NULL,      -- 1  xpaper.id
  section TEXT NOT NULL,       -- 2  A, B or C
  seq INTEGER NOT NULL,        -- 3  1.. within the section
  title TEXT NOT NULL,         -- 4  headline, situation or title
  audio TEXT NOT NULL,         -- 5  name in table mp3 ("x01A1")
  transcript TEXT NOT NULL,    -- 6  as spoken, one line a sentence or turn, then "Q5: ..." lines
  firstq INTEGER NOT NULL      -- 7  the number (1..25) of its first question
);
CREATE INDEX xrecording_paper ON xrecording (paper, section, seq);

-- One question; numbered through the paper from 1 to 25.
CREATE TABLE xquestion (
  id INTEGER PRIMARY KEY,      -- 0
  recording INTEGER NOT NULL,  -- 1  xrecording.id
  number INTEGER NOT NULL,     -- 2  1..25
  question TEXT NOT NULL,      -- 3
  optiona TEXT,                -- 4
  optionb TEXT,                -- 5
  optionc TEXT,                -- 6
  optiond TEXT,                -- 7
  answer INTEGER NOT NULL,     -- 8  1 = A ... 4 = D
  type TEXT NOT NULL,          -- 9  main idea, detail, inference, ...
  analysis TEXT NOT NULL       -- 10
);
CREATE INDEX xquestion_recording ON xquestion (recording, number);

-- Each section's directions, read by the narrator before the section in a whole exam.
CREATE TABLE xdirections (
  section TEXT PRIMARY KEY,    -- 0  A, B or C
  title TEXT NOT NULL,         -- 1  "Section A 新闻报道"
  text TEXT NOT NULL,          -- 2
  audio TEXT NOT NULL,         -- 3  name in table mp3 ("xdirA")
  points REAL NOT NULL         -- 4  what one right answer is worth on the 710-point scale
);
