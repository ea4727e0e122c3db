#include "bank/TextReplace.h"

#include "base/Log.h"

std::string& replace_all_distinct(std::string& str, const std::string& from, const std::string& to) {
    // An empty pattern matches again right after each insertion, so the loop would never end.
    if (from.empty()) {
        stage::log("replace_all_distinct: empty pattern, text left unchanged");
        return str;
    }
    for (size_t pos = str.find(from); pos != std::string::npos; pos = str.find(from, pos + to.size()))
        str.replace(pos, from.size(), to);
    return str;
}

std::string& replace_all(std::string& str, const std::string& from, const std::string& to) {
    // Either would make the loop below run forever.
    if (from.empty() || to.find(from) != std::string::npos) {
        stage::log("replace_all: replacement \"%s\" would never end for pattern \"%s\", text left unchanged",
                   to.c_str(), from.c_str());
        return str;
    }
    for (size_t pos = str.find(from); pos != std::string::npos; pos = str.find(from))
        str.replace(pos, from.size(), to);
    return str;
}
