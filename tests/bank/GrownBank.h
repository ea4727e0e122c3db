// A question bank grown to any number of papers, for tests and benchmarks at size: the packaged
// assets with a database that holds the shipped papers and, under older ids, copies of them.
#pragma once
#include <string>

namespace bankdb {

// The id of the n-th grown paper (n from 0): every month back from 200812 (200812, 200811, …,
// 200801, 200712 …), older than every shipped one; a valid year-and-month down to 100001.
int grownPaperId(int n);
constexpr int kMaxGrownPapers = (2008 - 1000 + 1) * 12;

// Fills `outDir` (created, or emptied first) with links to every file of `assetsDir` but
// english.sqlite, and an english.sqlite holding `papers` papers: the shipped ones first, then
// copies of them in turn under grownPaperId(0), (1), … . A copy's audio names carry its own id (with
// the source's lengths in the mp3 table), so what a page shows tells which paper it came from; its
// audio files do not exist. Returns an empty text on success, else what went wrong.
std::string grow(const std::string& assetsDir, const std::string& outDir, int papers);

// Grows the current-format papers of the database at `dbPath` to `papers`: copies of them in
// turn under the ids after the last, named by their ids, their audio names with their ids (the
// source's lengths in the mp3 table; the files do not exist). Empty on success, else what went wrong.
std::string growCurrent(const std::string& dbPath, int papers);

}  // namespace bankdb
