// The direction texts of the three classic sections (their kinds hold them), as the frames and
// tests have always asked for them.
#pragma once
#include <string>

class TipManage {
public:
    // Each call returns a fresh copy: callers may change it freely.
    static std::string TipA();
    static std::string TipB();
    static std::string TipC();
};
