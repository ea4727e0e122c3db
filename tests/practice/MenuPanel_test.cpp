// The direction and menu panels over a frame: the menu panel built once and hidden between openings,
// fresh covers, the position mark, the number buttons' log lines, and Section C's low band.
#include "base/Log.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "practice/PracticeFixture.h"
#include "scene/Sprite.h"
#include "shell/Tags.h"
#include "shell/TipManage.h"

namespace {

using stage::Vec2;
using stage::automation::findText;

// Each test shows a frame, taps it as a user would and reads back the nodes by tag. The menu
// panel, the direction panel and the cover are direct children of the frame, so their presence,
// visibility and z-order tell whether a panel is open.
class MenuPanelTest : public PracticeFixture {
protected:
    // Counts direct children only. A lookup by tag hands back a single node, so a leftover second
    // cover or panel would show only in this count.
    size_t countTag(stage::Node* parent, int tag) const {
        size_t n = 0;
        for (stage::Node* child : parent->getChildren()) n += child->getTag() == tag;
        return n;
    }
    // Searches the panel's whole subtree by label text and returns the item, not its label, so a
    // test can compare the item's own position. Null when no label has exactly this text.
    static stage::MenuItem* entry(stage::Node* panel, const std::string& text) {
        return dynamic_cast<stage::MenuItem*>(stage::automation::findFirst(
            [&text](stage::Node* n) {
                auto* item = dynamic_cast<stage::MenuItemLabel*>(n);
                return item && item->getLabel()->getString() == text;
            },
            panel));
    }
};

TEST_F(MenuPanelTest, TheMenuPanelIsBuiltOnceAndEachOpeningHasAFreshCover) {
    show(ModeA_frame::createScene(201406));
    auto* frame = running<ModeA_frame>(tagOf(Tag::SceneA));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::MenuPanel)), nullptr) << "built at the first opening only";

    tap(menuAt());
    stage::Node* panel = frame->getChildByTag(tagOf(Tag::MenuPanel));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 21);
    ASSERT_NE(frame->getChildByTag(tagOf(Tag::Cover)), nullptr);
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Cover))->getLocalZOrder(), 20);
    // Aimed at the frame's own button while the menu panel is open; the tap must end at the cover.
    tap(tipAt());
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::DirectionPanel)), nullptr)
        << "the cover keeps \"Tip\" from reacting";

    // Each round starts and ends with the panel open: Cancel closes it, then the menu button opens
    // it again. Comparing with the pointer from the first opening shows that the same node comes
    // back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tap(Vec2(W() / 2, 50));  // "Cancel"
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Cover)), nullptr);
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::MenuPanel)), panel) << "hidden, not removed";
        tap(menuAt());
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::MenuPanel)), panel);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(countTag(frame, tagOf(Tag::Cover)), 1u);
        EXPECT_EQ(countTag(frame, tagOf(Tag::MenuPanel)), 1u);
    }
    // The loop leaves the panel open, so it takes one more Cancel before the tip button can be
    // reached.
    tap(Vec2(W() / 2, 50));
    tap(tipAt());
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::DirectionPanel)), nullptr)
        << "after Cancel the frame's buttons respond again";
}

// The expected places are 110 apart, counted from W() / 2 - 240 for index 0: index 2 gives -240 +
// 220 = -20, index 4 gives -240 + 440 = +200.
TEST_F(MenuPanelTest, ThePositionMarkStandsLeftOfTheNumberShown) {
    show(ModeA_frame::createScene(201406));
    auto* frame = running<ModeA_frame>(tagOf(Tag::SceneA));
    ASSERT_NE(frame, nullptr);
    tap(nextAt());
    tap(nextAt());
    tap(menuAt());
    stage::Node* panel = frame->getChildByTag(tagOf(Tag::MenuPanel));
    auto* mark = dynamic_cast<stage::Sprite*>(panel->getChildByTag(tagOf(Tag::PositionMark)));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getFile(), "mark_position.png");
    EXPECT_EQ(mark->getLocalZOrder(), 3);
    EXPECT_EQ(mark->getPosition(), Vec2(W() / 2 - 20, 270));
    EXPECT_EQ(panel->sortedChildren().back(), mark) << "drawn over the number buttons";

    // Choosing a number moves the frame to that index; the next opening must move the existing
    // mark, not add another.
    tap(numberAt(4));
    EXPECT_EQ(frame->getIndex(), 4);
    tap(menuAt());
    EXPECT_EQ(panel->getChildByTag(tagOf(Tag::PositionMark)), mark);
    EXPECT_EQ(mark->getPosition(), Vec2(W() / 2 + 200, 270));

    // A sixth item is marked beside the first number: on a paper without items "Next" still counts.
    show(ModeA_frame::createScene(123));
    // The frame is looked up again after the new scene is shown, and so is the mark below; the
    // pointers held so far belong to the previous frame.
    frame = running<ModeA_frame>(tagOf(Tag::SceneA));
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 5; ++i) tap(nextAt());
    ASSERT_EQ(frame->getIndex(), 5);
    tap(menuAt());
    mark = dynamic_cast<stage::Sprite*>(
        frame->getChildByTag(tagOf(Tag::MenuPanel))->getChildByTag(tagOf(Tag::PositionMark)));
    ASSERT_NE(mark, nullptr);
    // Index 5 is past the five numbers and wraps round to the place of index 0.
    EXPECT_EQ(mark->getPosition(), Vec2(W() / 2 - 240, 270));
}

TEST_F(MenuPanelTest, NumberButtonsLogTheirTouchesAndASlideOffOnlyCancels) {
    show(ModeA_frame::createScene(201406));
    auto* frame = running<ModeA_frame>(tagOf(Tag::SceneA));
    ASSERT_NE(frame, nullptr);
    tap(menuAt());
    stage::LogCapture log;
    // The touch is sent phase by phase, because a plain tap could not leave the button between
    // press and release.
    director()->handleTouch(stage::TouchPhase::Began, numberAt(3));
    driver.frames(1);
    // Same column but far above the number's square, so the finger is off the button both here and
    // at the release.
    director()->handleTouch(stage::TouchPhase::Moved, Vec2(W() / 2 + 110, 400));
    driver.frames(1);
    director()->handleTouch(stage::TouchPhase::Ended, Vec2(W() / 2 + 110, 400));
    driver.frames(1);
    EXPECT_TRUE(log.contains("3  Touch Began"));
    EXPECT_TRUE(log.contains("3  Touch Move"));
    EXPECT_TRUE(log.contains("3  Touch Cancelled"));
    EXPECT_FALSE(log.contains("3  Touch Ended"));
    // A cancelled press leaves the panel open and the item unchanged.
    EXPECT_TRUE(frame->getChildByTag(tagOf(Tag::MenuPanel))->isVisible());
    EXPECT_EQ(frame->getIndex(), 0);

    // The same capture is still running and held no end line for 3 until now, so the line must
    // come from this tap. Index 3 is the fourth item, hence "A4" in the info label.
    tap(numberAt(3));
    EXPECT_TRUE(log.contains("3  Touch Ended"));
    EXPECT_EQ(frame->getIndex(), 3);
    EXPECT_EQ(frame->getInfoLab()->getString(), "2014年06月-A4");
}

TEST_F(MenuPanelTest, TheDirectionPanelIsRebuiltAtEveryOpening) {
    show(ModeA_frame::createScene(201406));
    auto* frame = running<ModeA_frame>(tagOf(Tag::SceneA));
    ASSERT_NE(frame, nullptr);
    for (int round = 0; round < 2; ++round) {
        tap(tipAt());
        stage::Node* panel = frame->getChildByTag(tagOf(Tag::DirectionPanel));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getLocalZOrder(), 101);
        // Cover and panel stand at 100 and 101, above the menu panel's pair of 20 and 21.
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Cover))->getLocalZOrder(), 100);
        EXPECT_NE(findText("Section A", panel), nullptr);
        EXPECT_NE(findText(TipManage::TipA(), panel), nullptr);
        tap(menuAt());
        // Null is the right check only because this test never opens the menu panel: once built,
        // it would stay as a hidden child.
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::MenuPanel)), nullptr)
            << "the cover keeps \"Menu\" from reacting";
        tap(Vec2(W() / 2 - 40, 230));  // inside "I see."'s box, left of its centre
        // Closing takes the panel out of the frame, unlike the menu panel, which is only hidden.
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::DirectionPanel)), nullptr);
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Cover)), nullptr);
    }
}

TEST_F(MenuPanelTest, SectionCHasTheLowBandWithCancelLeftAndBackRight) {
    show(ModeC_frame::createScene(201312));
    auto* frame = running<ModeC_frame>(tagOf(Tag::SceneC));
    ASSERT_NE(frame, nullptr);
    tap(tipAt());
    stage::Node* direction = frame->getChildByTag(tagOf(Tag::DirectionPanel));
    ASSERT_NE(direction, nullptr);
    EXPECT_NE(findText("Section C", direction), nullptr);
    EXPECT_NE(findText(TipManage::TipC(), direction), nullptr);
    // Closes the direction panel; while its cover stood, the menu tap below would not get through.
    tap(Vec2(W() / 2, 250));

    tap(menuAt());
    stage::Node* panel = frame->getChildByTag(tagOf(Tag::MenuPanel));
    ASSERT_NE(panel, nullptr);
    // The first child is the band, flush with the bottom of the screen and 100 high; the entries
    // are centred in it at y = 50.
    stage::Rect band = panel->getChildren().front()->worldBounds();
    EXPECT_EQ(band.origin, Vec2(0, 0));
    EXPECT_EQ(band.size, stage::Size(W(), 100));
    stage::MenuItem* cancel = entry(panel, "Cancel");
    stage::MenuItem* back = entry(panel, "Back");
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(cancel->getPosition(), Vec2(W() / 4, 50));
    EXPECT_EQ(back->getPosition(), Vec2(3 * W() / 4, 50));
    EXPECT_EQ(panel->getChildByTag(tagOf(Tag::PositionMark)), nullptr);
    EXPECT_EQ(panel->getChildrenCount(), 2u) << "the band and the entries: no numbers";

    tap(Vec2(W() / 4, 50));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Cover)), nullptr);
    tap(menuAt());
    tap(Vec2(3 * W() / 4, 50));
    driver.frames(1);
    ListVek* list = runningList();
    ASSERT_NE(list, nullptr) << "\"Back\" leaves for the list";
    // The container's y is that of its bottom edge, so at the top of the list it is view height
    // minus content height. For example, 3,000 of rows in a view 760 high gives -2240.
    EXPECT_EQ(
        list->getListView()->getInnerContainerPosition().y,
        list->getListView()->getContentSize().height - list->getListView()->getInnerContainerSize().height)
        << "scrolled to its top";
}

// The menu panel's own lines of the scene dump: its node and everything under it.
std::string panelInDump(const std::string& dump) {
    // The trailing comma makes the whole number match, so tag 12 is not found inside 120.
    size_t at = dump.find("\"tag\": " + std::to_string(tagOf(Tag::MenuPanel)) + ",");
    if (at == std::string::npos) return "";
    // Back to the start of the panel's line. Were it the first line, rfind would give npos, and
    // npos + 1 wraps to 0.
    size_t start = dump.rfind('\n', at) + 1;
    size_t indent = dump.find_first_not_of(' ', start) - start;
    size_t end = dump.find('\n', at);
    // Takes in lines while they are indented deeper than the panel's own. With the panel at 4
    // spaces, lines at 6 or more belong to it and the next line at 4 or fewer ends it. An empty
    // line counts as indent 0 and ends it too.
    while (end != std::string::npos && end + 1 < dump.size()) {
        size_t next = dump.find_first_not_of(' ', end + 1) - (end + 1);
        if (next <= indent) break;
        end = dump.find('\n', end + 1);
    }
    // If the dump ends inside the panel, end is npos and substr stops at the end of the string.
    return dump.substr(start, end - start);
}

// The sitting's marks over the numbers and its score, beside what the panel places unchanged.
TEST_F(MenuPanelTest, AnsweredNumbersAreMarkedAndTheSittingIsScored) {
    show(ModeA_frame::createScene(201406));
    auto* frame = running<ModeA_frame>(tagOf(Tag::SceneA));
    ASSERT_NE(frame, nullptr);
    // The panel with item 3 shown and nothing answered, as the dump has it.
    tap(nextAt());
    // Item 3 is also where the later opening stands; the position mark moves with the item, so the
    // two dumps compare only at the same one.
    tap(nextAt());
    tap(menuAt());
    const std::string unanswered = panelInDump(driver.dump());
    // Without this, two failed lookups would compare equal as empty strings.
    ASSERT_FALSE(unanswered.empty());
    tap(numberAt(0));
    // Item 1 answered wrong, item 2 right, item 3 seen but not answered.
    const int answers[] = {frame->getQuestions()[0]->answer, frame->getQuestions()[1]->answer};
    // Answers count from 1 and option tags from 0, so the right option is answer - 1 and answer %
    // 4 is the one after it, wrapping round: answer 2 taps tag 2 (right is 1), answer 4 taps tag 0
    // (right is 3).
    tap(option(frame->getChildByTag(tagOf(Tag::Page)), answers[0] % 4));
    tap(nextAt());
    tap(option(frame->getChildByTag(tagOf(Tag::Page)), answers[1] - 1));
    tap(nextAt());
    tap(menuAt());
    // The marks and the score hang under a separate node beside the panel, so answering must leave
    // the panel's own lines unchanged.
    EXPECT_EQ(panelInDump(driver.dump()), unanswered) << "the panel itself is as the Part places it";

    stage::Node* panel = frame->getChildByTag(tagOf(Tag::MenuPanel));
    stage::Node* progress = frame->getChildByTag(tagOf(Tag::Progress));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_GT(progress->getLocalZOrder(), panel->getLocalZOrder()) << "drawn over the panel";
    struct Mark {
        int number;
        const char* image;
    };
    for (Mark m : {Mark{0, "mark_wrong.png"}, Mark{1, "mark_right.png"}}) {
        auto* mark = dynamic_cast<stage::Sprite*>(progress->getChildByTag(m.number));
        ASSERT_NE(mark, nullptr) << m.number;
        EXPECT_EQ(mark->getFile(), m.image);
        EXPECT_EQ(mark->getPosition(), Vec2(numberAt(m.number).x, 298));
        stage::Rect box = mark->worldBounds();
        EXPECT_GE(box.minY(), 270 + 14) << "above the position mark's height, clear of it";
        EXPECT_LE(box.maxY(), 310) << "inside the number's square";
    }
    EXPECT_EQ(progress->getChildByTag(2), nullptr) << "an item only seen has no mark";
    // One right out of two answered; the item only seen is not in the total.
    EXPECT_NE(findText("本次 1 / 2", progress), nullptr);
    // The Part's numbers and mark stand where they did.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(panel->getChildByTag(i)->getPosition(), numberAt(i)) << i;
    EXPECT_EQ(panel->getChildByTag(tagOf(Tag::PositionMark))->getPosition(), Vec2(W() / 2 - 20, 270));

    // Pressing number 1 still rebuilds that item unanswered; its mark stays for the sitting.
    tap(numberAt(0));
    EXPECT_FALSE(progress->isVisible()) << "hidden with the panel";
    ASSERT_TRUE(option(frame->getChildByTag(tagOf(Tag::Page)), 0)->isEnabled());
    // This time the right option. The item was answered before, so the total stays at 2 and only
    // the right count rises.
    tap(option(frame->getChildByTag(tagOf(Tag::Page)), answers[0] - 1));
    tap(menuAt());
    auto* first = dynamic_cast<stage::Sprite*>(progress->getChildByTag(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getFile(), "mark_right.png") << "the latest answer counts";
    EXPECT_NE(findText("本次 2 / 2", progress), nullptr);
}

TEST_F(MenuPanelTest, ASectionBScoreCountsQuestions) {
    show(ModeB_frame::createScene(201312));
    auto* frame = running<ModeB_frame>(tagOf(Tag::SceneB));
    ASSERT_NE(frame, nullptr);
    stage::Node* page = frame->getChildByTag(tagOf(Tag::Page));
    const ModeB_ques& conversation = *frame->getQuestions()[0];
    int questions = 0, right = 0;
    // Option tags run on through the page, four to a question, so tag 0, 4, 8 is the first option
    // of each. The loop ends at the first tag without a button, which leaves the number of
    // questions.
    for (int tag = 0; stage::ui::Button* b = option(page, tag); tag += 4, ++questions) {
        // A question further down the page may be out of view, where a tap would miss it.
        ASSERT_TRUE(bringIntoView(b));
        tap(b);
        // The first option is tapped every time, so a question is right exactly when its answer is
        // 1. Answers 1, 3, 1 would give 2 / 3.
        right += conversation.answers[static_cast<size_t>(questions)] == 1;
    }
    // With a single question, a score counting conversations would look the same as one counting
    // questions.
    ASSERT_GE(questions, 2);
    tap(menuAt());
    stage::Node* progress = frame->getChildByTag(tagOf(Tag::Progress));
    ASSERT_NE(progress, nullptr);
    EXPECT_NE(findText("本次 " + std::to_string(right) + " / " + std::to_string(questions), progress),
              nullptr);
    auto* mark = dynamic_cast<stage::Sprite*>(progress->getChildByTag(0));
    ASSERT_NE(mark, nullptr);
    // The conversation has one mark for all its questions, and a single wrong answer makes it the
    // wrong mark.
    EXPECT_EQ(mark->getFile(), right == questions ? "mark_right.png" : "mark_wrong.png");
}

}  // namespace
