#include "bank/UserTables.h"

#include "base/Log.h"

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
    int version = storedTablesVersion(db, name);
    const int target = static_cast<int>(count);
    if (version >= target) return true;
    for (int v = version; v < target; ++v) {
        char* message = nullptr;
        if (sqlite3_exec(db, steps[v], nullptr, nullptr, &message) != SQLITE_OK) {
            stage::log("%s: migration to version %d failed (%s)", who, v + 1, message ? message : "");
            sqlite3_free(message);
            return false;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "insert or replace into meta(name, value) values(?, ?)", -1, &stmt,
                                 nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, target);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    return ok;
}
