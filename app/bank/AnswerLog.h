// Every marking event of a paper's item, practice and tests alike, one row each in a table of its
// own in the student's database (written in the event's transaction), for the statistics over days.
// The score counters stay the daily test's own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

class AnswerLog {
public:
    enum class Kind { Practice = 0, Test = 1, Mock = 2 };

    struct Row {
        int paperId = 0;
        char section = 'A';
        int number = 0;
        Kind kind = Kind::Practice;
        int marked = 0;  // questions (blanks) marked
        int right = 0;
        int64_t day = 0;     // calendar day number
        int64_t at = 0;      // seconds since the epoch
        std::string rights;  // each question's (blank's) mark in the page's order: "101"
    };

    // Inside the marking event's transaction.
    static bool addIn(sqlite3* db, const Row& row);
    // The rows of the days `fromDay` … `toDay`, oldest first.
    static std::vector<Row> rows(int64_t fromDay, int64_t toDay);

    static int schemaVersion();
};
