/*
 * Writes marking events to the `answer_log` table and reads them back for a span of days. A row is
 * added inside a transaction the caller already holds, on the caller's connection, and a false
 * result tells the caller to fail the whole batch. Adding first brings the table up to the newest
 * schema step, while reading opens the store itself and only looks at the stored version.
 */
#include "bank/AnswerLog.h"

#include <sqlite3.h>

#include <iterator>

#include "bank/UserTables.h"
#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {
const char kVersionName[] = "answer log schema";
const char kWhat[] = "answer log";

// Each step takes the log from the version before it to its own; steps are only ever appended.
const char* const kMigrations[] = {
    // 1: one row per marking event.
    "create table answer_log(id integer primary key, paper integer not null, section text not null,"
    " number integer not null, kind integer not null, marked integer not null, right_count integer not null,"
    " day integer not null, at integer not null);"
    "create index answer_log_day on answer_log(day)",
    // 2: each question's mark, for the share right by kind of question.
    "alter table answer_log add column rights text not null default ''",
};

bool migrate(sqlite3* db) {
    return migrateTables(db, kVersionName, kMigrations, std::size(kMigrations), kWhat);
}
}  // namespace

int AnswerLog::schemaVersion() {
    // The version is the count of steps, 2 now, so appending a step raises it with no other
    // change.
    return static_cast<int>(std::size(kMigrations));
}

bool AnswerLog::addIn(sqlite3* db, const Row& row) {
    // A row without a paper or without marked questions is skipped as a success, so the rest of
    // the caller's transaction still stands: a counted page with paper 0 keeps its score counters
    // and logs nothing.
    if (row.paperId <= 0 || row.marked <= 0) return true;
    if (!migrate(db)) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "insert into answer_log(paper, section, number, kind, marked, right_count, day, at,"
            " rights) values(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
            -1, &stmt, nullptr) != SQLITE_OK) {
        stage::log("answer log: %s", sqlite3_errmsg(db));
        return false;
    }
    // The column is text, so the single letter becomes a string; SQLITE_TRANSIENT makes SQLite
    // copy it from this local array.
    const char section[2] = {row.section, '\0'};
    sqlite3_bind_int(stmt, 1, row.paperId);
    sqlite3_bind_text(stmt, 2, section, 1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 3, row.number);
    sqlite3_bind_int(stmt, 4, static_cast<int>(row.kind));
    sqlite3_bind_int(stmt, 5, row.marked);
    sqlite3_bind_int(stmt, 6, row.right);
    sqlite3_bind_int64(stmt, 7, row.day);
    sqlite3_bind_int64(stmt, 8, row.at);
    sqlite3_bind_text(stmt, 9, row.rights.c_str(), -1, SQLITE_TRANSIENT);
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) stage::log("answer log: %s", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return ok;
}

std::vector<AnswerLog::Row> AnswerLog::rows(int64_t fromDay, int64_t toDay) {
    std::vector<Row> out;
    stage::SettingsStore::getInstance()->read([&](sqlite3* db) {
        // Below version 1 the table has not been created, so the result stays empty without a
        // failing select.
        if (storedTablesVersion(db, kVersionName) < 1) return;
        usertables::eachRow(
            db,
            "select paper, section, number, kind, marked, right_count, day, at, rights from answer_log"
            " where day between ?1 and ?2 order by day, id",
            {fromDay, toDay},
            [&](sqlite3_stmt* stmt) {
                Row r;
                usertables::readItem(stmt, 0, r.paperId, r.section, r.number);
                int kind = sqlite3_column_int(stmt, 3);
                // A stored number other than 1 or 2 reads as Practice, so no value outside the
                // enum gets in.
                r.kind = kind == 1 ? Kind::Test : kind == 2 ? Kind::Mock : Kind::Practice;
                r.marked = sqlite3_column_int(stmt, 4);
                r.right = sqlite3_column_int(stmt, 5);
                r.day = sqlite3_column_int64(stmt, 6);
                r.at = sqlite3_column_int64(stmt, 7);
                const unsigned char* rights = sqlite3_column_text(stmt, 8);
                // SQLite hands back a null pointer for a NULL column, and a std::string must not
                // be built from one. Rows older than step 2 hold the empty default.
                r.rights = rights ? reinterpret_cast<const char*>(rights) : "";
                out.push_back(r);
            },
            kWhat);
    });
    return out;
}
