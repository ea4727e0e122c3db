// The app's own tables in the student's database (beside the settings store's): each set of tables
// keeps its schema version under its own name in table `meta` and is migrated step by step.
#pragma once
#include <sqlite3.h>

#include <cstddef>

// The version stored under `name`; 0 before the first migration.
int storedTablesVersion(sqlite3* db, const char* name);
// Runs the steps after the stored version, inside the caller's write transaction, so a failed step
// leaves the previous version whole; `who` names the tables in the log.
bool migrateTables(sqlite3* db, const char* name, const char* const* steps, size_t count, const char* who);
