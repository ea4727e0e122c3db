// The kind of each Section A and B question ("inference", "reason", …), from the bank's table of
// its own; empty for a bank built before it (the gateway logs that once).
#pragma once
#include <map>
#include <string>
#include <tuple>

class QuestionTypes {
public:
    // paper, section, number (the Section A question or the Section B conversation), question
    // within it (1 for Section A).
    using Key = std::tuple<int, char, int, int>;
    static std::map<Key, std::string> load();
};
