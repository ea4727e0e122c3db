// The six persisted counters: fresh zeros, increments per answer, clearing, and a restart.
#include "bank/ScoreCounters.h"

#include "bank/BankFixture.h"
#include "platform/SettingsStore.h"

namespace {

using Section = ScoreCounters::Section;

class ScoreCountersTest : public BankFixture {
protected:
    static std::vector<int> readAll() {
        ScoreCounters::Counts c = ScoreCounters::read();
        return {c.rightA, c.rightB, c.rightC, c.doA, c.doB, c.doC};
    }
    static int stored(const char* key) {
        return stage::SettingsStore::getInstance()->getIntegerForKey(key, -1);
    }
};

TEST_F(ScoreCountersTest, FreshInstallReadsZerosAndWritesNothing) {
    EXPECT_EQ(readAll(), std::vector<int>(6, 0));
    EXPECT_FALSE(stage::SettingsStore::getInstance()->hasKey("DO_A"));
}

TEST_F(ScoreCountersTest, AnswersAddUpUnderTheirKeysAndSurviveARestart) {
    ScoreCounters::addAnswer(Section::A, true);
    ScoreCounters::addAnswer(Section::A, false);
    for (bool right : {true, false, true}) ScoreCounters::addAnswer(Section::B, right);
    for (bool right : {true, true, false, true, false}) ScoreCounters::addAnswer(Section::C, right);

    std::vector<int> expected = {1, 2, 3, 2, 3, 5};
    EXPECT_EQ(readAll(), expected);
    const char* keys[] = {"RIGHT_A", "RIGHT_B", "RIGHT_C", "DO_A", "DO_B", "DO_C"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(stored(keys[i]), expected[i]) << keys[i];

    stage::SettingsStore::getInstance()->reload();
    EXPECT_EQ(readAll(), expected);
    ScoreCounters::addAnswer(Section::B, true);
    EXPECT_EQ(stored("DO_B"), 4);
    EXPECT_EQ(stored("RIGHT_B"), 3);
}

TEST_F(ScoreCountersTest, ClearWritesZerosThatPersistAndCountingRestartsFromThem) {
    ScoreCounters::addAnswer(Section::C, true);
    ScoreCounters::addAnswer(Section::A, true);
    ScoreCounters::clearAll();
    for (const char* key : {"RIGHT_A", "RIGHT_B", "RIGHT_C", "DO_A", "DO_B", "DO_C"})
        EXPECT_EQ(stored(key), 0) << key;

    stage::SettingsStore::getInstance()->reload();
    EXPECT_EQ(readAll(), std::vector<int>(6, 0));
    ScoreCounters::addAnswer(Section::A, false);
    EXPECT_EQ(readAll(), (std::vector<int>{0, 0, 0, 1, 0, 0}));
}

TEST_F(ScoreCountersTest, AMarkingEventAddsAllItsCountsAtOnce) {
    struct Case {
        const char* name;
        Section section;
        std::vector<bool> rights;
        std::vector<int> added;  // RIGHT_A, RIGHT_B, RIGHT_C, DO_A, DO_B, DO_C
    };
    const Case cases[] = {
        {"a Section A answer, wrong", Section::A, {false}, {0, 0, 0, 1, 0, 0}},
        {"a Section B conversation, two of three right", Section::B, {true, false, true}, {0, 2, 0, 0, 3, 0}},
        {"a Section C passage, three of five right",
         Section::C,
         {true, true, false, true, false},
         {0, 0, 3, 0, 0, 5}},
        {"nothing answered", Section::B, {}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ScoreCounters::clearAll();
        EXPECT_TRUE(ScoreCounters::addAnswers(c.section, c.rights)) << c.name;
        EXPECT_EQ(readAll(), c.added) << c.name;
    }
    // A wrong answer on a fresh store writes no RIGHT key, as before.
    stage::SettingsStore::getInstance()->setPath(dataDir() + "fresh.sqlite");
    ScoreCounters::addAnswers(Section::A, {false});
    EXPECT_FALSE(stage::SettingsStore::getInstance()->hasKey("RIGHT_A"));
}

}  // namespace
