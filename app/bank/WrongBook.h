// The wrong-answer book: the items the student last answered wrong, kept in the student's own
// database (beside the settings) in tables of its own, so clearing the score records leaves it be.
#pragma once
#include <vector>

struct sqlite3;

struct WrongItem {
    int paperId = 0;          // e.g. 201406
    char section = 'A';       // 'A', 'B' or 'C'
    int number = 0;           // 1-based: Section A question, Section B conversation; 1 for Section C
    long long lastWrong = 0;  // when it was last answered wrong (seconds since the epoch)
    int timesWrong = 0;
};

class WrongBook {
public:
    static void addWrong(int paperId, char section, int number);  // times += 1, last = now
    static void remove(int paperId, char section, int number);    // answered right from the book
    static std::vector<WrongItem> items();                        // newest first (ties: latest write first)
    // The same two writes inside the caller's transaction on the student's database; false rolls it back.
    static bool addWrongIn(sqlite3* db, int paperId, char section, int number);
    static bool removeIn(sqlite3* db, int paperId, char section, int number);

    // Creates or updates the book's tables inside the caller's transaction.
    static bool migrateIn(sqlite3* db);
    // The version the book's tables are migrated to on the first write.
    static int schemaVersion();
};
