/*
 * Wraps SQLite's C interface for schema versions and small statements. migrateTables turns SQL
 * texts into functions for usertables::migrate, which compares the stored version with the number
 * of steps, runs those left and records the new version last. Table meta must already exist for
 * that record to be written, and the transaction is the caller's.
 */
#include "bank/UserTables.h"

#include "base/Log.h"

namespace {

bool recordVersion(sqlite3* db, const char* name, int version) {
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "insert or replace into meta(name, value) values(?, ?)", -1, &stmt,
                                 nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, version);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    return ok;
}

}  // namespace

// Gives 0 for a missing row and also when the query cannot be prepared, as when there is no meta
// table.
int storedTablesVersion(sqlite3* db, const char* name) {
    int version = 0;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select value from meta where name = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return version;
}

bool migrateTables(sqlite3* db, const char* name, const char* const* steps, size_t count, const char* who) {
    std::vector<std::function<bool(sqlite3*)>> runs;
    // Each lambda copies the pointer, not the SQL text; that is enough because the steps run
    // before this function returns.
    for (size_t i = 0; i < count; ++i)
        runs.push_back([sql = steps[i], who](sqlite3* d) { return usertables::exec(d, sql, who); });
    return usertables::migrate(db, name, runs, who);
}

namespace usertables {

bool migrate(sqlite3* db, const char* name, const std::vector<std::function<bool(sqlite3*)>>& steps,
             const char* who) {
    const int version = storedTablesVersion(db, name);
    const int target = static_cast<int>(steps.size());
    // Tables already at or beyond the target are left as they are, which counts as success.
    if (version >= target) return true;
    // steps[v] leads from version v to v + 1: with 1 stored and three steps, steps[1] and steps[2]
    // run and 3 is recorded.
    for (int v = version; v < target; ++v) {
        if (!steps[static_cast<size_t>(v)](db)) {
            stage::log("%s: migration to version %d failed", who, v + 1);
            return false;
        }
    }
    return recordVersion(db, name, target);
}

// sqlite3_exec runs every statement in the text, so one migration step may hold several separated
// by semicolons. SQLite allocates the message, hence sqlite3_free.
bool exec(sqlite3* db, const char* sql, const char* who) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    stage::log("%s: %s", who, message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

bool run(sqlite3* db, const char* sql, std::initializer_list<long long> values, int textAt, char section,
         const char* who) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        stage::log("%s: %s", who, sqlite3_errmsg(db));
        return false;
    }
    const char text[2] = {section, '\0'};
    int index = 1;
    for (long long value : values) {
        // The letter takes a slot without using up a value: values {201406, 3} with textAt 2 bind
        // as 201406, letter, 3.
        if (index == textAt) sqlite3_bind_text(stmt, index++, text, 1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, index++, value);
    }
    // The loop cannot reach a slot after the last value: with two values and textAt 3 the letter
    // is bound here.
    if (index == textAt) sqlite3_bind_text(stmt, index, text, 1, SQLITE_TRANSIENT);
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) stage::log("%s: %s", who, sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return ok;
}

// The statement stays owned here: `row` may read its columns but must not finalize it or keep it.
bool eachRow(sqlite3* db, const char* sql, std::initializer_list<long long> values,
             const std::function<void(sqlite3_stmt*)>& row, const char* who) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        stage::log("%s: %s", who, sqlite3_errmsg(db));
        return false;
    }
    int index = 1;
    for (long long value : values) sqlite3_bind_int64(stmt, index++, value);
    while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
    sqlite3_finalize(stmt);
    return true;
}

void readItem(sqlite3_stmt* stmt, int first, int& paperId, char& section, int& number) {
    paperId = sqlite3_column_int(stmt, first);
    const unsigned char* letter = sqlite3_column_text(stmt, first + 1);
    section = letter && letter[0] ? static_cast<char>(letter[0]) : 'A';
    number = sqlite3_column_int(stmt, first + 2);
}

}  // namespace usertables
