/*
 * Builds an SQLite file by running the schema text, the caller's statements and a version stamp as
 * one script, and hands the first thing that goes wrong back as text.
 */
#include "bank/BankDbBuilder.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace bankdb {
namespace {
std::string readSchema() {
    return sourceText("app/bank/english_schema.sql");
}
}  // namespace

std::string sourceText(const std::string& path) {
    std::ifstream in(QUORVEL_SOURCE_DIR "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string build(const std::string& path, const std::string& sql, int version) {
    std::string schema = readSchema();
    if (schema.empty()) return "cannot read the schema";
    // If an earlier file stayed, the schema would be run against its existing tables.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
    } else {
        // sqlite3_exec stops at the first failing statement, so a bad `sql` is neither committed
        // nor stamped with the version.
        std::string script =
            "begin;" + schema + sql + ";commit;pragma user_version=" + std::to_string(version);
        char* message = nullptr;
        if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            error = message ? message : "exec failed";
        sqlite3_free(message);
    }
    // SQLite can hand out a handle even when opening fails, so both paths close it; closing also
    // rolls back a transaction left open.
    sqlite3_close(db);
    return error;
}

}  // namespace bankdb
