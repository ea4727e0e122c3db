-- The question database english.sqlite. The app reads every table with `select *` and addresses
-- columns by position (0-based, in the order declared here), so never reorder or insert columns.
-- The content builder stamps PRAGMA user_version with the content's version; the app refreshes its
-- working copy when the packaged version differs.

-- One Section A question.
CREATE TABLE zarnik (
  id INTEGER PRIMARY KEY,      -- 0
  testset INTEGER NOT NULL,    -- 1  paper id (year * 100 + month)
  optiona TEXT,                -- 2
  optionb TEXT,                -- 3
  optionc TEXT,                -- 4
  optiond TEXT,                -- 5
  answer INTEGER,              -- 6  1 = A ... 4 = D
  transcript TEXT,             -- 7  line breaks stored as backslash + n
  analysis TEXT,               -- 8  shown as stored
  audioset INTEGER,            -- 9  audio name "%da%d": first number
  audiono INTEGER,             -- 10 second number
  itemno INTEGER               -- 11 position of the item in the paper
);

-- One Section B conversation.
CREATE TABLE zarnikSectionB_origin (
  id INTEGER PRIMARY KEY,      -- 0
  audioset INTEGER,            -- 1  audio name "%dB%d": first number
  setid INTEGER NOT NULL,      -- 2  conversation number in the paper (also the second audio number)
  transcript TEXT,             -- 3
  analysis TEXT,               -- 4
  testsetid INTEGER NOT NULL   -- 5  paper id
);

-- One question of a Section B conversation.
CREATE TABLE zarnikSectionB (
  id INTEGER PRIMARY KEY,      -- 0
  testsetid INTEGER NOT NULL,  -- 1  paper id
  optiona TEXT,                -- 2
  optionb TEXT,                -- 3
  optionc TEXT,                -- 4
  optiond TEXT,                -- 5
  answer INTEGER,              -- 6  1 = A ... 4 = D
  setid INTEGER NOT NULL,      -- 7  the conversation
  originid INTEGER NOT NULL    -- 8  question order within the conversation
);

-- One Section C passage.
CREATE TABLE zarnikSectionC_origin (
  id INTEGER PRIMARY KEY,      -- 0
  audioset INTEGER,            -- 1  audio name "%dC"
  transcript TEXT,             -- 2
  analysis TEXT,               -- 3
  testsetid INTEGER NOT NULL   -- 4  paper id
);

-- One blank of a Section C passage.
CREATE TABLE zarnikSectionC (
  id INTEGER PRIMARY KEY,      -- 0
  testsetid INTEGER NOT NULL,  -- 1  paper id
  blanktext TEXT,              -- 2  the sentence with the gap written as _____
  answer TEXT,                 -- 3  accepted answer
  altanswer TEXT,              -- 4  alternative answer, or # for none
  originid INTEGER NOT NULL    -- 5  blank order
);

-- Length of every listening file.
CREATE TABLE mp3 (
  id INTEGER PRIMARY KEY,      -- 0
  filename TEXT NOT NULL UNIQUE, -- 1 audio name without extension
  seconds INTEGER NOT NULL     -- 2 length in whole seconds, rounded up
);

-- Where each spoken sentence lies in its listening file, in playing order (the study tools play and
-- highlight by these). Written by the content builder from the lengths of the synthesised pieces.
CREATE TABLE cues (
  id INTEGER PRIMARY KEY,      -- 0
  audio TEXT NOT NULL,         -- 1  audio name as in table mp3
  seq INTEGER NOT NULL,        -- 2  from 0, in playing order
  start_ms INTEGER NOT NULL,   -- 3
  end_ms INTEGER NOT NULL,     -- 4
  speaker TEXT NOT NULL,       -- 5  M, W, N (the narrator) or R (the newsreader of current_schema.sql)
  text TEXT NOT NULL           -- 6  the sentence as the transcript shows it, without speaker tag
);

-- The kind of each Section A and B question ("inference", "reason", "place", …: the current format's
-- types), for the statistics' share right per kind. Worked out by the content builder from the
-- question's wording; a table of its own beside the questions' tables.
CREATE TABLE question_types (
  paper INTEGER NOT NULL,      -- 0  the paper id
  section TEXT NOT NULL,       -- 1  A or B
  number INTEGER NOT NULL,     -- 2  Section A: the question; Section B: the conversation
  question INTEGER NOT NULL,   -- 3  1 for Section A; the question within the conversation
  type TEXT NOT NULL,          -- 4
  PRIMARY KEY (paper, section, number, question)
);
