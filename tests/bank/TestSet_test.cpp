// The paper catalogue.
#include "bank/TestSet.h"

#include <gtest/gtest.h>

namespace {

TEST(TestSet, TenPapersNewestFirst) {
    const int ids[] = {201406, 201312, 201306, 201212, 201206, 201112, 201106, 201012, 201006, 200912};
    ASSERT_EQ(TestSet::getTestSetNum(), 10);
    const TS* tests = TestSet::getTests();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tests[i].id, ids[i]);
        char name[32];
        snprintf(name, sizeof name, "%d年%02d月", ids[i] / 100, ids[i] % 100);
        EXPECT_EQ(tests[i].name, name);
    }
}

TEST(TestSet, NameByIdHitsAndMisses) {
    TS hit = TestSet::getTestNameById(201306);
    EXPECT_EQ(hit.id, 201306);
    EXPECT_EQ(hit.name, "2013年06月");
    EXPECT_EQ(TestSet::getTestNameById(200912).name, "2009年12月");
    for (int miss : {201401, 0, -1, 2014}) {
        TS none = TestSet::getTestNameById(miss);
        EXPECT_EQ(none.id, 0) << miss;
        EXPECT_EQ(none.name, "") << miss;
    }
}

}  // namespace
