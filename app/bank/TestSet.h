// The catalogue of the ten past papers, newest first: the paper ids every query is keyed by and
// the names shown to the user.
#pragma once
#include <string>

struct TS {
    int id = 0;
    std::string name;
};

class TestSet {
public:
    static const TS* getTests();
    static int getTestSetNum();
    // A copy of the first entry with `id`, or an entry with id 0 and an empty name.
    static TS getTestNameById(int id);

    static const TS tests[10];
};
