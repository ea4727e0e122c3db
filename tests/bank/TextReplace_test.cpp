// The two replace helpers differ only where a replacement forms or overlaps a new occurrence.
#include "bank/TextReplace.h"

#include <gtest/gtest.h>

#include "base/Log.h"

namespace {

struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* distinct;
    const char* all;
};

const Case kCases[] = {
    {"a\\nb\\n", "\\n", "\n", "a\nb\n", "a\nb\n"},
    {"T\\nU", "\\n", "\n", "T\nU", "T\nU"},
    {"\\\\n", "\\n", "\n", "\\\n", "\\\n"},
    {"no breaks", "\\n", "\n", "no breaks", "no breaks"},
    {"", "ab", "x", "", ""},
    {"abab", "ab", "", "", ""},
    {"aXbXc", "X", "--", "a--b--c", "a--b--c"},
    // A replacement that completes an occurrence with the text before it.
    {"aab", "ab", "b", "ab", "b"},
    // Overlapping occurrences.
    {"aaa", "aa", "a", "aa", "a"},
    {"aaaa", "aa", "b", "bb", "bb"},
    {"abbb", "ab", "a", "abb", "a"},
};

TEST(TextReplace, TableOfCases) {
    for (const Case& c : kCases) {
        std::string d = c.text;
        std::string a = c.text;
        EXPECT_EQ(&replace_all_distinct(d, c.from, c.to), &d);
        EXPECT_EQ(&replace_all(a, c.from, c.to), &a);
        EXPECT_EQ(d, c.distinct) << "distinct: " << c.text;
        EXPECT_EQ(a, c.all) << "all: " << c.text;
    }
}

TEST(TextReplace, DistinctNeverRescansItsReplacement) {
    std::string s = "x\\ny\\n";
    replace_all_distinct(s, "\\n", "[\\n]");
    EXPECT_EQ(s, "x[\\n]y[\\n]");
}

// Calls outside the helpers' contracts would loop forever; they log and leave the text alone.
TEST(TextReplace, EndlessCallsLogAndChangeNothing) {
    stage::logsink::setQuiet(true);
    stage::LogCapture log;
    std::string s = "x\\n";
    replace_all(s, "\\n", "\\n\\n");
    replace_all(s, "", "y");
    replace_all_distinct(s, "", "y");
    replace_all_distinct(s, "", "");
    EXPECT_EQ(s, "x\\n");
    EXPECT_EQ(log.lines().size(), 4u);
}

}  // namespace
