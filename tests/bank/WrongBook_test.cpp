// The wrong-answer book's storage: counting, order, removal, restarts, and its independence from
// the score records.
#include "bank/WrongBook.h"

#include <sqlite3.h>

#include <ctime>
#include <string>
#include <tuple>

#include "bank/BankFixture.h"
#include "bank/ScoreCounters.h"
#include "platform/SettingsStore.h"

namespace {

// (paper, section, number, times wrong) of each item, newest first.
using Entry = std::tuple<int, char, int, int>;

// Drops lastWrong, which differs from run to run, so the rest can be compared with literal lists.
// The order of items() is kept, so each comparison checks the order too.
std::vector<Entry> book() {
    std::vector<Entry> out;
    for (const WrongItem& item : WrongBook::items())
        out.emplace_back(item.paperId, item.section, item.number, item.timesWrong);
    return out;
}

class WrongBookTest : public BankFixture {};

TEST_F(WrongBookTest, WrongAnswersCountUpNewestFirstAndARightOneRemovesTheItem) {
    EXPECT_TRUE(book().empty());
    // Taken before the first write as the lower bound for lastWrong. The times are whole seconds,
    // so both bounds below are inclusive.
    const long long before = static_cast<long long>(time(nullptr));
    WrongBook::addWrong(201406, 'A', 3);
    WrongBook::addWrong(201312, 'B', 1);
    WrongBook::addWrong(200912, 'C', 1);
    // The same item again: its count goes from 1 to 2 and it moves from the oldest place to the
    // front, with no second row.
    WrongBook::addWrong(201406, 'A', 3);
    // All in one second: the latest write comes first.
    EXPECT_EQ(book(), (std::vector<Entry>{{201406, 'A', 3, 2}, {200912, 'C', 1, 1}, {201312, 'B', 1, 1}}));
    const WrongItem first = WrongBook::items().front();
    EXPECT_GE(first.lastWrong, before);
    EXPECT_LE(first.lastWrong, static_cast<long long>(time(nullptr)));

    WrongBook::remove(201406, 'A', 3);
    WrongBook::remove(201406, 'A', 4);  // not in the book: nothing happens
    EXPECT_EQ(book(), (std::vector<Entry>{{200912, 'C', 1, 1}, {201312, 'B', 1, 1}}));

    stage::SettingsStore::getInstance()->reload();
    EXPECT_EQ(book(), (std::vector<Entry>{{200912, 'C', 1, 1}, {201312, 'B', 1, 1}})) << "after a restart";
}

TEST_F(WrongBookTest, BadItemsAreRefusedAndClearingTheRecordsLeavesTheBook) {
    // Each tuple breaks one rule: paper 0, section D, a lower-case section, number 0, a negative
    // paper. Only the first names std::tuple, which fixes the element type for the rest.
    for (auto [paper, section, number] :
         {std::tuple{0, 'A', 1}, {201406, 'D', 1}, {201406, 'a', 1}, {201406, 'B', 0}, {-5, 'C', 1}})
        WrongBook::addWrong(paper, section, number);
    EXPECT_TRUE(book().empty());

    WrongBook::addWrong(201406, 'B', 2);
    // Changes the counters only, so the item's count below is still 1.
    ScoreCounters::addAnswer(ScoreCounters::Section::B, false);
    ScoreCounters::clearAll();
    EXPECT_EQ(book(), (std::vector<Entry>{{201406, 'B', 2, 1}}));
    EXPECT_EQ(ScoreCounters::read().doB, 0);
}

TEST_F(WrongBookTest, ItsTablesCarryTheirSchemaVersionBesideTheSettings) {
    WrongBook::addWrong(201406, 'A', 1);
    // Stays -1 when the row is missing. If the prepare fails, stmt is null, the step does not
    // return SQLITE_ROW and finalizing null does nothing.
    int version = -1;
    bool settingsTable = false;
    stage::SettingsStore::getInstance()->read([&](sqlite3* db) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "select value from meta where name = 'wrong book schema'", -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_prepare_v2(db, "select 1 from sqlite_master where name = 'settings'", -1, &stmt, nullptr);
        settingsTable = sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
    });
    EXPECT_EQ(version, WrongBook::schemaVersion());
    EXPECT_TRUE(settingsTable);
    EXPECT_FALSE(stage::SettingsStore::getInstance()->hasKey("wrong book schema")) << "not a settings key";
}

}  // namespace
