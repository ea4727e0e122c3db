// The app's own tables in the student's database (beside the settings store's): each set of tables
// keeps its schema version under its own name in table `meta` and is migrated step by step.
#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

// The version stored under `name`; 0 before the first migration.
int storedTablesVersion(sqlite3* db, const char* name);
// Runs the steps after the stored version, inside the caller's write transaction, so a failed step
// leaves the previous version whole; `who` names the tables in the log.
bool migrateTables(sqlite3* db, const char* name, const char* const* steps, size_t count, const char* who);

namespace usertables {

// As migrateTables, for steps that are more than one statement of SQL (a step that binds values).
bool migrate(sqlite3* db, const char* name, const std::vector<std::function<bool(sqlite3*)>>& steps,
             const char* who);
// One SQL statement of no rows; false (logged under `who`) on a failure.
bool exec(sqlite3* db, const char* sql, const char* who);
// Prepares `sql`, binds `values` to ?1.. as integers and, at `textAt` (1-based, 0: none), the
// one-letter section as text; runs it once.
bool run(sqlite3* db, const char* sql, std::initializer_list<long long> values, int textAt, char section,
         const char* who);

// Prepares `sql`, binds `values` to ?1.. as integers and hands each row to `row`; false (logged
// under `who`) when the statement cannot be prepared.
bool eachRow(sqlite3* db, const char* sql, std::initializer_list<long long> values,
             const std::function<void(sqlite3_stmt*)>& row, const char* who);
// An item's key from a row's columns `first` … `first + 2`: paper, section letter ('A' when empty),
// number.
void readItem(sqlite3_stmt* stmt, int first, int& paperId, char& section, int& number);

}  // namespace usertables
