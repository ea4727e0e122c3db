// The study tools' own tables in the student's database: each set versioned by a name in `meta`,
// migrated inside the caller's write transaction by steps that are only ever appended.
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

struct sqlite3;

namespace usertables {

// 0 while the set has never been created.
int storedVersion(sqlite3* db, const char* name);
// Runs the steps from the stored version on and records the last; false (logged under `what`) when
// one fails, and the caller's transaction is rolled back whole.
bool migrate(sqlite3* db, const char* name, const std::vector<std::function<bool(sqlite3*)>>& steps,
             const char* what);
// One SQL statement of no rows; false (logged under `what`) on a failure.
bool exec(sqlite3* db, const char* sql, const char* what);
// Prepares `sql`, binds `values` to ?1.. as integers and text at `textAt` (1-based, 0: none) as the
// one-letter section, runs it once.
bool run(sqlite3* db, const char* sql, std::initializer_list<long long> values, int textAt, char section,
         const char* what);

}  // namespace usertables
