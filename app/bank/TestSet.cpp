#include "bank/TestSet.h"

const TS TestSet::tests[10] = {
    {201406, "2014年06月"}, {201312, "2013年12月"}, {201306, "2013年06月"}, {201212, "2012年12月"},
    {201206, "2012年06月"}, {201112, "2011年12月"}, {201106, "2011年06月"}, {201012, "2010年12月"},
    {201006, "2010年06月"}, {200912, "2009年12月"},
};

const TS* TestSet::getTests() {
    return tests;
}

int TestSet::getTestSetNum() {
    return static_cast<int>(sizeof tests / sizeof tests[0]);
}

TS TestSet::getTestNameById(int id) {
    for (int i = 0; i < getTestSetNum(); ++i)
        if (tests[i].id == id) return tests[i];
    return TS{};
}
