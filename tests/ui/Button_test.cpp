// Button looks: which image shows in which state, the title, tint and the scaled touch box.
#include "ui/Button.h"

#include <string>
#include <vector>

#include "scene/Sprite.h"
#include "ui/UiFixture.h"

using stage::Vec2;
using stage::ui::Button;

namespace {
// The one image child on show, by file name ("" when none is).
std::string shownImage(const Button* button) {
    // Names of all visible sprites are joined, so two images on show at once would give
    // "p100.pngp50.png" and fail the comparison. A matching name therefore also proves that the
    // other images are hidden.
    std::string shown;
    for (stage::Node* child : button->getChildren()) {
        auto* sprite = dynamic_cast<stage::Sprite*>(child);
        if (sprite && sprite->isVisible()) shown += sprite->getFile();
    }
    return shown;
}
}  // namespace

using ButtonTest = UiFixture;

TEST_F(ButtonTest, PressedAndDisabledImagesShowInTheirStates) {
    Button* button = Button::create("p100.png", "p50.png", "disabled.png");
    button->setPosition(320, 480);
    scene->addChild(button);
    EXPECT_EQ(shownImage(button), "p100.png");
    driver.press(Vec2(320, 480));
    EXPECT_EQ(shownImage(button), "p50.png");
    // The finger stays down but moves 220 points above the button's position, well off its
    // 100-point image, so the pressed look must give way to the normal one before any release.
    driver.move(Vec2(320, 700));
    EXPECT_EQ(shownImage(button), "p100.png");
    driver.release(Vec2(320, 700));
    button->setEnabled(false);
    // The disabled image is missing: the sprite is empty but it is the one on show.
    EXPECT_EQ(shownImage(button), "disabled.png");
}

TEST_F(ButtonTest, EmptyPressedAndDisabledNamesKeepTheNormalImage) {
    Button* button = Button::create("p100.png", "", "");
    button->setPosition(320, 480);
    scene->addChild(button);
    driver.press(Vec2(320, 480));
    EXPECT_EQ(shownImage(button), "p100.png");
    driver.release(Vec2(320, 480));
    button->setEnabled(false);
    EXPECT_EQ(shownImage(button), "p100.png");
    // The size still comes from the normal image when the other two names are empty.
    EXPECT_EQ(button->getContentSize(), stage::Size(100, 100));
}

TEST_F(ButtonTest, TitleTakesTextColourAndSizeAndTheTintSparesIt) {
    Button* button = Button::create("p100.png");
    button->setTitleFontSize(30);
    button->setTitleText("3");
    button->setTitleColor(stage::Color3B(246, 130, 31));
    button->setColor(stage::Color3B(0, 0, 255));
    stage::Label* title = button->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "3");
    EXPECT_EQ(title->getFontSize(), 30);
    EXPECT_EQ(title->getTextColor().r, 246);
    EXPECT_EQ(title->getColor(), stage::Color3B::WHITE);
    EXPECT_EQ(button->getTitleColor(), stage::Color3B(246, 130, 31));
    EXPECT_EQ(title->getPosition(), Vec2(50, 50));
    // Exactly one sprite child must carry the tint. The cast is tested first, so a child that is
    // no sprite adds 0 and its colour is not read.
    int tinted = 0;
    for (stage::Node* child : button->getChildren())
        tinted += dynamic_cast<stage::Sprite*>(child) && child->getColor() == stage::Color3B(0, 0, 255);
    EXPECT_EQ(tinted, 1);
    // The title is fetched again after the font change instead of reusing the earlier pointer, so
    // the checks hold even if the change replaces the renderer. Text and colour must both survive
    // it.
    button->setTitleFontName("Arial");
    EXPECT_EQ(button->getTitleRenderer()->getString(), "3");
    EXPECT_EQ(button->getTitleRenderer()->getTextColor().g, 130);
}

// A row button: scaled to 540 × 80 and anchored at its lower-left corner at (50, 100).
TEST_F(ButtonTest, TheTouchBoxFollowsScaleAndAnchor) {
    Button* button = Button::create("p100.png");
    // The image is 100 × 100, so these factors give 540 × 80. With the lower-left anchor the box
    // runs from (50, 100) to (590, 180).
    button->setScale(5.4f, 0.8f);
    button->setAnchorPoint(Vec2(0, 0));
    button->setPosition(50, 100);
    scene->addChild(button);
    int taps = 0;
    button->addClickEventListener([&](stage::Ref*) { ++taps; });
    for (Vec2 inside : {Vec2(52, 102), Vec2(588, 178), Vec2(320, 140)}) driver.tap(inside);
    EXPECT_EQ(taps, 3);
    // Each point lies 2 points beyond one edge: left, right, bottom, top. The inside taps above
    // come equally close to two opposite corners, so a box that ignored scale or anchor would fail
    // one of the loops.
    for (Vec2 outside : {Vec2(48, 140), Vec2(592, 140), Vec2(320, 98), Vec2(320, 182)}) driver.tap(outside);
    EXPECT_EQ(taps, 3);
}
