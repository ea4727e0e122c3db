/*
 * Keeps one row per wrongly answered item in wrong_items, with a count and the time of the last
 * miss. addWrong and remove check the item, open a transaction on the settings store and pass its
 * database to addWrongIn or removeIn, which a caller with its own transaction can use directly.
 * Both migrate before they touch the table, so no setup call is needed; items only reads and never
 * creates it.
 */
#include "bank/WrongBook.h"

#include <sqlite3.h>

#include <ctime>
#include <iterator>

#include "bank/SectionKind.h"
#include "bank/UserTables.h"
#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {
const char kVersionName[] = "wrong book schema";

// Each step takes the tables from the version before it to its own; steps are only ever appended.
const char* const kMigrations[] = {
    // 1: one row per item; `seq` orders writes made within the same second.
    "create table wrong_items(paper integer not null, section text not null, number integer not null,"
    " last_wrong integer not null, times_wrong integer not null, seq integer not null,"
    " primary key(paper, section, number))",
};

// Numbers count from 1 and the letter must be one sectionKinds knows, so 201406 'A' 0 is refused.
bool validItem(int paperId, char section, int number) {
    return paperId > 0 && sectionKinds::byLetter(section) && number > 0;
}

int storedVersion(sqlite3* db) {
    return storedTablesVersion(db, kVersionName);
}

bool migrate(sqlite3* db) {
    return migrateTables(db, kVersionName, kMigrations, std::size(kMigrations), "wrong book");
}

// Prepares `sql`, binds the item's key to ?1..?3 and the extra integers after it, runs it once.
bool runOnItem(sqlite3* db, const char* sql, int paperId, char section, int number,
               std::initializer_list<long long> extra = {}) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        stage::log("wrong book: %s", sqlite3_errmsg(db));
        return false;
    }
    // The section column is text, so the letter is bound as a one-character string;
    // SQLITE_TRANSIENT makes SQLite take its own copy of this local array.
    const char text[2] = {section, '\0'};
    sqlite3_bind_int(stmt, 1, paperId);
    sqlite3_bind_text(stmt, 2, text, 1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 3, number);
    // The key fills ?1 to ?3, so extra values start at ?4: addWrongIn passes the time there,
    // removeIn nothing.
    int index = 4;
    for (long long value : extra) sqlite3_bind_int64(stmt, index++, value);
    // A delete that matches no row ends in SQLITE_DONE too, so removing an absent item counts as
    // success.
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}
}  // namespace

bool WrongBook::migrateIn(sqlite3* db) {
    return migrate(db);
}

// The number of steps is the version, so appending a step raises it; with the one step above it is
// 1.
int WrongBook::schemaVersion() {
    return static_cast<int>(std::size(kMigrations));
}

bool WrongBook::addWrongIn(sqlite3* db, int paperId, char section, int number) {
    if (!validItem(paperId, section, number)) {
        stage::log("wrong book: refused item %d %c %d", paperId, section, number);
        return true;  // nothing of it to store; the rest of the event stands
    }
    const long long now = static_cast<long long>(time(nullptr));
    // In an empty table, missing item X gives it times_wrong 1 and seq 1, then item Y gets seq 2;
    // missing X again takes the conflict branch and leaves it with times_wrong 2 and seq 3, ahead
    // of Y even within the same second. A failed migration skips the write and returns false.
    return migrate(db) &&
           runOnItem(db,
                     "insert into wrong_items(paper, section, number, last_wrong, times_wrong, seq)"
                     " values(?1, ?2, ?3, ?4, 1, (select coalesce(max(seq), 0) + 1 from wrong_items))"
                     " on conflict(paper, section, number) do update set last_wrong = ?4,"
                     " times_wrong = times_wrong + 1,"
                     " seq = (select coalesce(max(seq), 0) + 1 from wrong_items)",
                     paperId, section, number, {now});
}

bool WrongBook::removeIn(sqlite3* db, int paperId, char section, int number) {
    // addWrongIn stores no such key, so there is nothing to delete and the caller's transaction
    // may go on.
    if (!validItem(paperId, section, number)) return true;
    return migrate(db) &&
           runOnItem(db, "delete from wrong_items where paper = ?1 and section = ?2 and number = ?3", paperId,
                     section, number);
}

void WrongBook::addWrong(int paperId, char section, int number) {
    if (!validItem(paperId, section, number)) {
        stage::log("wrong book: refused item %d %c %d", paperId, section, number);
        return;
    }
    stage::SettingsStore::getInstance()->transaction(
        [&](sqlite3* db) { return addWrongIn(db, paperId, section, number); });
}

void WrongBook::remove(int paperId, char section, int number) {
    if (!validItem(paperId, section, number)) return;
    stage::SettingsStore::getInstance()->transaction(
        [&](sqlite3* db) { return removeIn(db, paperId, section, number); });
}

std::vector<WrongItem> WrongBook::items() {
    std::vector<WrongItem> out;
    stage::SettingsStore::getInstance()->read([&](sqlite3* db) {
        // Before the first wrong answer the table does not exist yet: an empty book.
        if (storedVersion(db) < 1) return;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db,
                               "select paper, section, number, last_wrong, times_wrong from wrong_items"
                               " order by last_wrong desc, seq desc",
                               -1, &stmt, nullptr) != SQLITE_OK) {
            stage::log("wrong book: %s", sqlite3_errmsg(db));
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            WrongItem item;
            usertables::readItem(stmt, 0, item.paperId, item.section, item.number);
            item.lastWrong = sqlite3_column_int64(stmt, 3);
            item.timesWrong = sqlite3_column_int(stmt, 4);
            out.push_back(item);
        }
        sqlite3_finalize(stmt);
    });
    return out;
}
