// The six persisted counters: fresh zeros, increments per answer, clearing, and a restart.
#include "bank/ScoreCounters.h"

#include <cstdio>
#include <fstream>

#include "bank/BankFixture.h"
#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {

using Section = ScoreCounters::Section;

// Checks the score counters from two sides: the totals that ScoreCounters reports, and the raw
// keys in the settings store beneath it. Answers are added one by one or as a whole event, and the
// store is reloaded in between to show that the totals were really written. The last test feeds in
// a legacy settings file and follows which of its values reach the store. The settings store is a
// single shared instance, so a test that changes its path or its import check affects the code
// that runs after it.
class ScoreCountersTest : public BankFixture {
protected:
    // The expected lists in these tests depend on this order: right A, B, C, then done A, B, C.
    static std::vector<int> readAll() {
        ScoreCounters::Counts c = ScoreCounters::read();
        return {c.rightA, c.rightB, c.rightC, c.doA, c.doB, c.doC};
    }
    // The default of -1 tells a missing key from a stored 0.
    static int stored(const char* key) {
        return stage::SettingsStore::getInstance()->getIntegerForKey(key, -1);
    }
};

TEST_F(ScoreCountersTest, FreshInstallReadsZerosAndWritesNothing) {
    EXPECT_EQ(readAll(), std::vector<int>(6, 0));
    // Reading must not create the keys: the zeros come from defaults.
    EXPECT_FALSE(stage::SettingsStore::getInstance()->hasKey("DO_A"));
}

TEST_F(ScoreCountersTest, AnswersAddUpUnderTheirKeysAndSurviveARestart) {
    ScoreCounters::addAnswer(Section::A, true);
    ScoreCounters::addAnswer(Section::A, false);
    for (bool right : {true, false, true}) ScoreCounters::addAnswer(Section::B, right);
    for (bool right : {true, true, false, true, false}) ScoreCounters::addAnswer(Section::C, right);

    // Section A has 1 right of 2, Section B 2 of 3 and Section C 3 of 5.
    std::vector<int> expected = {1, 2, 3, 2, 3, 5};
    EXPECT_EQ(readAll(), expected);
    const char* keys[] = {"RIGHT_A", "RIGHT_B", "RIGHT_C", "DO_A", "DO_B", "DO_C"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(stored(keys[i]), expected[i]) << keys[i];

    // The reload takes the place of a restart: what is read next must come from what was saved.
    stage::SettingsStore::getInstance()->reload();
    EXPECT_EQ(readAll(), expected);
    ScoreCounters::addAnswer(Section::B, true);
    // Counting goes on from the saved values: 3 + 1 done and 2 + 1 right.
    EXPECT_EQ(stored("DO_B"), 4);
    EXPECT_EQ(stored("RIGHT_B"), 3);
}

TEST_F(ScoreCountersTest, ClearWritesZerosThatPersistAndCountingRestartsFromThem) {
    ScoreCounters::addAnswer(Section::C, true);
    ScoreCounters::addAnswer(Section::A, true);
    ScoreCounters::clearAll();
    // A cleared counter is a stored 0. If clearing removed the keys, stored() would return -1.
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
        // Clearing first makes the totals after the call equal to what this one event added.
        ScoreCounters::clearAll();
        // An event with no answers also counts as a success; it just adds nothing.
        EXPECT_TRUE(ScoreCounters::addAnswers(c.section, c.rights)) << c.name;
        EXPECT_EQ(readAll(), c.added) << c.name;
    }
    // A wrong answer on a fresh store writes no RIGHT key, as before.
    stage::SettingsStore::getInstance()->setPath(dataDir() + "fresh.sqlite");
    ScoreCounters::addAnswers(Section::A, {false});
    EXPECT_FALSE(stage::SettingsStore::getInstance()->hasKey("RIGHT_A"));
}

// A legacy file's counters are checked at their one import: a pair that cannot be true (a negative
// count, more right than done) is named and dropped, its good neighbours kept. What the store holds
// afterwards is shown as it is, unclamped.
TEST_F(ScoreCountersTest, ImportedLegacyCountersMustBeAPossiblePairWhileStoredValuesReadUnclamped) {
    stage::SettingsStore& store = *stage::SettingsStore::getInstance();
    const std::string dir = store.path().substr(0, store.path().find_last_of('/') + 1);
    // The store is moved away from user.sqlite before the file is deleted. The database has to be
    // gone and settings.txt in place before the path is set back, or the legacy file would not be
    // imported.
    store.setPath("");
    std::remove((dir + "user.sqlite").c_str());
    std::ofstream(dir + "settings.txt", std::ios::binary)
        << "RIGHT_A=3\nDO_A=4\nRIGHT_B=2\nDO_B=-3\nRIGHT_C=6\nDO_C=5\nEffect=true\n";
    // The check must be registered before the import runs. The import happens at the first read
    // and not in setPath, which is why a capture started after setPath still sees its messages.
    ScoreCounters::checkImports();
    store.setPath(dir + "user.sqlite");
    stage::LogCapture log;
    // Only 3 of 4 for Section A is possible. Section B has a negative count and Section C has 6
    // right of 5, so both keys of each pair are dropped and read as 0.
    EXPECT_EQ(readAll(), (std::vector<int>{3, 0, 0, 4, 0, 0}));
    EXPECT_EQ(stored("DO_B"), -1) << "the bad pair is not in the store at all";
    int named = 0;
    for (const std::string& line : log.lines())
        named += line.find("RIGHT_B=2 and DO_B=-3") != std::string::npos ||
                 line.find("RIGHT_C=6 and DO_C=5") != std::string::npos;
    EXPECT_EQ(named, 2);
    // Settings that are not counters pass through the same import. The default is false, so true
    // can only come from the file.
    EXPECT_TRUE(store.getBoolForKey("Effect", false));
    // The check stays on the shared store until it is taken off, so it is removed here along with
    // the legacy file.
    store.setImportCheck(nullptr);
    std::remove((dir + "settings.txt").c_str());

    // The same pair that the import refused is accepted when written directly, because the check
    // applies to imports only.
    store.setIntegerForKey("DO_B", -3);
    store.setIntegerForKey("RIGHT_B", 2);
    EXPECT_EQ(readAll(), (std::vector<int>{3, 2, 0, 4, -3, 0})) << "reads show what is stored";
}

}  // namespace
