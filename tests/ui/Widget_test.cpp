// The widget touch contract, driven like a user: the four events, what counts as released inside,
// and that disabled or hidden widgets claim nothing (the touch reaches what lies below them).
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/UiFixture.h"

using stage::Vec2;
using stage::ui::Button;
using stage::ui::Widget;
using Events = std::vector<std::string>;

// Each test puts buttons on the fixture's scene, attaches listeners that append to local event
// lists, then sends touches through the driver and compares the lists. The listeners hold
// references to those locals, so the touches must be sent while the lists are in scope.
class WidgetTest : public UiFixture {
protected:
    // A 100 × 100 button centred on (320, 480).
    Button* addButton(int z = 1) {
        Button* button = Button::create("p100.png");
        button->setPosition(320, 480);
        scene->addChild(button, z);
        return button;
    }
};

TEST_F(WidgetTest, TapInsideBeginsAndEnds) {
    Button* button = addButton();
    Events events;
    record(button, events);
    int clicks = 0;
    // The click listener is added beside the touch listener from record(), so one tap has to reach
    // both: two touch events, but a single click.
    button->addClickEventListener([&](stage::Ref* sender) {
        EXPECT_EQ(sender, button);
        ++clicks;
    });
    driver.tap(Vec2(320, 480));
    EXPECT_EQ(events, (Events{"BEGAN", "ENDED"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, ReleaseOutsideCancelsAndHighlightFollowsTheFinger) {
    Button* button = addButton();
    Events events;
    record(button, events);
    driver.press(Vec2(320, 480));
    EXPECT_TRUE(button->isHighlighted());
    // The button spans y 430 to 530, so 600 is outside it. Leaving drops the highlight without
    // ending the touch, which is why coming back to (330, 490) lights it again.
    driver.move(Vec2(320, 600));
    EXPECT_FALSE(button->isHighlighted());
    driver.move(Vec2(330, 490));
    EXPECT_TRUE(button->isHighlighted());
    driver.move(Vec2(500, 480));
    driver.release(Vec2(500, 480));
    // Three moves were sent but one "MOVED" is listed, because record() drops a move that directly
    // follows another. The release at x = 500 is past the right edge at 370, so the touch ends as
    // "CANCELED".
    EXPECT_EQ(events, (Events{"BEGAN", "MOVED", "CANCELED"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(WidgetTest, TouchOutsideTheContentBoxIsNotClaimed) {
    Button* button = addButton();
    Events events;
    record(button, events);
    // The box covers x 270 to 370 and y 430 to 530; each of these points misses one edge by a
    // single point, while the pair tapped next lies just inside two opposite corners.
    for (Vec2 at : {Vec2(269, 480), Vec2(371, 480), Vec2(320, 429), Vec2(320, 531)}) driver.tap(at);
    EXPECT_TRUE(events.empty());
    for (Vec2 at : {Vec2(271, 432), Vec2(369, 528)}) driver.tap(at);
    EXPECT_EQ(events, (Events{"BEGAN", "ENDED", "BEGAN", "ENDED"}));
}

// The top button is put out of reach in different ways; each time the button below gets the tap.
TEST_F(WidgetTest, DisabledOrHiddenWidgetsClaimNothing) {
    struct Case {
        const char* name;
        // Every case gets both nodes, so one can act on the button itself and another on its
        // parent.
        void (*apply)(Button* top, stage::Node* holder);
    };
    const Case cases[] = {
        {"disabled", [](Button* top, stage::Node*) { top->setEnabled(false); }},
        {"touch disabled", [](Button* top, stage::Node*) { top->setTouchEnabled(false); }},
        {"hidden", [](Button* top, stage::Node*) { top->setVisible(false); }},
        {"hidden parent", [](Button*, stage::Node* holder) { holder->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Buttons from the previous pass would sit under the same tap, and their listeners refer
        // to event lists that ended with that pass.
        scene->removeAllChildren();
        Button* below = addButton(1);
        stage::ui::Layout* holder = stage::ui::Layout::create();
        // At z 2 the holder places its button above the one at z 1, so the lower button can get
        // the tap only if the upper one declines it.
        scene->addChild(holder, 2);
        Button* top = Button::create("p100.png");
        top->setPosition(320, 480);
        holder->addChild(top);
        Events topEvents, belowEvents;
        record(top, topEvents);
        record(below, belowEvents);
        c.apply(top, holder);
        driver.tap(Vec2(320, 480));
        EXPECT_TRUE(topEvents.empty());
        EXPECT_EQ(belowEvents, (Events{"BEGAN", "ENDED"}));
    }
}

TEST_F(WidgetTest, AnEnabledButtonSwallowsTheTouch) {
    Button* below = addButton(1);
    Button* top = addButton(2);
    Events topEvents, belowEvents;
    record(top, topEvents);
    record(below, belowEvents);
    driver.tap(Vec2(320, 480));
    EXPECT_EQ(topEvents, (Events{"BEGAN", "ENDED"}));
    EXPECT_TRUE(belowEvents.empty());
}

TEST_F(WidgetTest, AButtonRemovedByItsOwnHandlerSurvivesTheCall) {
    Button* button = addButton();
    Events events;
    button->addTouchEventListener([&](stage::Ref* sender, Widget::TouchEventType type) {
        if (type != Widget::TouchEventType::ENDED) return;
        static_cast<Button*>(sender)->removeFromParent();
        // Reading the file name after the removal needs the button to outlive its own handler; the
        // single entry also shows that the handler got this far once.
        events.push_back(static_cast<Button*>(sender)->getNormalFile());
    });
    driver.tap(Vec2(320, 480));
    EXPECT_EQ(events, (Events{"p100.png"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}
