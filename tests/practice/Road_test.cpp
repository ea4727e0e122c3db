// The typical road, as a user takes it: main page → list → "Section B" of "2013年12月" → play, answer
// every question, "Next", menu "Back" → the list; screenshots of each step go to build/shots/practice.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/ScriptRunner.h"
#include "bank/TestSet.h"
#include "base/Log.h"
#include "pages/ModeB_page.h"
#include "platform/AudioEngine.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "practice/PracticeFixture.h"
#include "shell/Tags.h"

namespace {

using stage::Vec2;
using stage::automation::findText;

// Fixture for the tests that leave pictures: it turns on the base fixture's shot quality flag and
// makes sure the directory for the screenshots exists.
class RoadTest : public PracticeFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that whatever the base builds already sees the flag.
        shotQuality = true;
        PracticeFixture::SetUp();
        std::filesystem::create_directories(QUORVEL_SHOTS_DIR);
    }
    void shot(const std::string& name) {
        // EXPECT rather than ASSERT: a picture that cannot be written fails the test, but the road
        // goes on to its later checks.
        EXPECT_TRUE(driver.shot(std::string(QUORVEL_SHOTS_DIR) + "/" + name + ".png")) << name;
    }
};

TEST_F(RoadTest, PractisingSectionBOfDecember2013) {
    shot("01-main");
    tap(findText("真题练习"));
    ListVek* list = runningList();
    ASSERT_NE(list, nullptr);
    shot("02-list");

    // Item 6 is the row the script test below also expects, through its log line "select child end
    // index = 6".
    tap(list->getListView()->getItem(6));
    auto* frame = running<ModeB_frame>(tagOf(Tag::SceneB));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getInfoLab()->getString(), "2013年12月-B1");
    shot("03-frame");

    auto* page = dynamic_cast<ModeB_page*>(frame->getChildByTag(tagOf(Tag::Page)));
    ASSERT_NE(page, nullptr);
    tap(page->audioPlayer->getPlayItem());
    driver.wait(3);
    EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Playing);
    shot("04-playing");

    const ModeB_ques& record = *frame->getQuestions().front();
    for (size_t q = 0; q < record.answers.size(); ++q) {
        // Options are numbered through the whole page, four to a question, while answers count
        // from 1. For the second question (q = 1) with answer 3 the index is 4 + 3 - 1 = 6.
        stage::ui::Button* pick = option(page, static_cast<int>(4 * q) + record.answers[q] - 1);
        ASSERT_NE(pick, nullptr);
        ASSERT_TRUE(bringIntoView(pick));
        tap(pick);
    }
    EXPECT_FALSE(option(page, 0)->isEnabled()) << "the last pick marked the questions";
    shot("05-answered");
    ASSERT_TRUE(bringIntoView(findText("听力原文", page)));
    shot("06-transcript");

    page->retain();  // kept alive, so the next page cannot take its address
    tap(nextAt());
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::Page)), page);
    // The retained page outlives its removal, so its missing parent can still be checked here.
    EXPECT_EQ(page->getParent(), nullptr);
    // Balances the retain above; `page` must not be used after this.
    page->release();
    EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Stopped);
    EXPECT_EQ(frame->getInfoLab()->getString(), "2013年12月-B2");
    shot("07-next");

    tap(tipAt());
    shot("08-direction");
    tap(Vec2(W() / 2, 250));

    tap(menuAt());
    shot("09-menu");
    tap(Vec2(W() / 2, 150));
    EXPECT_NE(runningList(), nullptr);
    shot("10-back-to-list");
}

// scripts/road.txt is the same road for the headless binary; played here, its steps can be checked.
TEST_F(RoadTest, TheRoadScriptEndsOnTheListWithNothingPlaying) {
    // A directory of its own, so that the script's pictures do not overwrite those of the test
    // above.
    const std::string out = std::string(QUORVEL_SHOTS_DIR) + "/script";
    stage::automation::ScriptRunner runner(driver, out);
    // The capture has to exist before the script runs to hold the lines logged on the way.
    stage::LogCapture log;
    ASSERT_EQ(runner.runFile(std::string(QUORVEL_SOURCE_DIR) + "/scripts/road.txt"),
              stage::automation::ScriptRunner::kOk)
        << runner.lastError();
    EXPECT_TRUE(log.contains("select child end index = 6"));
    EXPECT_NE(runningList(), nullptr);
    EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Stopped);
    std::stringstream answered;
    // A missing file leaves the stream empty, and the search for the title below then fails.
    answered << std::ifstream(out + "/05-answered.json").rdbuf();
    EXPECT_NE(answered.str().find("2013年12月-B1"), std::string::npos);
    std::string compact = answered.str();
    // Spaces and newlines go, so the searches below do not depend on how the dump is laid out.
    std::erase_if(compact, [](char c) { return c == ' ' || c == '\n'; });
    const std::string kFrozen = "\"enabled\":false";
    size_t frozen = 0;
    // For each button the first "enabled" after its "type" is compared with the frozen form, so
    // the count relies on a button writing the two keys in that order.
    for (size_t at = compact.find("\"type\":\"Button\""); at != std::string::npos;
         at = compact.find("\"type\":\"Button\"", at + 1))
        frozen += compact.compare(compact.find("\"enabled\":", at), kFrozen.size(), kFrozen) == 0;
    // Four options for each of three questions make twelve.
    EXPECT_EQ(frozen, 12u) << "the last pick froze the conversation's twelve options";
}

TEST_F(RoadTest, TheOtherFramesAndTheLoadingState) {
    show(ModeA_frame::createScene(201312));
    shot("11-section-a");
    tap(menuAt());
    shot("12-section-a-menu");
    show(ModeC_frame::createScene(201312));
    shot("13-section-c");
    tap(menuAt());
    shot("14-section-c-menu");
    // Unlike 201312, 123 does not read as a year and month; the frame is pictured as it stands
    // right after it is shown.
    show(ModeA_frame::createScene(123));
    shot("15-loading");
}

}  // namespace
