// The modal cover on a live scene: a screen with buttons, a cover at z 100 and a panel menu at z 101.
#include "shell/CoverLayer.h"

#include "scene/Menu.h"
#include "scene/Sprite.h"
#include "shell/StageFixture.h"

namespace {

using stage::Vec2;

class CoverLayerTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        // One screen button far from the panel and one right under the panel's button.
        scene->addChild(menuWith({{Vec2(100, 100), &below}, {Vec2(320, 480), &below}}), 0);
        // The cover goes between the screen's menu at z 0 and the panel's menu at z 101. The
        // counters tell which of the two menus took a tap.
        cover = CoverLayer::create();
        ASSERT_NE(cover, nullptr);
        scene->addChild(cover, 100);
        scene->addChild(menuWith({{Vec2(320, 480), &panel}}), 101);
        frame();
    }

    struct Button {
        Vec2 at;
        int* presses;
    };
    // The menu stands at the origin, so the button positions are stage coordinates.
    static stage::Menu* menuWith(std::initializer_list<Button> buttons) {
        stage::Menu* menu = stage::Menu::create();
        menu->setPosition(0, 0);
        for (const Button& b : buttons) {
            // The lambda needs its own copy of the pointer, since b refers to an entry of a
            // temporary list. The counters are fixture members and outlive the buttons.
            int* presses = b.presses;
            auto* item = stage::MenuItemImage::create(stage::Sprite::create("p100.png"),
                                                      stage::Sprite::create("p100.png"),
                                                      [presses](stage::Ref*) { ++*presses; });
            item->setPosition(b.at);
            menu->addItem(item);
        }
        return menu;
    }

    int below = 0;
    int panel = 0;
    CoverLayer* cover = nullptr;
};

TEST_F(CoverLayerTest, OnlyWhatIsAboveTheCoverReactsUntilItIsRemoved) {
    tap(Vec2(320, 480));
    EXPECT_EQ(panel, 1);
    EXPECT_EQ(below, 0) << "the panel's menu claims the touch before the cover and the screen";

    tap(Vec2(100, 100));
    // No button lies here, so this tap meets the bare cover.
    tap(Vec2(600, 900));
    EXPECT_EQ(below, 0);

    // The touch begins on the bare cover, which claims it; the button at (100, 100) must not react
    // although the finger lifts there.
    director()->handleTouch(stage::TouchPhase::Began, Vec2(600, 900));
    director()->handleTouch(stage::TouchPhase::Moved, Vec2(300, 300));
    director()->handleTouch(stage::TouchPhase::Moved, Vec2(100, 100));
    director()->handleTouch(stage::TouchPhase::Ended, Vec2(100, 100));
    frame();
    EXPECT_EQ(below, 0) << "a drag from the cover onto a button presses nothing";

    cover->removeFromParent();
    frame();
    tap(Vec2(100, 100));
    EXPECT_EQ(below, 1);
}

// The cover's handlers are bound as overridable members.
class PassThroughCover : public CoverLayer {
public:
    static PassThroughCover* create() { return createAutoreleased(new PassThroughCover()); }
    // Returning false leaves the touch unclaimed, so it goes on to the menu below.
    bool onTouchBegan(stage::Touch*) override {
        ++seen;
        return false;
    }
    int seen = 0;
};

TEST_F(CoverLayerTest, ASubclassDecidesWhatTheCoverClaims) {
    // The standard cover has to go first, or it would claim the tap and the button below would
    // stay unpressed.
    cover->removeFromParent();
    PassThroughCover* open = PassThroughCover::create();
    scene->addChild(open, 100);
    frame();
    tap(Vec2(100, 100));
    EXPECT_EQ(open->seen, 1);
    EXPECT_EQ(below, 1);
}

TEST_F(CoverLayerTest, DimsTheWholeScreenAtHalfOpacity) {
    ASSERT_EQ(cover->getChildrenCount(), 1u);
    stage::Node* dim = cover->getChildren()[0];
    EXPECT_EQ(dim->getContentSize(), director()->getVisibleSize());
    // Opacity runs from 0 to 255, so 128 is about half.
    EXPECT_EQ(dim->getOpacity(), 128);
    EXPECT_EQ(dim->getColor(), stage::Color3B(0, 0, 0));
}

}  // namespace
