// The table of section kinds: the classic kinds in their order under the names and numbers the
// screens and the student's settings have always used, the listening files' names, and a kind
// without counters that a test page may mark without storing anything.
#include "bank/SectionKind.h"

#include "bank/BankFixture.h"
#include "bank/ScoreCounters.h"
#include "platform/SettingsStore.h"

namespace {

TEST(SectionKindTest, TheClassicKindsKeepTheirLettersTagsAndKeysInOrder) {
    struct Case {
        char letter;
        int tag;
        const char* right;
        const char* done;
        const char* label;
    };
    const Case cases[] = {{'A', 10001, "RIGHT_A", "DO_A", "Section A"},
                          {'B', 20001, "RIGHT_B", "DO_B", "Section B"},
                          {'C', 30001, "RIGHT_C", "DO_C", "Section C"}};
    const auto kinds = sectionKinds::classic();
    ASSERT_EQ(kinds.size(), std::size(cases));
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(cases[i].letter);
        EXPECT_EQ(kinds[i]->letter, cases[i].letter);
        EXPECT_EQ(kinds[i]->sceneTag, cases[i].tag);
        EXPECT_STREQ(kinds[i]->rightKey, cases[i].right);
        EXPECT_STREQ(kinds[i]->doKey, cases[i].done);
        EXPECT_STREQ(kinds[i]->label, cases[i].label);
        EXPECT_EQ(sectionKinds::byLetter(cases[i].letter), kinds[i]);
        EXPECT_EQ(sectionKinds::indexOf(*kinds[i]), static_cast<int>(i));
    }
    for (char other : {'a', 'D', '\0', '?'}) EXPECT_EQ(sectionKinds::byLetter(other), nullptr) << other;
}

TEST(SectionKindTest, ListeningFilesAreNamedAsTheAssetsAre) {
    EXPECT_EQ(sectionKinds::audioName(kSectionA, 201406, 3), "201406a3");
    EXPECT_EQ(sectionKinds::audioName(kSectionB, 201312, 2), "201312B2");
    // One passage a paper: its number is not part of the name.
    EXPECT_EQ(sectionKinds::audioName(kSectionC, 200912, 1), "200912C");
    EXPECT_EQ(sectionKinds::audioName(kSectionC, 200912, 7), "200912C");
}

using SectionKindCounters = BankFixture;

TEST_F(SectionKindCounters, AKindWithoutCountersStoresNothingAndTheClassicOnesTheirOwnKeys) {
    SectionKind uncounted = kSectionA;
    uncounted.letter = 'X';
    uncounted.rightKey = nullptr;
    uncounted.doKey = nullptr;
    EXPECT_TRUE(ScoreCounters::addAnswers(uncounted, {true, false}));
    EXPECT_EQ(ScoreCounters::read(), ScoreCounters::Counts{});

    EXPECT_TRUE(ScoreCounters::addAnswers(kSectionB, {true, false, true}));
    const ScoreCounters::Counts counts = ScoreCounters::read();
    EXPECT_EQ(counts.right(1), 2);
    EXPECT_EQ(counts.done(1), 3);
    EXPECT_EQ(counts.done(0) + counts.done(2), 0);
    EXPECT_EQ(stage::SettingsStore::getInstance()->getIntegerForKey("DO_B", -1), 3);
}

}  // namespace
