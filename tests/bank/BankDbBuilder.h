// Builds question databases from the committed schema, for the bank's tests and benchmarks.
#pragma once
#include <string>

namespace bankdb {

// The text of a file of the source tree ("app/bank/english_schema.sql"); "" when unreadable.
std::string sourceText(const std::string& path);

// Creates `path` afresh: the schema, then `sql`, then PRAGMA user_version = `version`.
// Returns an empty text on success, else what went wrong.
std::string build(const std::string& path, const std::string& sql, int version = 1);

}  // namespace bankdb
