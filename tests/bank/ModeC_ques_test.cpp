// The Section C loader: the first passage row, blanks by blank order, line breaks everywhere.
#include "bank/ModeC_ques.h"

#include "bank/BankFixture.h"
#include "base/Log.h"

namespace {

// Checks how one Section C paper is put together from two tables, the passage and its blanks. Each
// test writes its rows through the fixture, loads a paper by number and compares the record's
// fields. The loader returns a record even when there is nothing to put in it, so the tests tell
// an empty paper by its fields and not by a null pointer.
class ModeCQuesTest : public BankFixture {};

TEST_F(ModeCQuesTest, PassageAndBlanksInBlankOrder) {
    install(
        "insert into zarnikSectionC_origin values (1, 201006, 'P1\\nP2', 'A1\\nA2', 201006);"
        "insert into zarnikSectionC_origin values (2, 999, 'second row', 'ignored', 201006);"
        "insert into zarnikSectionC values (1, 201006, 'third _____', 'three', '3', 3);"
        "insert into zarnikSectionC values (2, 201006, 'first\\n_____', 'one\\nx', '#', 1);"
        "insert into zarnikSectionC values (3, 201006, 'second _____', 'two', 'alt\\ny', 2);"
        "insert into zarnikSectionC values (4, 201012, 'other paper', 'x', '#', 1);");
    stage::LogCapture log;
    // The second passage row has 201006 only in its last column and 999 in the other number.
    // Neither its text nor its 999 may show up in the record.
    auto passage = ModeC_ques::getQuesBySet(201006);
    ASSERT_NE(passage, nullptr);
    EXPECT_EQ(passage->audioSet, 201006);
    EXPECT_EQ(passage->transcript, "P1\nP2");
    EXPECT_EQ(passage->analysis, "A1\nA2");
    // The blanks are stored in the order 3, 1, 2. The three vectors run in parallel, so index 0 of
    // each one describes blank 1: its text, \"one\\nx\" and \"#\".
    EXPECT_EQ(passage->blankTexts, (std::vector<std::string>{"first\n_____", "second _____", "third _____"}));
    EXPECT_EQ(passage->answers, (std::vector<std::string>{"one\nx", "two", "three"}));
    EXPECT_EQ(passage->altAnswers, (std::vector<std::string>{"#", "alt\ny", "3"}));
    // Two connections, and nothing logged by the loader itself.
    EXPECT_EQ(log.lines(), std::vector<std::string>(2, "打开了数据库 " + workPath()));
}

TEST_F(ModeCQuesTest, PaperWithoutPassageStillGivesARecord) {
    writePackage("insert into zarnikSectionC values (1, 201006, 'b', 'a', '#', 1)");
    auto passage = ModeC_ques::getQuesBySet(200912);
    ASSERT_NE(passage, nullptr);
    // With no passage row the number stays 0 and does not take the requested 200912.
    EXPECT_EQ(passage->audioSet, 0);
    EXPECT_EQ(passage->transcript, "");
    EXPECT_EQ(passage->analysis, "");
    EXPECT_TRUE(passage->blankTexts.empty());
    EXPECT_TRUE(passage->answers.empty());
    EXPECT_TRUE(passage->altAnswers.empty());

    // Here the tables themselves are gone, so the queries have nothing to read from. The caller
    // still gets a record.
    writePackage("drop table zarnikSectionC_origin; drop table zarnikSectionC", 2);
    passage = ModeC_ques::getQuesBySet(201006);
    ASSERT_NE(passage, nullptr);
    EXPECT_TRUE(passage->blankTexts.empty());
}

}  // namespace
