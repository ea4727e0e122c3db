// 跟读's record: the latest score per sentence, the days practised, restarts, and what it refuses.
#include "bank/ShadowBook.h"

#include <ctime>

#include "bank/BankFixture.h"
#include "bank/ScoreCounters.h"
#include "platform/SettingsStore.h"

namespace {

// Tests the record of shadowing practice, which keeps one score per sentence of an audio file and,
// separately, the days on which anything was saved. This helper builds a score from its marks: '1'
// is a word heard, '-' one that is not scored, and any other character counts as scored but not
// heard. So \"1101-\" gives heard 3 and scored 4. Building the counts from the marks keeps them in
// agreement; the refusal test writes its contradictory scores by hand. Scores are saved under the
// audio name and sentence number and read back as a map by sentence.
ShadowScore scoreOf(const std::string& marks, long long at = 0) {
    ShadowScore s;
    for (char c : marks) {
        s.heard += c == '1';
        s.scored += c != '-';
    }
    s.marks = marks;
    s.at = at;
    return s;
}

class ShadowBookTest : public BankFixture {};

}  // namespace

TEST_F(ShadowBookTest, TheLatestScoreOfASentenceIsKeptAcrossARestart) {
    EXPECT_TRUE(ShadowBook::scoresOf("201312B1").empty());
    EXPECT_EQ(ShadowBook::practiceDays(), 0);
    EXPECT_TRUE(ShadowBook::save("201312B1", 2, scoreOf("1101-")));
    // Saving the same sentence again replaces its score. The 4 heard checked below come from this
    // call alone; adding both would give 7.
    EXPECT_TRUE(ShadowBook::save("201312B1", 2, scoreOf("1111-")));
    EXPECT_TRUE(ShadowBook::save("201312B1", 5, scoreOf("00")));
    EXPECT_TRUE(ShadowBook::save("201406a1", 0, scoreOf("1")));

    stage::SettingsStore::getInstance()->reload();
    std::map<int, ShadowScore> kept = ShadowBook::scoresOf("201312B1");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[2].marks, "1111-");
    EXPECT_EQ(kept[2].heard, 4);
    EXPECT_EQ(kept[2].scored, 4);
    // The score was passed with time 0, so the book has filled in a time of its own.
    EXPECT_GT(kept[2].at, 0);
    EXPECT_EQ(kept[5].heard, 0);
    EXPECT_EQ(ShadowBook::scoresOf("201406a1").size(), 1u);
    // Clearing the score records is not clearing this.
    ScoreCounters::clearAll();
    EXPECT_EQ(ShadowBook::scoresOf("201312B1").size(), 2u);
}

TEST_F(ShadowBookTest, DaysCountOncePerLocalDay) {
    const long long now = static_cast<long long>(time(nullptr));
    const long long day = 86400;
    // These five saves fall on three days, since two pairs share a day. All of them go to the same
    // sentence, so the days must be kept even though the score is overwritten.
    for (long long at : {now, now, now - 3 * day, now - 3 * day + 1, now - 10 * day})
        ASSERT_TRUE(ShadowBook::save("201312B1", 1, scoreOf("10", at)));
    // Local midnight: one second before it and the moment itself are two days.
    std::time_t t = static_cast<std::time_t>(now - 20 * day);
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // The value -1 lets mktime work out whether daylight saving time applied on that date.
    local.tm_isdst = -1;
    const long long midnight = static_cast<long long>(mktime(&local));
    ASSERT_TRUE(ShadowBook::save("201312B1", 1, scoreOf("10", midnight - 1)));
    ASSERT_TRUE(ShadowBook::save("201312B1", 1, scoreOf("10", midnight)));
    // Three days from the loop and the two on either side of midnight make 5. Going back 20 days
    // keeps that pair clear of the earlier ones.
    EXPECT_EQ(ShadowBook::practiceDays(), 5);
}

TEST_F(ShadowBookTest, WhatCannotBeAScoreIsRefused) {
    struct Case {
        const char* audio;
        int seq;
        ShadowScore score;
    } cases[] = {
        {"", 0, scoreOf("1")},
        {"201312B1'; drop table shadow_scores; --", 0, scoreOf("1")},
        {"../201312B1", 0, scoreOf("1")},
        {"201312B1", -1, scoreOf("1")},
        {"201312B1", 0, scoreOf("---")},  // nothing scored
        {"201312B1", 0, scoreOf("1x0")},
        {"201312B1", 0, ShadowScore{3, 2, "11", 0}},  // more heard than scored
        {"201312B1", 0, ShadowScore{1, 2, "11", 0}},  // marks disagree with the counts
        {"201312B1", 0, scoreOf(std::string(5000, '1'))},
    };
    // Each case breaks one rule on the audio name, the sentence number or the score, and save must
    // return false for it.
    for (const Case& c : cases)
        EXPECT_FALSE(ShadowBook::save(c.audio, c.seq, c.score)) << c.audio << " " << c.seq;
    // A refused save must leave no trace, neither a score nor a practice day.
    EXPECT_TRUE(ShadowBook::scoresOf("201312B1").empty());
    EXPECT_EQ(ShadowBook::practiceDays(), 0);
}
