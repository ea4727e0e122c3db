// The app with parts of its package or its writable dir missing: it starts, every screen opens
// through the real UI, nothing crashes, and each problem is logged once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "bank/TestSet.h"
#include "base/Log.h"
#include "pages/PageShell.h"
#include "platform/AudioEngine.h"
#include "practice/ListVek.h"
#include "practice/MainPage.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "robust/RunningApp.h"
#include "scene/Director.h"
#include "shell/Tags.h"
#include "shell/UserDataNotice.h"
#include "test/RecordFrame.h"
#include "test/TestFrame.h"
#include "test/TestList.h"

namespace fs = std::filesystem;
using robust::RunningApp;

namespace {

struct Variant {
    const char* name;
    // Which packaged files are left out.
    bool (*leaveOut)(const std::string& file);
    bool unwritableData = false;
};

bool isDatabase(const std::string& f) {
    return f == "english.sqlite";
}
bool isImage(const std::string& f) {
    return f.ends_with(".png");
}
bool isSound(const std::string& f) {
    return f.ends_with(".mp3") || f.ends_with(".wav");
}
bool everything(const std::string&) {
    return true;
}
bool nothing(const std::string&) {
    return false;
}

const Variant kVariants[] = {
    {"NoDatabase", isDatabase},
    {"NoImages", isImage},
    {"NoAudio", isSound},
    {"NothingPackaged", everything},
    {"UnwritableDataDir", nothing, true},
};

// The problems worth a log line, by the start of the line: the engine reports each image and each
// sound once per name, the database gateway a working copy it cannot make once per run.
const char* const kOncePerName[] = {"image \"",   "audio: cannot load ", "text: ", "正在拷贝",
                                    "读取安装包", "创建临时文件",        "写入",   "替换工作副本"};
// A query that fails and a setting that cannot be written are each a separate loss (a section
// shown empty, a score not kept), reported every time.
const char* const kOncePerQuery[] = {"打开数据库失败", "查询数据库失败"};

bool startsWith(const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
}

class MissingAssets : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("quorvel-robust-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets");
        for (const auto& entry : fs::directory_iterator(QUORVEL_ASSETS_DIR)) {
            std::string name = entry.path().filename().string();
            if (GetParam().leaveOut(name)) {
                imagesPresent = imagesPresent && !isImage(name);
                continue;
            }
            fs::create_symlink(entry.path(), root / "assets" / name);
        }
        options.assetsDir = (root / "assets").string();
        options.width = 320;
        options.height = 480;
        if (GetParam().unwritableData) {
            // Tests run as root, where no permission bit stops a write; a directory under a plain
            // file can never be made.
            std::ofstream(root / "plain-file") << "not a directory\n";
            options.dataDir = (root / "plain-file" / "data").string();
        }
    }
    void TearDown() override { fs::remove_all(root); }

    // After a tap that should have opened `expected`. Without images the buttons have no hit area
    // (their size is their image's), so there the screen is made by its factory: it must still build.
    void arrive(const std::string& expected, const std::function<stage::Scene*()>& factory,
                const std::string& step) {
        if (RunningApp::screen() == expected) return;
        EXPECT_FALSE(imagesPresent) << step << ": the tap did not open " << expected << ", still on "
                                    << RunningApp::screen();
        stage::Director::getInstance()->replaceScene(factory());
        app->driver().frames(2);
        ++openedByFactory;
        EXPECT_EQ(RunningApp::screen(), expected) << step;
    }
    // A tap on a panel or bar text; without images it may find nothing to press.
    void press(const std::string& text, const std::string& step) {
        bool shown = app->tapText(text);
        if (imagesPresent) {
            EXPECT_TRUE(shown) << step << ": no \"" << text << "\" to tap";
        }
    }
    // Plays the listening audio of the page on the running frame, if there is one to play.
    void playPage() {
        stage::Node* layer = RunningApp::screenLayer();
        auto* page = layer ? dynamic_cast<PageShell*>(layer->getChildByTag(tagOf(Tag::Page))) : nullptr;
        if (!page || !page->audioPlayer || !page->audioPlayer->getPlayItem()) return;
        app->tap(stage::automation::centreOf(page->audioPlayer->getPlayItem()));
        app->driver().wait(0.5);
    }

    void practise(int paper, int section) {
        static const char* const kFrames[] = {"ModeA_frame", "ModeB_frame", "ModeC_frame"};
        const int id = TestSet::getTests()[paper].id;
        const std::function<stage::Scene*()> factories[] = {[id] { return ModeA_frame::createScene(id); },
                                                            [id] { return ModeB_frame::createScene(id); },
                                                            [id] { return ModeC_frame::createScene(id); }};
        std::string step = TestSet::getTests()[paper].name + " " + kFrames[section];
        EXPECT_TRUE(app->tapListItem(4 * paper + 1 + section)) << step;
        arrive(kFrames[section], factories[section], step);
        playPage();
        press("Tip", step);
        press("I see.", step);
        if (section < 2) press("Next", step);
        press("Menu", step);
        press("Back", step);
        arrive("ListVek", ListVek::createScene, step + " back");
    }

    void takeTest(const char* entry, const std::function<stage::Scene*()>& factory) {
        app->tapText(entry);
        arrive("TestFrame", factory, entry);
        playPage();
        press("Tip", entry);
        press("I see.", entry);
        press("Menu", entry);
        press("Retry", entry);
        arrive("TestFrame", factory, std::string(entry) + " retry");
        press("Menu", entry);
        press("Back", entry);
        arrive("TestList", TestList::createScene, std::string(entry) + " back");
    }

    // Whether the running scene shows the notice that the student's data is not being kept.
    static bool noticeShown() {
        stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
        return scene && scene->getChildByTag(UserDataNotice::kPanelTag) &&
               scene->getChildByTag(UserDataNotice::kCoverTag);
    }

    void walkEveryScreen() {
        EXPECT_EQ(RunningApp::screen(), "MainPage");
        EXPECT_FALSE(noticeShown()) << "the launch reads no settings, so has nothing to tell";
        // The list reads the catalogue: the first use of the data dir, where a working copy that
        // cannot be made there is told.
        app->tapText("真题练习");
        EXPECT_EQ(noticeShown(), GetParam().unwritableData) << "at the data dir's first use";
        if (noticeShown()) {
            press("I see.", "notice");
            EXPECT_FALSE(noticeShown());
        }
        arrive("ListVek", ListVek::createScene, "真题练习");
        // The newest and the oldest paper: every kind of frame; the papers between add nothing here.
        for (int paper : {0, TestSet::getTestSetNum() - 1})
            for (int section = 0; section < 3; ++section) practise(paper, section);
        press("Back", "list");
        arrive("MainPage", MainPage::createScene, "list back");

        app->tapText("每日一测");
        arrive("TestList", TestList::createScene, "每日一测");
        takeTest("Section A", TestFrame::createTestA);
        takeTest("Section B", TestFrame::createTestB);
        takeTest("Section C", TestFrame::createTestC);
        takeTest("来一题", TestFrame::createRandom);
        press("Back", "test list");
        arrive("MainPage", MainPage::createScene, "test list back");

        app->tapText("成绩记录");
        arrive("RecordFrame", RecordFrame::createScene, "成绩记录");
        press("Clear", "records");
        press("YES", "records");
        arrive("RecordFrame", RecordFrame::createScene, "records cleared");
        press("Back", "records");
        arrive("MainPage", MainPage::createScene, "records back");
    }

    fs::path root;
    stage::automation::SessionOptions options;
    bool imagesPresent = true;
    std::unique_ptr<RunningApp> app;
    int openedByFactory = 0;
};

TEST_P(MissingAssets, EveryScreenOpensAndEachProblemIsLoggedOnce) {
    stage::LogCapture capture;
    app = std::make_unique<RunningApp>(options);
    walkEveryScreen();
    EXPECT_FALSE(noticeShown()) << "told more than once in one run";
    EXPECT_NE(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Playing);
    app.reset();

    std::map<std::string, int> counts;
    int queries = 0, problems = 0;
    for (const std::string& line : capture.lines()) {
        ++counts[line];
        queries += startsWith(line, "打开了数据库") || startsWith(line, "打开数据库失败");
    }
    for (const auto& [line, n] : counts) {
        for (const char* prefix : kOncePerName) {
            if (!startsWith(line, prefix)) continue;
            ++problems;
            EXPECT_EQ(n, 1) << "logged " << n << " times: " << line;
        }
        for (const char* prefix : kOncePerQuery) {
            if (!startsWith(line, prefix)) continue;
            ++problems;
            EXPECT_LE(n, queries) << "logged more often than the database was opened: " << line;
        }
        if (startsWith(line, "settings: cannot")) ++problems;
    }
    EXPECT_GT(problems, 0) << "the missing part went unreported";
    if (openedByFactory)
        std::printf("%s: %d screens could not be reached by a tap (no images: no hit areas)\n",
                    GetParam().name, openedByFactory);
}

INSTANTIATE_TEST_SUITE_P(Package, MissingAssets, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
