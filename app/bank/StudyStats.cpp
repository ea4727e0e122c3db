/*
 * Turns answer log rows into the statistics screen's figures. One pass over the rows fills the day
 * totals, the section shares and two temporary maps. The maps then become the mock scores and the
 * question types, and the streak is counted last, from the finished days.
 */
#include "bank/StudyStats.h"

#include <algorithm>
#include <cstddef>
#include <map>

StudyStats StudyStats::from(const std::vector<AnswerLog::Row>& rows, int64_t today,
                            const std::map<QuestionTypes::Key, std::string>& kinds) {
    StudyStats stats;
    // Both ends count: with today 19700 the window starts at 19671 in slot 0, and today is slot
    // 29.
    const int64_t first = today - (kDays - 1);
    for (int i = 0; i < kDays; ++i) stats.days[static_cast<size_t>(i)].day = first + i;
    // A mock sitting is the answers of one day and paper; its score is their share right.
    std::map<std::pair<int64_t, int>, Share> mocks;
    std::map<std::string, Share> byType;
    for (const AnswerLog::Row& r : rows) {
        if (r.day < first || r.day > today) continue;
        Day& d = stats.days[static_cast<size_t>(r.day - first)];
        switch (r.kind) {
            case AnswerLog::Kind::Practice:
                d.practice += r.marked;
                break;
            case AnswerLog::Kind::Test:
                d.test += r.marked;
                break;
            case AnswerLog::Kind::Mock: {
                d.mock += r.marked;
                Share& s = mocks[{r.day, r.paperId}];
                s.right += r.right;
                s.done += r.marked;
                break;
            }
        }
        // One character a question, while the kinds are keyed from 1, hence q + 1. A question
        // without a known kind is left out of the types only.
        for (size_t q = 0; q < r.rights.size(); ++q) {
            auto kind = kinds.find({r.paperId, r.section, r.number, static_cast<int>(q) + 1});
            if (kind == kinds.end()) continue;
            Share& s = byType[kind->second];
            s.right += r.rights[q] == '1';
            ++s.done;
        }
        if (r.section >= 'A' && r.section <= 'C') {
            Share& s = stats.sections[static_cast<size_t>(r.section - 'A')];
            s.right += r.right;
            s.done += r.marked;
        }
    }
    for (const auto& [key, share] : mocks) stats.mockScores.push_back(share.percent());
    stats.types.assign(byType.begin(), byType.end());
    // Stable, so kinds with equal counts stay in the map's name order.
    std::stable_sort(stats.types.begin(), stats.types.end(),
                     [](const auto& a, const auto& b) { return a.second.done > b.second.done; });
    // A day without answers yet today does not break the run of the days before it.
    int i = kDays - 1;
    if (stats.days[static_cast<size_t>(i)].total() == 0) --i;
    // With answers only in slots 27 and 28, the count starts at 28 and stops at 26: a streak of 2.
    for (; i >= 0 && stats.days[static_cast<size_t>(i)].total() > 0; --i) ++stats.streak;
    return stats;
}

StudyStats StudyStats::load(int64_t today) {
    return from(AnswerLog::rows(today - (kDays - 1), today), today, QuestionTypes::load());
}
