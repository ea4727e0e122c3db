// The direction texts of the three listening sections, shown in the frames' direction panels.
#pragma once
#include <string>

class TipManage {
public:
    // Each call returns a fresh copy: callers may change it freely.
    static std::string TipA();
    static std::string TipB();
    static std::string TipC();
};
