// A database that cannot be had is one problem, however many sections ask for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "automation/Driver.h"
#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "base/Log.h"

namespace fs = std::filesystem;

namespace {

// Both tests run the same queries in a private directory tree and differ only in which session
// path is spoilt.
class DatabaseProblems : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("quorvel-once-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets");
        // The temporary stream closes at the end of the statement, so the file is complete here.
        // No directory can be made beneath a regular file, which is what the second test relies
        // on.
        std::ofstream(root / "plain-file") << "not a directory\n";
    }
    void TearDown() override { fs::remove_all(root); }

    // Three sections' worth of queries; how often `line` was logged.
    int countWhileLoading(const stage::automation::SessionOptions& options, const std::string& prefix) {
        // Declared before the session, so that lines logged while the session is being constructed
        // are counted too.
        stage::LogCapture capture;
        stage::automation::Session session(options);
        ModeA_ques::getQuesBySet(201406);
        ModeA_ques::getQuesBySet(201312);
        ModeB_ques::getQuesBySet(201406);
        int n = 0;
        // With start position 0, rfind can match only at the very beginning of the line; the
        // comparison then adds 0 or 1.
        for (const std::string& line : capture.lines()) n += line.rfind(prefix, 0) == 0;
        return n;
    }

    fs::path root;
};

TEST_F(DatabaseProblems, AMissingPackagedDatabaseIsReportedOnce) {
    stage::automation::SessionOptions options;
    options.assetsDir = (root / "assets").string();
    EXPECT_EQ(countWhileLoading(options, "读取安装包中的english.sqlite数据库失败"), 1);
}

TEST_F(DatabaseProblems, AWorkingCopyThatCannotBeMadeIsReportedOnce) {
    stage::automation::SessionOptions options;
    options.dataDir = (root / "plain-file" / "data").string();
    EXPECT_EQ(countWhileLoading(options, "创建临时文件"), 1);
}

}  // namespace
