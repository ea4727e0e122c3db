// Column texts as numbers, and the audio length lookup.
#include "bank/BankQuery.h"

#include <climits>

#include "bank/BankFixture.h"
#include "base/Log.h"

namespace {

// Text that is not entirely a number gives 0 and not its leading digits, so "12abc" is 0 where
// atoi would give 12. Out of range gives 0 as well: 2147483647 is kept, while 2147483648, one
// more, neither wraps nor clamps. A caller therefore cannot tell "0" from unreadable text.
TEST(BankQueryToInt, OnlyAWholeDecimalIntegerReadsAsANumber) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+4", 4},
        {"0", 0},
        {"", 0},
        {"12abc", 0},
        {"abc", 0},
        {" 12", 0},
        {"12 ", 0},
        {"3.0", 0},
        {"0x1A", 0},
        {"+", 0},
        {"+-1", 0},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"2147483648", 0},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(BankQuery::toInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(BankQueryColumns, ColumnsPastTheEndOfARowReadAsEmpty) {
    // The last column holds four characters: T, a backslash, n and U. text() returns them as they
    // are, while textWithBreaks() turns the backslash and n into one line break.
    DbClass::Row row = {"0", "7", "T\\nU"};
    EXPECT_EQ(BankQuery::integer(row, 1), 7);
    EXPECT_EQ(BankQuery::integer(row, 9), 0);
    EXPECT_EQ(BankQuery::text(row, 2), "T\\nU");
    EXPECT_EQ(BankQuery::textWithBreaks(row, 2), "T\nU");
    EXPECT_EQ(BankQuery::text(row, 3), "");
}

class AudioSecondsTest : public BankFixture {};

TEST_F(AudioSecondsTest, LengthByNameThroughItsOwnConnection) {
    writePackage(
        "insert into mp3 (filename, seconds) values ('201406a1', 65);"
        "insert into mp3 (filename, seconds) values ('200912C', 212);"
        "insert into mp3 (filename, seconds) values ('odd''name', 9);");
    // Only the package exists so far, so this first lookup also has to bring about the working
    // copy.
    EXPECT_EQ(BankQuery::audioSeconds("201406a1"), 65);
    EXPECT_EQ(pDB, nullptr);
    EXPECT_EQ(BankQuery::audioSeconds("200912C"), 212);
    // The doubled quote in the insert above is SQL's escape for one quote, so the stored name is
    // odd'name.
    EXPECT_EQ(BankQuery::audioSeconds("odd'name"), 9);

    // Capturing starts after the lookups above have made the working copy, so copying lines cannot
    // appear here.
    stage::LogCapture log;
    EXPECT_EQ(BankQuery::audioSeconds("201406a9"), 0);
    EXPECT_EQ(BankQuery::audioSeconds("x' or '1'='1"), 0);
    EXPECT_EQ(BankQuery::audioSeconds("201406a1.mp3"), 0);
    // Every line has to begin with the message for an opened database, which means that a name
    // without a row is not logged as an error.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("打开了数据库 ", 0), 0u) << line;
}

TEST_F(AudioSecondsTest, MissingTableReadsAsZeroAndIsLogged) {
    writePackage("drop table mp3");
    stage::LogCapture log;
    EXPECT_EQ(BankQuery::audioSeconds("201406a1"), 0);
    EXPECT_TRUE(log.contains("查询数据库失败，错误码:1 ，错误原因:no such table: mp3"));
}

}  // namespace
