#include "bank/WrongBook.h"

#include <sqlite3.h>

#include <ctime>
#include <iterator>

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

bool validItem(int paperId, char section, int number) {
    return paperId > 0 && (section == 'A' || section == 'B' || section == 'C') && number > 0;
}

int storedVersion(sqlite3* db) {
    int version = 0;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select value from meta where name = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, kVersionName, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return version;
}

// Runs inside the caller's write transaction, so a failed step leaves the previous version whole.
bool migrate(sqlite3* db) {
    int version = storedVersion(db);
    const int target = static_cast<int>(std::size(kMigrations));
    if (version >= target) return true;
    for (int v = version; v < target; ++v) {
        char* message = nullptr;
        if (sqlite3_exec(db, kMigrations[v], nullptr, nullptr, &message) != SQLITE_OK) {
            stage::log("wrong book: migration to version %d failed (%s)", v + 1, message ? message : "");
            sqlite3_free(message);
            return false;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "insert or replace into meta(name, value) values(?, ?)", -1, &stmt,
                                 nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(stmt, 1, kVersionName, -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, target);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    return ok;
}

// Prepares `sql`, binds the item's key to ?1..?3 and the extra integers after it, runs it once.
bool runOnItem(sqlite3* db, const char* sql, int paperId, char section, int number,
               std::initializer_list<long long> extra = {}) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        stage::log("wrong book: %s", sqlite3_errmsg(db));
        return false;
    }
    const char text[2] = {section, '\0'};
    sqlite3_bind_int(stmt, 1, paperId);
    sqlite3_bind_text(stmt, 2, text, 1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 3, number);
    int index = 4;
    for (long long value : extra) sqlite3_bind_int64(stmt, index++, value);
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}
}  // namespace

int WrongBook::schemaVersion() {
    return static_cast<int>(std::size(kMigrations));
}

bool WrongBook::addWrongIn(sqlite3* db, int paperId, char section, int number) {
    if (!validItem(paperId, section, number)) {
        stage::log("wrong book: refused item %d %c %d", paperId, section, number);
        return true;  // nothing of it to store; the rest of the event stands
    }
    const long long now = static_cast<long long>(time(nullptr));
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
            item.paperId = sqlite3_column_int(stmt, 0);
            const unsigned char* section = sqlite3_column_text(stmt, 1);
            item.section = section && section[0] ? static_cast<char>(section[0]) : 'A';
            item.number = sqlite3_column_int(stmt, 2);
            item.lastWrong = sqlite3_column_int64(stmt, 3);
            item.timesWrong = sqlite3_column_int(stmt, 4);
            out.push_back(item);
        }
        sqlite3_finalize(stmt);
    });
    return out;
}
