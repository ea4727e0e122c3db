/*
 * Checks that a caller may alter a returned tip text without affecting the next call, that each
 * text is exactly two tab-indented paragraphs, and that neighbouring texts differ.
 */
#include "shell/TipManage.h"

#include <gtest/gtest.h>

namespace {

TEST(TipManageTest, EachCallReturnsAnIndependentTwoParagraphText) {
    for (auto tip : {&TipManage::TipA, &TipManage::TipB, &TipManage::TipC}) {
        std::string first = tip();
        std::string changed = tip();
        // Overwriting and growing the copy would show in the next call if storage were shared.
        changed[0] = 'X';
        changed += "changed";
        EXPECT_EQ(tip(), first);

        size_t newline = first.find('\n');
        ASSERT_NE(newline, std::string::npos);
        EXPECT_EQ(first.find('\n', newline + 1), std::string::npos) << "two paragraphs";
        EXPECT_EQ(first[0], '\t');
        EXPECT_EQ(first[newline + 1], '\t');
    }
    EXPECT_NE(TipManage::TipA(), TipManage::TipB());
    EXPECT_NE(TipManage::TipB(), TipManage::TipC());
}

}  // namespace
