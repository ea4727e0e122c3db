// A still screen costs no drawing: ten seconds on the main page draw next to nothing, and a playing
// page draws once a second, when its readout changes.
#include <set>
#include <string>

#include "pages/ModeB_page.h"
#include "practice/ModeB_frame.h"
#include "practice/PracticeFixture.h"

namespace {

// Checks drawing cost by comparing two of the director's running totals, frames ticked and frames
// drawn. Neither starts at zero for a test, so each test lets the screen settle, takes a reading
// and then judges only the difference.
class FramesTest : public PracticeFixture {
protected:
    unsigned drawn() const { return director()->drawnCount(); }
};

TEST_F(FramesTest, TenSecondsOnTheMainPageDrawAtMostAHandfulOfFrames) {
    driver.frames(2);
    const unsigned ticked = director()->frameCount(), before = drawn();
    driver.wait(10);
    // The clock kept ticking at 60 frames a second, so a low drawn count means skipped drawing,
    // not a stalled loop.
    EXPECT_EQ(director()->frameCount(), ticked + 600);
    EXPECT_LE(drawn() - before, 2u);
}

TEST_F(FramesTest, APlayingPageIsDrawnWhenItsReadoutChangesOnceASecond) {
    show(ModeB_frame::createScene(201312));
    auto* frame = running<ModeB_frame>(tagOf(Tag::SceneB));
    ASSERT_NE(frame, nullptr);
    auto* page = dynamic_cast<PageShell*>(frame->getChildByTag(tagOf(Tag::Page)));
    ASSERT_TRUE(page && page->audioPlayer);
    AudioPlayer* player = page->audioPlayer;
    tap(player->getPlayItem());
    driver.frames(5);
    ASSERT_EQ(player->btnMode(), 2) << "playing";

    std::set<std::string> readouts;
    const unsigned before = drawn();
    // Five seconds, stepped one frame at a time so that a draw can be pinned to the very tick that
    // changed the readout.
    for (int tick = 0; tick < 5 * 60; ++tick) {
        const std::string shown = player->getElapsedLabel()->getString();
        const unsigned drawnBefore = drawn();
        driver.frames(1);
        const bool changed = player->getElapsedLabel()->getString() != shown;
        // A draw on a tick without a new readout passes here and counts only towards the total
        // below.
        if (!changed) continue;
        readouts.insert(player->getElapsedLabel()->getString());
        EXPECT_EQ(drawn() - drawnBefore, 1u) << "a new readout is drawn";
    }
    EXPECT_EQ(readouts.size(), 5u) << "one new readout a second";
    EXPECT_GE(drawn() - before, 5u);
    // Five readout draws leave room for two others.
    EXPECT_LE(drawn() - before, 7u);
}

}  // namespace
