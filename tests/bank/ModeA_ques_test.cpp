// The Section A loader: column positions, stored order, line breaks and bad columns.
#include "bank/ModeA_ques.h"

#include "bank/BankFixture.h"
#include "bank/DbClass.h"
#include "base/Log.h"

namespace {

class ModeAQuesTest : public BankFixture {};

// Row 3 has the lower audio and item numbers, so sorting by either would put it first. Row 2
// belongs to another paper and must be left out.
TEST_F(ModeAQuesTest, RecordsInStoredOrderWithTranscriptBreaksRestoredOnly) {
    // Stored order (rowid) differs from the unused item number in column 11.
    writePackage(
        "insert into zarnik values (1, 201406, 'oa', 'ob', 'oc', 'od', 3, 'T\\nU', 'A\\nB', 201406, 2, 9);"
        "insert into zarnik values (2, 200912, 'x', 'x', 'x', 'x', 1, 'x', 'x', 200912, 1, 1);"
        "insert into zarnik values (3, 201406, 'pa', 'pb', 'pc', 'pd', 1, 'V', 'W', 201406, 1, 1);");
    auto list = ModeA_ques::getQuesBySet(201406);
    ASSERT_EQ(list.size(), 2u);
    const ModeA_ques& q = *list[0];
    EXPECT_EQ(q.options, (std::array<std::string, 4>{"oa", "ob", "oc", "od"}));
    EXPECT_EQ(q.answer, 3);
    EXPECT_EQ(q.transcript, "T\nU");
    // The analysis keeps its backslash and n as stored; only the transcript has them turned into a
    // line break.
    EXPECT_EQ(q.analysis, "A\\nB");
    EXPECT_EQ(q.audioSet, 201406);
    EXPECT_EQ(q.audioNo, 2);
    EXPECT_EQ(list[1]->options[0], "pa");
    EXPECT_EQ(list[1]->audioNo, 1);
    // The loader must leave pDB null on return; the records are read without it.
    EXPECT_EQ(pDB, nullptr);
}

// An integer column is accepted only if it really holds an integer: '12abc' must give 0, where
// SQLite's own conversion would give 12.
TEST_F(ModeAQuesTest, NullAndNonIntegerColumnsLeaveEmptyTextsAndZeros) {
    writePackage(
        "insert into zarnik values (1, 201406, NULL, 'b', NULL, 'd', 'C', NULL, NULL, '12abc', NULL, NULL)");
    auto list = ModeA_ques::getQuesBySet(201406);
    ASSERT_EQ(list.size(), 1u);
    // A NULL option becomes an empty text in its own place, so the later ones do not move up.
    EXPECT_EQ(list[0]->options, (std::array<std::string, 4>{"", "b", "", "d"}));
    EXPECT_EQ(list[0]->answer, 0);
    EXPECT_EQ(list[0]->transcript, "");
    EXPECT_EQ(list[0]->analysis, "");
    EXPECT_EQ(list[0]->audioSet, 0);
    EXPECT_EQ(list[0]->audioNo, 0);
}

TEST_F(ModeAQuesTest, NoRowsOrNoTableGiveAnEmptyList) {
    writePackage("insert into zarnik values (1, 201406, 'a', 'b', 'c', 'd', 1, 't', 'a', 201406, 1, 1)");
    EXPECT_TRUE(ModeA_ques::getQuesBySet(201401).empty());

    writePackage("drop table zarnik", 2);
    // Set up before the load to catch its message. The list is empty in both cases, so only the
    // log tells a failed query from a paper without rows.
    stage::LogCapture log;
    EXPECT_TRUE(ModeA_ques::getQuesBySet(201406).empty());
    EXPECT_TRUE(log.contains("查询数据库失败，错误码:1 ，错误原因:no such table: zarnik"));
}

}  // namespace
