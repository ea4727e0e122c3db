// Leaving the foreground: a playing Section B practice page pauses and stays paused on return; other
// screens, and a frame of another kind under the same tag, change nothing but the frame loop.
#include "bank/ModeB_ques.h"
#include "pages/ModeB_page.h"
#include "platform/AudioEngine.h"
#include "practice/MainPage.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/PracticeFixture.h"
#include "shell/Tags.h"

namespace {

using stage::MusicState;

class BackgroundTest : public PracticeFixture {
protected:
    static MusicState music() { return stage::AudioEngine::getInstance()->musicState(); }
    // Gives null when nothing carries the page tag or when the node there is not a PageShell, so
    // callers assert the result before using it.
    static AudioPlayer* playerOf(stage::Node* holder) {
        auto* page = dynamic_cast<PageShell*>(holder->getChildByTag(tagOf(Tag::Page)));
        return page ? page->audioPlayer : nullptr;
    }
};

TEST_F(BackgroundTest, APlayingSectionBPageIsPausedAndStaysPausedOnReturn) {
    show(ModeB_frame::createScene(201312));
    auto* frame = running<ModeB_frame>(tagOf(Tag::SceneB));
    ASSERT_NE(frame, nullptr);
    AudioPlayer* player = playerOf(frame);
    ASSERT_NE(player, nullptr);
    tap(player->getPlayItem());
    driver.wait(2);
    // Mode 2 is the playing set of buttons and 3 the paused one. Checking it here makes the later
    // change to 3 meaningful.
    ASSERT_EQ(player->btnMode(), 2);
    ASSERT_EQ(music(), MusicState::Playing);

    driver.background();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(player->btnMode(), 3) << "the player shows its paused buttons";
    EXPECT_EQ(music(), MusicState::Paused);
    // Read once the pause has taken effect, so that any progress during the wait after returning
    // would show as a difference.
    const int32_t elapsed = player->getElapsedMs();

    driver.foreground();
    EXPECT_TRUE(director()->isAnimating());
    driver.wait(2);
    EXPECT_EQ(player->btnMode(), 3);
    EXPECT_EQ(music(), MusicState::Paused);
    EXPECT_EQ(player->getElapsedMs(), elapsed) << "nothing plays until resume is pressed";

    // Resuming is left to the user; the tap also proves that the paused music can still be
    // continued.
    tap(player->getResumeItem());
    EXPECT_EQ(music(), MusicState::Playing);
}

TEST_F(BackgroundTest, ScreensWithNothingPlayingChangeNothingButTheFrameLoop) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each scene is
        // made only when its turn comes, after the previous one has been shown and checked.
        stage::Scene* (*make)();
    } screens[] = {
        {"main page", &MainPage::createScene},
        {"list", &ListVek::createScene},
        {"frame without a page", [] { return ModeA_frame::createScene(123); }},
        {"Section B page never started", [] { return ModeB_frame::createScene(201312); }},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        show(screen.make());
        // The whole dump is compared as text, so a change to any node or to the reported music
        // state fails the test, both in the background and after the return.
        const std::string before = driver.dump();
        driver.background();
        EXPECT_FALSE(director()->isAnimating());
        EXPECT_EQ(driver.dump(), before);
        driver.foreground();
        EXPECT_TRUE(director()->isAnimating());
        EXPECT_EQ(driver.dump(), before);
    }
}

TEST_F(BackgroundTest, AnotherKindOfScreenUnderTheSectionBTagIsNotTouched) {
    auto records = ModeB_ques::getQuesBySet(201312);
    ASSERT_FALSE(records.empty());
    stage::Scene* scene = stage::Scene::create();
    // A plain layer takes the frame's tag and holds a real Section B page under the page tag. Code
    // that went by tags alone, without checking the frame's type, would find this player and pause
    // it.
    stage::Layer* other = stage::Layer::create();
    other->addChild(ModeB_page::createPage(records.front().get(), true), 1, tagOf(Tag::Page));
    scene->addChild(other, 1, tagOf(Tag::SceneB));
    show(scene);
    AudioPlayer* player = playerOf(other);
    ASSERT_NE(player, nullptr);
    tap(player->getPlayItem());
    ASSERT_EQ(music(), MusicState::Playing);

    driver.background();
    // Still the playing buttons and playing music: the frame loop may stop, but this player is
    // left alone.
    EXPECT_EQ(player->btnMode(), 2);
    EXPECT_EQ(music(), MusicState::Playing);
    driver.foreground();
    // Puts another scene in place while records still owns the record the page was built from;
    // records is destroyed at the end of this body, before TearDown runs.
    show(MainPage::createScene());
}

}  // namespace
