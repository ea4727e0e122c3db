// One Section C passage with its blanks to type, and its loader.
#pragma once
#include <memory>
#include <string>
#include <vector>

class ModeC_ques {
public:
    // The paper's passage; never null, empty fields when the paper has none.
    static std::unique_ptr<ModeC_ques> getQuesBySet(int testSet);

    int audioSet = 0;
    std::vector<std::string> blankTexts;  // per blank, line breaks restored
    std::vector<std::string> answers;     // per blank, line breaks restored
    std::vector<std::string> altAnswers;  // per blank, "#" when there is no alternative
    std::string transcript;               // line breaks restored
    std::string analysis;                 // line breaks restored
};
