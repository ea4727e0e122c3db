// The catalogue of past papers, newest first: the paper ids every query is keyed by and the names
// shown to the user. It is what the question database holds, so the bank can grow past ten papers.
#pragma once
#include <string>
#include <vector>

struct TS {
    int id = 0;
    std::string name;
};

class TestSet {
public:
    // Fills the catalogue from the papers the database holds (launch calls it; the first reader
    // otherwise). A database that cannot be read or holds no paper leaves the ten shipped papers.
    static void load();
    // Launch's way: fills the catalogue from the list remembered beside the working copy, without
    // opening a database; a missing or stale list leaves the catalogue to its first reader.
    static void loadRemembered();
    static const TS* getTests();
    static int getTestSetNum();
    // A copy of the first entry with `id`, or an entry with id 0 and an empty name.
    static TS getTestNameById(int id);
    // "2014年06月" for 201406; empty for a number that is not year × 100 + month.
    static std::string nameOf(int id);

    static std::vector<TS> tests;

private:
    static void ensureLoaded();
    static bool loaded;
};
