#include "bank/UserTables.h"

#include <sqlite3.h>

#include "base/Log.h"

namespace userTables {

int storedVersion(sqlite3* db, const char* name) {
    int version = 0;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select value from meta where name = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return version;
}

bool migrate(sqlite3* db, const char* name, std::span<const char* const> steps, const char* who) {
    const int target = static_cast<int>(steps.size());
    int version = storedVersion(db, name);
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

}  // namespace userTables
