// In-place replacement of every occurrence of a text, the two ways the loaders and tools need.
#pragma once
#include <string>

// Replaces left to right and never rescans a replacement, so `to` may contain `from`. An empty
// `from` logs and changes nothing.
std::string& replace_all_distinct(std::string& str, const std::string& from, const std::string& to);
// Restarts from the beginning after each replacement, so occurrences formed by a replacement are
// replaced too. `from` must not be empty nor occur in `to` (such calls log and change nothing).
std::string& replace_all(std::string& str, const std::string& from, const std::string& to);
