// When each entry of the wrong-answer book is next due for review, in tables of its own in the
// student's database: the day after a mistake, then after each right answer from the book a longer
// wait (1, 2, 4, 7, 15, 30 days); right after the 30 days the entry leaves the book, and a wrong
// answer anywhere starts it over at one day. Days are the local calendar's (base/Calendar).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

struct ReviewEntry {
    int paperId = 0;
    char section = 'A';
    int number = 0;
    int step = 0;        // which of the intervals it waits now
    int64_t dueDay = 0;  // calendar day number
};

class ReviewSchedule {
public:
    static constexpr int kIntervals[] = {1, 2, 4, 7, 15, 30};
    static constexpr int kSteps = 6;

    // Inside the marking event's transaction: a wrong answer, due the day after `today`.
    static bool wrongIn(sqlite3* db, int paperId, char section, int number, int64_t today);
    // A right answer from the book: the next interval from `today`; `leaves` is set when it was right
    // at the last one, its entry then gone (the caller takes it out of the book).
    static bool rightIn(sqlite3* db, int paperId, char section, int number, int64_t today, bool& leaves);
    // Every entry, soonest due first; the book's items that have none (written before the schedule
    // existed) are due today at the first interval, as the migration makes them.
    static std::vector<ReviewEntry> entries(int64_t today);
    // "今天" (also for an overdue one), "明天", "3天后".
    static std::string dueLabel(int64_t dueDay, int64_t today);

    static int schemaVersion();
    // Creates the tables (keeping the book's rows, each due `today`) where they are missing.
    static bool migrateIn(sqlite3* db, int64_t today);
};
