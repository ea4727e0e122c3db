// The Section B loader: conversations by set number, questions by question order, its log lines.
#include "bank/ModeB_ques.h"

#include "bank/BankFixture.h"
#include "bank/DbClass.h"
#include "base/Log.h"

namespace {

// Paper 201312: conversation 2 stored before conversation 1; conversation 1's three questions
// stored out of question order; one answer that is not a number.
const char kPaper[] =
    "insert into zarnikSectionB_origin values (1, 201312, 2, 'M: two', 'second', 201312);"
    "insert into zarnikSectionB_origin values (2, 201312, 1, 'M: hi\\nW: hello', '1\\n2', 201312);"
    "insert into zarnikSectionB_origin values (3, 201306, 1, 'other', 'other', 201306);"
    "insert into zarnikSectionB values (1, 201312, 'q3a', 'q3b', 'q3c', 'q3d', 4, 1, 3);"
    "insert into zarnikSectionB values (2, 201312, 'q1a', 'q1b', 'q1c', 'q1d', 2, 1, 1);"
    "insert into zarnikSectionB values (3, 201312, 'q2a', 'q2b', 'q2c', 'q2d', 'B', 1, 2);"
    "insert into zarnikSectionB values (4, 201312, 'r1a', 'r1b', 'r1c', 'r1d', 1, 2, 1);"
    "insert into zarnikSectionB values (5, 201312, 'r2a', 'r2b', 'r2c', 'r2d', 3, 2, 2);"
    "insert into zarnikSectionB values (6, 201306, 'xa', 'xb', 'xc', 'xd', 1, 1, 1);";

// Exercises the Section B loader against small banks built from SQL text. Each test puts the rows
// in place through the fixture, starts a log capture and asks ModeB_ques::getQuesBySet for one
// paper number. It then checks the conversations that come back and what was logged on the way.
// The loader works in two stages, first the list of conversations and then the questions of each,
// so one stage can fail or find nothing without the other.
class ModeBQuesTest : public BankFixture {};

TEST_F(ModeBQuesTest, ConversationsBySetAndQuestionsByOrder) {
    install(kPaper);
    stage::LogCapture log;
    auto list = ModeB_ques::getQuesBySet(201312);
    ASSERT_EQ(list.size(), 2u);

    // This is the row stored second in the bank, so its place at the front comes from its set
    // number.
    const ModeB_ques& first = *list[0];
    EXPECT_EQ(first.setid, 1);
    EXPECT_EQ(first.audioNo, 1);
    EXPECT_EQ(first.audioSet, 201312);
    // The C++ literal puts a backslash and the letter n into the SQL, and SQLite stores them as
    // two characters. The loader has to turn the pair into a real line break.
    EXPECT_EQ(first.transcript, "M: hi\nW: hello");
    EXPECT_EQ(first.analysis, "1\n2");
    ASSERT_EQ(first.options.size(), 3u);
    EXPECT_EQ(first.options[0], (std::array<std::string, 4>{"q1a", "q1b", "q1c", "q1d"}));
    EXPECT_EQ(first.options[1][3], "q2d");
    EXPECT_EQ(first.options[2][0], "q3a");
    // In question order the stored answers are 2, 'B' and 4. The text 'B' becomes 0 and keeps its
    // place, so answers[i] still belongs to options[i].
    EXPECT_EQ(first.answers, (std::vector<int>{2, 0, 4}));

    EXPECT_EQ(list[1]->setid, 2);
    EXPECT_EQ(list[1]->options.size(), 2u);
    EXPECT_EQ(list[1]->answers, (std::vector<int>{1, 3}));

    // One connection for the list and one per conversation, each closed again.
    std::string opened = "打开了数据库 " + workPath();
    // The counts also check the paper filter. The 201306 rows use set number 1 too, and without
    // the filter conversation 1 would report 4 records.
    std::vector<std::string> expected = {opened, "get 2 set at 201312",       "present setid is 1",
                                         opened, "get 3 records at 201312-1", "present setid is 2",
                                         opened, "get 2 records at 201312-2"};
    EXPECT_EQ(log.lines(), expected);
    // The log lines above show openings only, so the global handle is checked separately for being
    // null after the load.
    EXPECT_EQ(pDB, nullptr);
}

TEST_F(ModeBQuesTest, PaperWithoutConversationsGivesAnEmptyList) {
    writePackage(kPaper);
    stage::LogCapture log;
    EXPECT_TRUE(ModeB_ques::getQuesBySet(200912).empty());
    EXPECT_TRUE(log.contains("get 0 set at 200912"));
}

TEST_F(ModeBQuesTest, FailedQuestionQueryKeepsTheConversationWithoutQuestions) {
    // Only the question table is dropped. The list query still works, and the failure comes in the
    // second stage.
    writePackage(std::string(kPaper) + "drop table zarnikSectionB;");
    stage::LogCapture log;
    auto list = ModeB_ques::getQuesBySet(201312);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0]->options.empty());
    EXPECT_TRUE(list[0]->answers.empty());
    EXPECT_EQ(list[0]->transcript, "M: hi\nW: hello");
    // One failure per conversation, hence two. Code 1 is SQLite's general error code.
    EXPECT_EQ(log.count("查询数据库失败，错误码:1 ，错误原因:no such table: zarnikSectionB"), 2);
    EXPECT_TRUE(log.contains("get 0 records at 201312-2"));
}

}  // namespace
