// The paper catalogue: the papers the question database holds, newest first.
#include "bank/TestSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bank/BankFixture.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {

// Checks how the paper catalogue is built from the paper numbers found in the question database.
// TestSet::load fills a shared catalogue, which the other functions then read by index or by paper
// number. The fixture tests put a database in place, load and compare; the plain tests at the end
// read the catalogue without loading it. This list is what the shipped database yields, and also
// what the catalogue falls back to when the database gives no papers.
const std::vector<int> kShipped = {201406, 201312, 201306, 201212, 201206,
                                   201112, 201106, 201012, 201006, 200912};

std::vector<int> catalogueIds() {
    std::vector<int> ids;
    for (int i = 0; i < TestSet::getTestSetNum(); ++i) ids.push_back(TestSet::getTests()[i].id);
    return ids;
}

// A name is derived from its number: 201406 / 100 is the year 2014 and 201406 % 100 is the month
// 6, padded to two digits, which gives 2014年06月.
void expectNamesFollowIds() {
    for (int i = 0; i < TestSet::getTestSetNum(); ++i) {
        const TS& paper = TestSet::getTests()[i];
        char name[32];
        snprintf(name, sizeof name, "%d年%02d月", paper.id / 100, paper.id % 100);
        EXPECT_EQ(paper.name, name);
    }
}

class TestSetTest : public BankFixture {
protected:
    void TearDown() override {
        BankFixture::TearDown();
        // The catalogue outlives the fixture. Without this reload, the papers of this test would
        // still be listed when the plain tests read it.
        TestSet::load();  // the next test starts from whatever its own bank holds
    }
};

TEST_F(TestSetTest, TheShippedDatabaseGivesTheTenPapersNewestFirst) {
    // The real asset is copied into the package's place, so this test also notices when the
    // shipped papers change.
    std::filesystem::copy_file(QUORVEL_ASSETS_DIR "/english.sqlite", packagePath());
    stage::LogCapture log;
    TestSet::load();
    EXPECT_EQ(catalogueIds(), kShipped);
    expectNamesFollowIds();
    EXPECT_EQ(TestSet::getTests()[0].name, "2014年06月");
    EXPECT_EQ(TestSet::getTests()[9].name, "2009年12月");
    // The fallback to the built-in list logs a line with this word. Its absence shows that the ten
    // papers were read from the database, although both lists are the same.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("题库"), std::string::npos) << line;
}

TEST_F(TestSetTest, ThePapersOfAnySectionAreListedNewestFirstAndBadIdsSkipped) {
    // 201106 has only a conversation, 198812 only a passage; 201413 and 7 are not year × 100 + month.
    install(
        "insert into zarnik values(1,201006,'a','b','c','d',1,'t','x',201006,1,1);"
        "insert into zarnik values(2,201406,'a','b','c','d',1,'t','x',201406,1,1);"
        "insert into zarnik values(3,201406,'a','b','c','d',1,'t','x',201406,2,2);"
        "insert into zarnik values(4,201413,'a','b','c','d',1,'t','x',201413,1,1);"
        "insert into zarnikSectionB_origin values(1,201106,1,'t','x',201106);"
        "insert into zarnikSectionB_origin values(2,7,1,'t','x',7);"
        "insert into zarnikSectionC_origin values(1,198812,'t','x',198812);");
    stage::LogCapture log;
    TestSet::load();
    // 201406 has two rows in the bank but is listed once. The order comes from the numbers, not
    // from the table or the row.
    EXPECT_EQ(catalogueIds(), (std::vector<int>{201406, 201106, 201006, 198812}));
    expectNamesFollowIds();
    // 201413 would mean month 13, and 7 would mean month 7 of year 0. Each is reported once and
    // left out.
    EXPECT_EQ(log.count("题库: 试卷编号 201413 不是 年×100+月，已略过"), 1);
    EXPECT_EQ(log.count("题库: 试卷编号 7 不是 年×100+月，已略过"), 1);
    EXPECT_EQ(TestSet::getTestNameById(198812).name, "1988年12月");
    // A skipped number cannot be looked up either; it gives the same empty result as an unknown
    // paper.
    EXPECT_EQ(TestSet::getTestNameById(201413).id, 0);
}

TEST_F(TestSetTest, ABankWithoutPapersOrWithoutADatabaseKeepsTheShippedTen) {
    for (bool withDatabase : {true, false}) {
        SCOPED_TRACE(withDatabase ? "empty database" : "no database");
        // Both places are cleared before each pass. Otherwise the second pass, which needs no
        // database at all, would find the one installed by the first.
        std::filesystem::remove_all(dataDir());
        std::filesystem::remove(packagePath());
        if (withDatabase) install("");
        stage::LogCapture log;
        TestSet::load();
        EXPECT_EQ(catalogueIds(), kShipped);
        expectNamesFollowIds();
        // The two situations end the same way, with the built-in list and a single log line.
        EXPECT_EQ(log.count("题库: 数据库中没有试卷，使用内置的十套试卷目录"), 1);
    }
}

// Nothing is loaded here, so the ten papers must be what the catalogue holds without a database of
// the test's own.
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
    // 201401 is a well-formed number with no paper, and 2014 is only a year. Every miss returns an
    // entry with number 0 and an empty name, so callers can tell it by the number.
    for (int miss : {201401, 0, -1, 2014}) {
        TS none = TestSet::getTestNameById(miss);
        EXPECT_EQ(none.id, 0) << miss;
        EXPECT_EQ(none.name, "") << miss;
    }
}

}  // namespace
