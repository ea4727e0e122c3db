// One Section A question (a short dialogue with one four-option question), and its loader.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

class ModeA_ques {
public:
    // Every Section A question of the paper, in the table's stored order; empty when none or on failure.
    static std::vector<std::unique_ptr<ModeA_ques>> getQuesBySet(int testSet);

    std::array<std::string, 4> options;  // A, B, C, D
    int answer = 0;                      // 1 = A ... 4 = D
    std::string transcript;              // line breaks restored
    std::string analysis;                // as stored
    int audioSet = 0;
    int audioNo = 0;
};
