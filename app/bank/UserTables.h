// The app's own tables in the student's database (the wrong-answer book, the mock exam records):
// each set carries its schema version in the store's `meta` table and is migrated, step by step,
// inside the caller's write transaction, so a failed step leaves the previous version whole.
#pragma once
#include <span>

struct sqlite3;

namespace userTables {

// The version stored under `name`; 0 before the first migration.
int storedVersion(sqlite3* db, const char* name);
// Runs the steps past the stored version (steps are only ever appended); false when one failed,
// logged with `who`.
bool migrate(sqlite3* db, const char* name, std::span<const char* const> steps, const char* who);

}  // namespace userTables
