// One Section B conversation with its two or three four-option questions, and its loader.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

class ModeB_ques {
public:
    // The paper's conversations by set number, each with its questions in question order.
    static std::vector<std::unique_ptr<ModeB_ques>> getQuesBySet(int testSet);

    int setid = 0;
    std::vector<int> answers;                         // per question, 1 = A ... 4 = D
    std::vector<std::array<std::string, 4>> options;  // per question, A to D
    std::string analysis;                             // line breaks restored
    std::string transcript;                           // line breaks restored
    int audioSet = 0;
    int audioNo = 0;  // the same value as setid
};
