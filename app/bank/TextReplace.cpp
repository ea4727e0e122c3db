#include "bank/TextReplace.h"

#include "base/Log.h"

std::string& replace_all_distinct(std::string& str, const std::string& from, const std::string& to) {
    // An empty pattern matches again right after each insertion, so the loop would never end.
    if (from.empty()) {
        stage::log("replace_all_distinct: empty pattern, text left unchanged");
        return str;
    }
    size_t pos = str.find(from);
    if (pos == std::string::npos) return str;
    // One pass into a new text: replacing in place moves the rest of the text at every match,
    // which made a long text with many breaks quadratic.
    std::string out;
    out.reserve(str.size());
    size_t done = 0;
    for (; pos != std::string::npos; pos = str.find(from, done)) {
        out.append(str, done, pos - done);
        out += to;
        done = pos + from.size();
    }
    out.append(str, done, std::string::npos);
    str.swap(out);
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
