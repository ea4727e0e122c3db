// Scroll view behaviour through touches: it opens on the top of its content, a drag past the
// threshold scrolls and takes the touch from the button under it, the ends clamp or bounce back,
// a flick glides on, and content outside the window can be neither seen nor touched.
#include "ui/ScrollView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "automation/JsonReader.h"
#include "render/Renderer.h"
#include "scene/Sprite.h"
#include "ui/Button.h"
#include "ui/UiFixture.h"

using stage::Size;
using stage::Vec2;
using stage::ui::Button;
using stage::ui::ScrollView;

namespace {
// A page-like scroll view: a 640 × 660 window at (0, 100) onto 2000 points of content.
constexpr float kView = 660, kInner = 2000, kTop = kView - kInner;
}  // namespace

class ScrollViewTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        view = ScrollView::create();
        view->setDirection(ScrollView::Direction::VERTICAL);
        view->setBounceEnabled(true);
        view->setContentSize(Size(640, kView));
        view->setPosition(0, 100);
        view->setInnerContainerSize(Size(640, kInner));
        scene->addChild(view);
        view->addEventListener([this](stage::Ref*, ScrollView::EventType type) {
            if (type != ScrollView::EventType::SCROLLING) scrollEvents.push_back(static_cast<int>(type));
        });
    }
    float offset() const { return view->getInnerContainerPosition().y; }
    // Frames until the content rests (bounded).
    void settle() {
        for (int i = 0; i < 600 && view->isScrolling(); ++i) driver.frames(1);
    }
    // A drag in steps longer than the threshold (so all of it scrolls) that does not glide on.
    void dragWithoutGlide(Vec2 from, Vec2 to) {
        view->setInertiaScrollEnabled(false);
        driver.drag(from, to, 5);
        view->setInertiaScrollEnabled(true);
    }

    ScrollView* view = nullptr;
    std::vector<int> scrollEvents;
};

TEST_F(ScrollViewTest, AFreshViewShowsTheTopOfItsContent) {
    EXPECT_FLOAT_EQ(offset(), kTop);
    // A button 50 points below the content's top stands 50 points below the window's top.
    Button* button = Button::create("p100.png");
    button->setPosition(320, kInner - 50);
    view->addChild(button);
    EXPECT_EQ(button->getParent(), view->getInnerContainer());
    EXPECT_FLOAT_EQ(button->convertToWorldSpace(Vec2(50, 50)).y, 100 + kView - 50);
    // Short content still starts at the top: the inner container grows to the window.
    view->setInnerContainerSize(Size(640, 300));
    EXPECT_EQ(view->getInnerContainerSize(), Size(640, kView));
    EXPECT_FLOAT_EQ(offset(), 0);
}

TEST_F(ScrollViewTest, ADragPastTheThresholdScrollsAndCancelsTheButtonUnderIt) {
    Button* button = Button::create("p100.png");
    button->setPosition(320, kInner - 200);
    view->addChild(button);
    std::vector<std::string> events;
    record(button, events);
    Vec2 at = button->convertToWorldSpace(Vec2(50, 50));
    driver.press(at);
    driver.move(at + Vec2(0, 8));
    EXPECT_FLOAT_EQ(offset(), kTop) << "within the threshold nothing scrolls";
    EXPECT_TRUE(button->isHighlighted());
    driver.move(at + Vec2(0, 20));
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "MOVED", "CANCELED"}));
    EXPECT_FLOAT_EQ(offset(), kTop + 12);
    driver.move(at + Vec2(0, 120));
    EXPECT_FLOAT_EQ(offset(), kTop + 112);
    driver.release(at + Vec2(0, 120));
    EXPECT_EQ(events.back(), "CANCELED");
    // The button moved with the content and still works for a plain tap.
    events.clear();
    settle();
    driver.tap(button->convertToWorldSpace(Vec2(50, 50)));
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED"}));
}

TEST_F(ScrollViewTest, PullingPastAnEndBouncesBack) {
    dragWithoutGlide(Vec2(320, 600), Vec2(320, 400));
    EXPECT_LT(offset(), kTop);
    EXPECT_GT(offset(), kTop - 200) << "the pull beyond the end is damped";
    settle();
    EXPECT_FLOAT_EQ(offset(), kTop);
    EXPECT_EQ(scrollEvents, (std::vector<int>{static_cast<int>(ScrollView::EventType::SCROLL_TO_TOP),
                                              static_cast<int>(ScrollView::EventType::BOUNCE_TOP),
                                              static_cast<int>(ScrollView::EventType::SCROLLING_ENDED)}));

    view->jumpToBottom();
    scrollEvents.clear();
    dragWithoutGlide(Vec2(320, 300), Vec2(320, 600));
    EXPECT_GT(offset(), 0);
    settle();
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_EQ(scrollEvents, (std::vector<int>{static_cast<int>(ScrollView::EventType::SCROLL_TO_BOTTOM),
                                              static_cast<int>(ScrollView::EventType::BOUNCE_BOTTOM),
                                              static_cast<int>(ScrollView::EventType::SCROLLING_ENDED)}));
}

// Pulls and pushes past the ends, on content taller and shorter than the window: the end reported
// is the one the finger went past, once, and the spring back reports nothing.
TEST_F(ScrollViewTest, TheEndPulledPastIsTheOneReported) {
    using E = ScrollView::EventType;
    struct Case {
        float inner;
        bool fromBottom;  // start scrolled to the bottom
        float fromY, toY;
        E reported;
    };
    const Case cases[] = {
        {kInner, false, 600, 300, E::SCROLL_TO_TOP},    // pull down at the top
        {kInner, true, 300, 600, E::SCROLL_TO_BOTTOM},  // push up at the bottom
        {300, false, 600, 300, E::SCROLL_TO_TOP},       // short content: pull down
        {300, false, 300, 600, E::SCROLL_TO_BOTTOM},    // short content: push up
    };
    for (const Case& c : cases) {
        view->setInnerContainerSize(Size(640, c.inner));
        if (c.fromBottom)
            view->jumpToBottom();
        else
            view->jumpToTop();
        settle();
        scrollEvents.clear();
        dragWithoutGlide(Vec2(320, c.fromY), Vec2(320, c.toY));
        driver.drag(Vec2(320, c.fromY), Vec2(320, (c.fromY + c.toY) / 2), 3);
        settle();
        std::vector<int> ends;
        for (int e : scrollEvents)
            if (e == static_cast<int>(E::SCROLL_TO_TOP) || e == static_cast<int>(E::SCROLL_TO_BOTTOM))
                ends.push_back(e);
        EXPECT_EQ(ends, (std::vector<int>{static_cast<int>(c.reported), static_cast<int>(c.reported)}))
            << "inner " << c.inner << " from " << c.fromY << " to " << c.toY << ": once per pull";
    }
}

TEST_F(ScrollViewTest, ATapOnGlidingContentStopsItAndPressesNothing) {
    Button* button = Button::create("p100.png");
    button->setScale(6.4f, kInner / 100);  // under the finger wherever the content glides to
    button->setAnchorPoint(Vec2(0, 0));
    view->addChild(button);
    std::vector<std::string> events;
    record(button, events);
    driver.drag(Vec2(320, 200), Vec2(320, 400), 4);
    driver.frames(2);
    ASSERT_TRUE(view->isScrolling());
    Vec2 at(320, 400);
    ASSERT_TRUE(button->hitTest(at));
    events.clear();
    driver.tap(at);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "CANCELED"})) << "the touch ends cancelled";
    EXPECT_FALSE(view->isScrolling());
    float held = offset();
    driver.frames(10);
    EXPECT_FLOAT_EQ(offset(), held);
    // At rest the same tap is an ordinary one.
    events.clear();
    driver.tap(at);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED"}));
}

TEST_F(ScrollViewTest, WithoutBounceTheEndsClamp) {
    view->setBounceEnabled(false);
    view->setInertiaScrollEnabled(false);
    driver.drag(Vec2(320, 300), Vec2(320, 700), 10);
    EXPECT_FLOAT_EQ(offset(), kTop + 400);
    driver.drag(Vec2(320, 300), Vec2(320, 700), 4);
    EXPECT_FLOAT_EQ(offset(), kTop + 800);
    driver.drag(Vec2(320, 150), Vec2(320, 750), 2);
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_FALSE(view->isScrolling());
    for (int i = 0; i < 3; ++i) driver.drag(Vec2(320, 740), Vec2(320, 200), 3);
    EXPECT_FLOAT_EQ(offset(), kTop);
    EXPECT_FALSE(view->isScrolling());
}

TEST_F(ScrollViewTest, AFlickGlidesOnAndComesToRestInside) {
    driver.drag(Vec2(320, 300), Vec2(320, 500), 4);
    float released = offset();
    EXPECT_GT(released, kTop + 200) << "one frame of glide follows the release";
    EXPECT_TRUE(view->isScrolling());
    settle();
    EXPECT_GT(offset(), released + 50);
    EXPECT_LE(offset(), 0);
    EXPECT_FALSE(view->isScrolling());
    // A touch stops a glide where it is.
    driver.drag(Vec2(320, 300), Vec2(320, 500), 4);
    driver.frames(3);
    driver.press(Vec2(320, 400));
    float held = offset();
    driver.frames(10);
    EXPECT_FLOAT_EQ(offset(), held);
    driver.release(Vec2(320, 400));
}

TEST_F(ScrollViewTest, ReachingAnEndFromInsideIsReported) {
    using E = ScrollView::EventType;
    view->setBounceEnabled(false);
    driver.drag(Vec2(320, 200), Vec2(320, 740), 10);
    driver.drag(Vec2(320, 200), Vec2(320, 740), 10);
    driver.drag(Vec2(320, 200), Vec2(320, 740), 10);
    settle();
    EXPECT_EQ(std::count(scrollEvents.begin(), scrollEvents.end(), static_cast<int>(E::SCROLL_TO_BOTTOM)), 1);
    scrollEvents.clear();
    view->setInnerContainerPosition(Vec2(0, kTop + 10));
    EXPECT_TRUE(scrollEvents.empty());
    view->jumpToTop();
    EXPECT_EQ(scrollEvents, (std::vector<int>{static_cast<int>(E::SCROLL_TO_TOP)}));
}

TEST_F(ScrollViewTest, ContentOutsideTheWindowCannotBeTouched) {
    // Just below the window's lower edge (y = 100), inside the inner container.
    Button* hidden = Button::create("p100.png");
    hidden->setPosition(320, kInner - kView - 40);
    view->addChild(hidden);
    std::vector<std::string> events;
    record(hidden, events);
    Vec2 at = hidden->convertToWorldSpace(Vec2(50, 20));
    ASSERT_LT(at.y, 100);
    driver.tap(at);
    EXPECT_TRUE(events.empty());
    driver.tap(hidden->convertToWorldSpace(Vec2(50, 95)));
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED"}));
}

// Children wholly outside the window are skipped; one that straddles an edge is still drawn.
TEST_F(ScrollViewTest, OnlyTheChildrenInTheWindowAreDrawn) {
    driver.frames(1);
    const int empty = stage::Renderer::getInstance()->drawCalls();
    for (int i = 0; i < 20; ++i) {
        stage::Sprite* band = stage::Sprite::create("p100.png");
        band->setAnchorPoint(Vec2(0, 0));
        band->setPosition(0, kInner - 100 * (i + 1));
        view->addChild(band);
    }
    struct Case {
        float offset;
        int drawn;
    } cases[] = {
        {kTop, 7}, {kTop + 50, 8}, {kTop + 100, 7}, {0, 7}};  // +100: the first band meets the top edge
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        view->setInnerContainerPosition(Vec2(0, c.offset));
        driver.frames(1);
        EXPECT_EQ(stage::Renderer::getInstance()->drawCalls() - empty, c.drawn);
    }
}

TEST_F(ScrollViewTest, TheDumpShowsTheScrollOffset) {
    dragWithoutGlide(Vec2(320, 300), Vec2(320, 400));
    testjson::Value dump = testjson::parse(driver.dump());
    const testjson::Value& node = dump["scene"]["children"][0];
    EXPECT_EQ(node["type"].text, "ScrollView");
    EXPECT_EQ(node["scrollOffset"].numbers(), (std::vector<double>{0, kTop + 100}));
    EXPECT_EQ(node["innerSize"].numbers(), (std::vector<double>{640, kInner}));
}

// The wheel moves the content of the view under the pointer by whole steps, stops at the ends, is
// stopped by a listener drawn above that takes it (a modal cover), and never presses a child.
TEST_F(ScrollViewTest, TheWheelScrollsTheViewUnderThePointerOnly) {
    Button* button = Button::create("p100.png");
    button->setPosition(320, kInner - 200);
    view->addChild(button);
    std::vector<std::string> pressed;
    record(button, pressed);
    struct Case {
        const char* name;
        Vec2 at;
        float notches;
        float expected;
    };
    const Case cases[] = {
        {"down over a button in the view", Vec2(320, 560), -2, kTop + 2 * ScrollView::kWheelStep},
        {"back up", Vec2(320, 400), 1, kTop + ScrollView::kWheelStep},
        {"up past the top stops there", Vec2(320, 400), 5, kTop},
        {"outside the view nothing moves", Vec2(320, 50), -3, kTop},
        {"far down stops at the bottom", Vec2(320, 400), -100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.wheel(c.at, c.notches);
        EXPECT_FLOAT_EQ(offset(), c.expected);
    }
    EXPECT_TRUE(pressed.empty()) << "the wheel presses nothing";

    auto* cover = stage::Layer::create();
    scene->addChild(cover, 10);
    stage::TouchListener* blocker = stage::TouchListener::create();
    blocker->onTouchBegan = [](stage::Touch*) { return true; };
    blocker->onWheel = [](Vec2, float) { return true; };
    cover->addTouchListener(blocker);
    driver.wheel(Vec2(320, 400), 3);
    EXPECT_FLOAT_EQ(offset(), 0) << "a listener above that takes the wheel keeps it from the view";
}
