// The practice frames: loading, the progress text, "Next" and its tint, fresh pages for every item,
// and the loading state that a paper without items keeps for good.
#include "bank/TestSet.h"
#include "pages/ModeA_page.h"
#include "pages/ModeB_page.h"
#include "pages/ModeC_page.h"
#include "platform/AudioEngine.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "practice/PracticeFixture.h"
#include "practice/SequenceFrame.h"
#include "scene/Sprite.h"
#include "shell/ScreenParts.h"
#include "shell/Tags.h"
#include "shell/TipManage.h"
#include "ui/Button.h"

namespace {

using stage::Vec2;
using stage::automation::findAll;
using stage::automation::findText;

// A page that notes, as it is made, whether its frame still holds the page shown before it.
struct ProbePage {
    // Must be set before the first createPage call, which dereferences it unchecked. Being static,
    // it outlives a test, so the test that sets it also puts it back to null.
    static inline FrameShell* frame = nullptr;
    static inline std::vector<bool> previousStillShown;
    // Looks up the page tag at the very moment the new page is asked for, so a frame that removes
    // the old page only after building the new one records true. The arguments are ignored and an
    // empty layer stands in for the page.
    static stage::Node* createPage(ModeA_ques*, bool, const SectionKind&) {
        previousStillShown.push_back(frame->getChildByTag(tagOf(Tag::Page)) != nullptr);
        return stage::Layer::create();
    }
};

// Runs the real SequenceFrame logic with ProbePage in place of a practice page, so the order of
// removing and creating pages can be observed from inside createPage.
class ProbeFrame : public SequenceFrame<ModeA_ques, ProbePage> {
public:
    static ProbeFrame* create() { return createAutoreleased(new ProbeFrame()); }

protected:
    ProbeFrame() : SequenceFrame(kVariant) {}
    bool init() override { return initFrame(); }
    int numberButtonCount() const override { return 5; }

private:
    static inline const Variant kVariant = {
        .kind = &kSectionA,
        .hasNext = true,
        .menuEntries = {{"Cancel", screen::kRed, 0.5f, 50, &FrameShell::closeMenuPlane}},
    };
};

class PracticeFrameTest : public PracticeFixture {
protected:
    // Shows the paper's scene and finds the frame in it by the frame's own scene tag. It relies on
    // show() running a frame, since the new scene only becomes the running one then. The result is
    // null if the tagged child is missing or of another type, so callers assert it first.
    template <class Frame>
    Frame* open(int paper) {
        show(Frame::createScene(paper));
        return running<Frame>(tagOf(Frame::kSceneTag));
    }
    static stage::Node* page(FrameShell* frame) { return frame->getChildByTag(tagOf(Tag::Page)); }
    // The right and wrong marks a page shows once it is answered.
    static size_t shownMarks(stage::Node* root) {
        return findAll(
                   [](stage::Node* n) {
                       auto* s = dynamic_cast<stage::Sprite*>(n);
                       return s && (s->getFile() == "mark_right.png" || s->getFile() == "mark_wrong.png");
                   },
                   root)
            .size();
    }
    // Takes the number as printed, from 1, while numberAt counts from 0: jumpTo(2) taps
    // numberAt(1), at W/2 - 110. Columns repeat after five, so only 1 to 5 have a place of their
    // own. The menu must be closed at the start, as the first tap opens it.
    void jumpTo(int number) {
        tap(menuAt());
        tap(numberAt(number - 1));
    }
};

TEST_F(PracticeFrameTest, ShowsTheFirstItemWithItsProgressTextAndNoLoadingLayer) {
    const std::string name = TestSet::getTestNameById(201306).name;
    ASSERT_EQ(name, "2013年06月");
    ModeA_frame* a = open<ModeA_frame>(201306);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getChildByTag(tagOf(Tag::Loading)), nullptr);
    EXPECT_NE(dynamic_cast<ModeA_page*>(page(a)), nullptr);
    EXPECT_EQ(a->getInfoLab()->getString(), name + "-A1");
    EXPECT_EQ(a->getInfoLab()->getPosition(), Vec2(W() / 2, 50));

    // Opening this frame replaces the scene that held the Section A frame, so `a` is not used from
    // here on.
    ModeC_frame* c = open<ModeC_frame>(201306);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<ModeC_page*>(page(c)), nullptr);
    EXPECT_EQ(c->getInfoLab()->getString(), name + "-C");
    EXPECT_EQ(findText("Next"), nullptr) << "Section C has no \"Next\"";
    auto* menu = dynamic_cast<stage::Menu*>(c->getChildByTag(tagOf(Tag::ButtonMenu)));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items().size(), 2u) << "only \"Menu\" and \"Tip\"";
}

TEST_F(PracticeFrameTest, NextIsPaleAndInertOnTheLastItemAndUsableAgainAfterAJumpBack) {
    ModeA_frame* frame = open<ModeA_frame>(201406);
    ASSERT_NE(frame, nullptr);
    const int n = static_cast<int>(frame->getQuestions().size());
    ASSERT_EQ(n, 5);
    // Fetched once and used across every page change below, so the test also relies on the frame
    // keeping the same menu item while its pages are replaced.
    stage::MenuItem* next = nextItem(frame);
    // Four taps take the index from 0 to 4. "Next" is checked before each tap, so it must still be
    // enabled and orange at index 3, the last but one.
    for (int i = 1; i < n; ++i) {
        EXPECT_TRUE(next->isEnabled());
        EXPECT_EQ(next->getColor(), screen::kOrange);
        tap(nextAt());
        EXPECT_EQ(frame->getIndex(), i);
    }
    EXPECT_EQ(frame->getInfoLab()->getString(), "2014年06月-A5");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->getColor(), screen::kPaleOrange);
    // The index alone would not reveal the same item being built again, so the page pointer is
    // compared as well.
    stage::Node* last = page(frame);
    tap(nextAt());
    EXPECT_EQ(frame->getIndex(), n - 1);
    EXPECT_EQ(page(frame), last) << "a disabled \"Next\" builds no page";

    jumpTo(2);
    EXPECT_EQ(frame->getIndex(), 1);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(next->getColor(), screen::kOrange);
    tap(nextAt());
    EXPECT_EQ(frame->getIndex(), 2);
    EXPECT_EQ(frame->getInfoLab()->getString(), "2014年06月-A3");
}

TEST_F(PracticeFrameTest, ChoosingTheItemShownRebuildsItUnansweredAndStopsItsAudio) {
    ModeA_frame* frame = open<ModeA_frame>(201312);
    ASSERT_NE(frame, nullptr);
    auto* before = dynamic_cast<ModeA_page*>(page(frame));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->audioPlayer, nullptr);
    tap(before->audioPlayer->getPlayItem());
    driver.wait(1);
    // Asserted first, because the later check that nothing is playing would prove little if the
    // audio had never started.
    ASSERT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Playing);
    tap(option(before, 0));
    ASSERT_GT(shownMarks(before), 0u) << "the pick marked the rows";

    before->retain();  // kept alive, so a new page cannot take its address
    jumpTo(1);
    auto* after = dynamic_cast<ModeA_page*>(page(frame));
    EXPECT_NE(after, before);
    EXPECT_EQ(before->getParent(), nullptr) << "the answered page has left";
    // Balances the retain above, and comes only after the last read of `before`, which may be
    // destroyed here.
    before->release();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(shownMarks(after), 0u);
    EXPECT_TRUE(option(after, 0)->isEnabled());
    EXPECT_EQ(after->audioPlayer->btnMode(), 1);
    EXPECT_NE(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Playing);
    EXPECT_EQ(frame->getInfoLab()->getString(), "2013年12月-A1");
}

TEST_F(PracticeFrameTest, ThePageShownLeavesBeforeTheNextIsMade) {
    ProbeFrame* frame = ProbeFrame::create();
    ASSERT_NE(frame, nullptr);
    stage::Scene* scene = stage::Scene::create();
    scene->addChild(frame, 1, tagOf(Tag::SceneA));
    show(scene);
    ProbePage::frame = frame;
    // The record is static too, so it is emptied to hold only the pages made by the three calls
    // below.
    ProbePage::previousStillShown.clear();
    frame->initDataWithSet(201406);
    frame->gotoNext(nullptr);
    frame->initWithQuesLayer();  // the item already shown
    // One entry per call, so this also checks that each call makes exactly one page. No frame is
    // driven between the calls, so the old page has to leave within the call itself.
    EXPECT_EQ(ProbePage::previousStillShown, (std::vector<bool>{false, false, false}));
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::Page)), nullptr);
    ProbePage::frame = nullptr;
}

TEST_F(PracticeFrameTest, ASectionBPaperOffersOneNumberPerConversation) {
    ModeB_frame* frame = open<ModeB_frame>(201312);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getQuestions().size(), 2u);
    EXPECT_EQ(frame->getInfoLab()->getString(), "2013年12月-B1");
    tap(menuAt());
    std::vector<stage::Node*> numbers =
        findAll([](stage::Node* n) { return dynamic_cast<stage::ui::Button*>(n) != nullptr; },
                frame->getChildByTag(tagOf(Tag::MenuPanel)));
    ASSERT_EQ(numbers.size(), 2u);
    // The first of five columns: W/2 + 110 * (0 - 2) = W/2 - 220. Two numbers fill the row from
    // the left and are not centred.
    EXPECT_EQ(numbers[0]->getPosition(), Vec2(W() / 2 - 220, 270));
    EXPECT_EQ(numbers[1]->getPosition(), Vec2(W() / 2 - 110, 270));
    EXPECT_EQ(static_cast<stage::ui::Button*>(numbers[1])->getTitleText(), "2");
    // Counted from 0, so this is the second conversation and also the last, which is why "Next" is
    // disabled afterwards.
    tap(numberAt(1));
    EXPECT_EQ(frame->getIndex(), 1);
    EXPECT_FALSE(nextItem(frame)->isEnabled());
    EXPECT_EQ(frame->getInfoLab()->getString(), "2013年12月-B2");
}

TEST_F(PracticeFrameTest, APaperWithoutSectionARowsStaysLoadingWithWorkingBars) {
    ModeA_frame* frame = open<ModeA_frame>(123);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getQuestions().empty());
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::Loading)), nullptr);
    EXPECT_NE(findText("Loading..."), nullptr);
    // There is no label at all in this state, so its text cannot be read as in the other tests.
    EXPECT_EQ(frame->getInfoLab(), nullptr);
    EXPECT_EQ(page(frame), nullptr);

    tap(nextAt());
    EXPECT_EQ(frame->getIndex(), 1) << "\"Next\" counts on but shows nothing";
    EXPECT_EQ(page(frame), nullptr);

    tap(menuAt());
    ASSERT_NE(frame->getChildByTag(tagOf(Tag::Cover)), nullptr);
    tap(numberAt(2));
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Cover)), nullptr) << "a number closes the panel";
    // Closing takes the cover out of the frame but only hides the panel, which is still found by
    // its tag.
    EXPECT_FALSE(frame->getChildByTag(tagOf(Tag::MenuPanel))->isVisible());
    EXPECT_EQ(page(frame), nullptr);
    EXPECT_NE(findText("Loading..."), nullptr);

    tap(tipAt());
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::DirectionPanel)), nullptr);
    tap(Vec2(W() / 2, 250));
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::DirectionPanel)), nullptr);

    // Called while there is no page, so it has to cope without one. The menu must still open
    // afterwards.
    frame->pauseTing();
    tap(menuAt());
    tap(Vec2(W() / 2, 150));
    // A replaced scene takes effect on the next frame, so one more runs before the list is looked
    // for among the running scene's children.
    driver.frames(1);
    EXPECT_NE(runningList(), nullptr) << "\"Back\" leaves for the list";
}

}  // namespace
