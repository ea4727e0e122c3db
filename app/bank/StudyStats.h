// What the statistics screen shows, worked out from the answer log: the answers of each of the last
// 30 days by kind, the share right per section, the days in a row with any answer, and the mock
// exams' scores in order, and the share right per kind of question.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bank/AnswerLog.h"
#include "bank/QuestionTypes.h"

struct StudyStats {
    static constexpr int kDays = 30;

    struct Day {
        int64_t day = 0;
        int practice = 0, test = 0, mock = 0;  // questions (blanks) answered
        int total() const { return practice + test + mock; }
    };
    struct Share {
        int right = 0, done = 0;
        int percent() const { return done > 0 ? (right * 100 + done / 2) / done : 0; }
    };

    std::array<Day, kDays> days;    // oldest first, the last one today
    std::array<Share, 3> sections;  // A, B, C over the same days
    int streak = 0;                 // days in a row with an answer, up to today (or yesterday)
    std::vector<int> mockScores;    // percent right of each mock exam sitting, oldest first
    // The share right per kind of question over the same days, the most answered first.
    std::vector<std::pair<std::string, Share>> types;

    // From the rows of the 30 days up to `today` (earlier rows are left out) and the questions'
    // kinds.
    static StudyStats from(const std::vector<AnswerLog::Row>& rows, int64_t today,
                           const std::map<QuestionTypes::Key, std::string>& kinds = {});
    // The same, read from the student's database.
    static StudyStats load(int64_t today);
};
