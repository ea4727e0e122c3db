// The student's data and the working copy of the question database found damaged at launch: the
// app tells the student once (user data only), repairs or sets aside, and goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "robust/RunningApp.h"
#include "scene/Director.h"
#include "shell/Tags.h"
#include "shell/UserDataNotice.h"

namespace fs = std::filesystem;
using robust::RunningApp;

namespace {

// Starts the app on a scratch data directory with a damaged file in it and checks what the student
// sees and what is left on disk. The fixture creates the directory and points the session options
// at it; a test damages a file while no app is running, then starts a RunningApp and drives it by
// taps. Two RunningApp objects with the same options act as two launches over the same data.
class DamagedData : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart, and clearing first removes what an interrupted run
    // with the same id left behind.
    void SetUp() override {
        root = fs::temp_directory_path() / ("quorvel-damaged-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        options.dataDir = (root / "data").string();
        options.width = 320;
        options.height = 480;
    }
    void TearDown() override { fs::remove_all(root); }

    // Panel and cover must both be there; with no running scene the answer is false.
    static bool noticeShown() {
        stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
        return scene && scene->getChildByTag(UserDataNotice::kPanelTag) &&
               scene->getChildByTag(UserDataNotice::kCoverTag);
    }
    // Opens Section A of the newest paper from the main page: true when a question page shows.
    static bool practiseSectionA(RunningApp& app) {
        if (!app.tapText("真题练习") || !app.tapListItem(1)) return false;
        stage::Node* layer = RunningApp::screenLayer();
        return RunningApp::screen() == "ModeA_frame" && layer && layer->getChildByTag(tagOf(Tag::Page));
    }

    fs::path root;
    stage::automation::SessionOptions options;
};

TEST_F(DamagedData, ATruncatedWorkingCopyIsRepairedOnTheNextRunAndItsPagesOpen) {
    {
        // The block ends the first run before the file is cut; that run also creates the working
        // copy.
        RunningApp first(options);
        ASSERT_TRUE(practiseSectionA(first));
    }
    const fs::path work = root / "data" / "english.sqlite";
    ASSERT_TRUE(fs::exists(work));
    fs::resize_file(work, fs::file_size(work) / 3);

    // Capturing starts before the launch, so a report from the launch or from opening the page is
    // counted.
    stage::LogCapture capture;
    RunningApp app(options);
    EXPECT_FALSE(noticeShown()) << "the copy holds no user data: nothing to tell";
    EXPECT_TRUE(practiseSectionA(app));
    int reports = 0;
    for (const std::string& line : capture.lines()) reports += line.find("已损坏") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(DamagedData, ADamagedUserDatabaseIsSetAsideAtItsFirstUseWithANoticeAndTheAppGoesOn) {
    const fs::path store = root / "data" / "user.sqlite";
    // The temporary stream closes at the end of the statement, so the 24 bytes are on disk before
    // the app starts.
    std::ofstream(store, std::ios::binary) << "no database, just bytes\n";
    RunningApp app(options);
    EXPECT_FALSE(noticeShown()) << "the launch reads no settings";
    EXPECT_EQ(fs::file_size(store), 24u) << "nor touches the store";
    // The records screen reads the counters: the store's first use.
    ASSERT_TRUE(app.tapText("成绩记录"));
    ASSERT_TRUE(noticeShown()) << "at once, over the screen the tap opened";
    EXPECT_EQ(RunningApp::screen(), "RecordFrame") << "nothing else changes";
    // Passes when the tap finds no target or the notice stays up; it fails if the tap succeeds and
    // the notice goes.
    EXPECT_FALSE(app.tapText("Clear") && !noticeShown()) << "the notice is modal";
    EXPECT_TRUE(app.tapText("I see."));
    EXPECT_FALSE(noticeShown());
    int asides = 0;
    for (const auto& entry : fs::directory_iterator(root / "data")) {
        std::string name = entry.path().filename().string();
        // SQLite's -wal and -shm companions may be moved along with the database, so they are left
        // out of the count.
        asides +=
            name.rfind("user.sqlite.damaged-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm");
    }
    EXPECT_EQ(asides, 1);
    EXPECT_TRUE(app.tapText("Back"));
    EXPECT_TRUE(practiseSectionA(app));
    EXPECT_FALSE(noticeShown()) << "once per run";
}

}  // namespace
