/*
 * Drives the scene graph through frames and touches and checks what can be seen from outside: node
 * lifetimes, drawing and touch order, menu items, scheduling, labels and the fit of the design
 * size. The fixture supplies the running scene, frame() and tap(). Created nodes are autoreleased
 * and belong to the pool until a frame drains it, so a node has to be added to a parent or
 * retained before the next frame. Positions count from the bottom left in design points, while
 * pixelAt counts rows from the top.
 */
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "input/Touch.h"
#include "render/Renderer.h"
#include "scene/Action.h"
#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"

using namespace stage;

namespace {

// A node that reports its death.
class Probe : public Node {
public:
    static Probe* create(bool* died) {
        auto* p = new Probe();
        p->died_ = died;
        p->autorelease();
        return p;
    }
    // The flag is a local of the test, so it has to outlive the node; each test here brings its
    // probes to an end before it returns.
    ~Probe() override {
        if (died_) *died_ = true;
    }

private:
    bool* died_ = nullptr;
};

// A full-screen node that records the touch phases it sees.
class TouchRecorder : public Node {
public:
    // claim is what the began handler returns: false declines the touch, so no end is heard. Moves
    // are not recorded, so a moved touch leaves no entry in the log.
    static TouchRecorder* create(std::vector<std::string>* log, std::string name, bool swallow,
                                 bool claim = true) {
        auto* n = new TouchRecorder();
        n->autorelease();
        n->setContentSize(Size(640, 960));
        TouchListener* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [log, name, claim](Touch*) {
            log->push_back(name + ":began");
            return claim;
        };
        l->onTouchEnded = [log, name](Touch*) { log->push_back(name + ":ended"); };
        n->addTouchListener(l);
        return n;
    }
};

// x and y are pixels from the top left; callers turn a height of 50 points into row 960 - 50 =
// 910. A failed read gives a default colour and a recorded failure, since a fatal ASSERT cannot be
// used in a function that returns a value.
Color4B pixelAt(int x, int y) {
    SDL_Surface* s = Renderer::getInstance()->readPixels();
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    Color4B c(p[0], p[1], p[2], p[3]);
    SDL_FreeSurface(s);
    return c;
}

}  // namespace

using SceneTest = EngineFixture;

TEST_F(SceneTest, OrphansDieAtTheDrainWhileAddedNodesLive) {
    bool orphanDied = false, childDied = false;
    Probe::create(&orphanDied);
    scene_->addChild(Probe::create(&childDied));
    EXPECT_FALSE(orphanDied);
    // The frame drains the pool: the orphan loses its only owner, while the child is kept by its
    // parent.
    frame();
    EXPECT_TRUE(orphanDied);
    EXPECT_FALSE(childDied);
    scene_->removeAllChildren();
    EXPECT_TRUE(childDied);
}

TEST_F(SceneTest, ChildrenDrawByZThenInsertionWithNegativeZUnderTheParent) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    // b has z -1 and d has 0; a and c share 1 and so keep the order in which they were added.
    std::vector<Node*> expected{b, d, a, c};
    EXPECT_EQ(parent->sortedChildren(), expected);

    // The order once read follows every later change: a z set again moves a child behind its
    // equals, a child leaving or coming shows at once, in both readings.
    struct Change {
        const char* what;
        std::function<void()> apply;
        std::vector<Node*> order;
    };
    Node* e = Node::create();
    // Each change builds on the one before: b d a c becomes b d c a, then d c a b, c a b and e c a
    // b. Rows cannot be reordered or dropped on their own.
    const Change changes[] = {
        {"a's z set again", [&] { a->setLocalZOrder(1); }, {b, d, c, a}},
        {"b raised to the top", [&] { b->setLocalZOrder(5); }, {d, c, a, b}},
        {"d removed", [&] { parent->removeChild(d, true); }, {c, a, b}},
        {"e added under all", [&] { parent->addChild(e, -2); }, {e, c, a, b}},
    };
    for (const Change& change : changes) {
        change.apply();
        EXPECT_EQ(parent->sortedChildren(), change.order) << change.what;
        EXPECT_EQ(parent->childrenInOrder(), change.order) << change.what;
    }

    // On screen: the later of two equal-z layers wins, a higher z wins over a later one.
    scene_->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 100, 100), 2);
    scene_->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 100, 100), 1);
    LayerColor* green = LayerColor::create(Color4B(0, 255, 0, 255), 50, 50);
    green->setPosition(200, 0);
    scene_->addChild(green, 0);
    LayerColor* over = LayerColor::create(Color4B(255, 255, 0, 255), 50, 50);
    over->setPosition(200, 0);
    scene_->addChild(over, 0);
    frame();
    Color4B low = pixelAt(50, 960 - 50);
    EXPECT_EQ(low.r, 255);
    EXPECT_EQ(low.b, 0);
    // The point is the middle of both 50 by 50 layers. Both have full green, so only the red part
    // tells yellow from green.
    Color4B right = pixelAt(225, 960 - 25);
    EXPECT_EQ(right.r, 255);
    EXPECT_EQ(right.g, 255);
}

TEST_F(SceneTest, SwallowingHidesTheTouchFromNodesDrawnBelow) {
    std::vector<std::string> log;
    scene_->addChild(TouchRecorder::create(&log, "below", true), 0);
    scene_->addChild(TouchRecorder::create(&log, "above", true), 1);
    tap(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"above:began", "above:ended"}));
}

TEST_F(SceneTest, ATouchGoesTopmostFirstAndPassesOnWithoutSwallowing) {
    std::vector<std::string> log;
    // The names tell the order of adding, not of creation: later is created first but added after
    // earlier, and so it lies on top of it.
    Node* later = TouchRecorder::create(&log, "later", false);
    Node* earlier = TouchRecorder::create(&log, "earlier", false);
    Node* high = TouchRecorder::create(&log, "high", false);
    scene_->addChild(earlier, 0);
    scene_->addChild(later, 0);
    scene_->addChild(high, 5);
    tap(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"high:began", "later:began", "earlier:began", "high:ended",
                                             "later:ended", "earlier:ended"}));
}

TEST_F(SceneTest, HiddenNodesAndDeclinedTouchesGetNothingFurther) {
    std::vector<std::string> log;
    Node* hidden = TouchRecorder::create(&log, "hidden", true);
    hidden->setVisible(false);
    Node* wrapper = Node::create();
    wrapper->setVisible(false);
    wrapper->addChild(TouchRecorder::create(&log, "inHidden", true));
    scene_->addChild(TouchRecorder::create(&log, "declines", true, false), 0);
    scene_->addChild(hidden, 3);
    scene_->addChild(wrapper, 4);
    tap(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"declines:began"}));
}

// Past its beginning a touch belongs to its claims, whatever the scene became meanwhile: a claimer
// hidden since still hears the end, one destroyed since is skipped safely, a node added since gets
// nothing, and a claimer that removes itself in its end handler lives until the handler returns.
TEST_F(SceneTest, ATouchEndsAtTheClaimsItBeganWith) {
    std::vector<std::string> log;
    Node* hidden = TouchRecorder::create(&log, "hidden", false);
    Node* destroyed = TouchRecorder::create(&log, "destroyed", false);
    bool died = false, aliveInHandler = false;
    Probe* leaver = Probe::create(&died);
    leaver->setContentSize(Size(640, 960));
    TouchListener* l = TouchListener::create();
    l->onTouchBegan = [&](Touch*) { return true; };
    l->onTouchEnded = [&](Touch*) {
        // The handler hangs on the very node being removed, so an early end of the node would
        // destroy the running handler along with the variables it captured.
        leaver->removeFromParent();
        aliveInHandler = !died;
        log.push_back("leaver:ended");
    };
    leaver->addTouchListener(l);
    scene_->addChild(hidden, 0);
    scene_->addChild(destroyed, 1);
    scene_->addChild(leaver, 2);
    // Draining the pool leaves the scene as sole owner. Otherwise the pool would keep the removed
    // node alive and the skipping of a dead claimer would go untested.
    frame();
    director()->handleTouch(TouchPhase::Began, {10, 10});
    hidden->setVisible(false);
    destroyed->removeFromParent();
    // On top and swallowing, it would take the touch if later phases looked up their targets
    // afresh.
    scene_->addChild(TouchRecorder::create(&log, "added", true), 3);
    director()->handleTouch(TouchPhase::Moved, {20, 20});
    director()->handleTouch(TouchPhase::Ended, {20, 20});
    // The ends come in the order of the claims: leaver, whose began handler logs nothing, then
    // hidden, with the destroyed node left out.
    EXPECT_EQ(log,
              (std::vector<std::string>{"destroyed:began", "hidden:began", "leaver:ended", "hidden:ended"}));
    EXPECT_TRUE(aliveInHandler);
    EXPECT_TRUE(died);
}

TEST_F(SceneTest, ImageItemBoxIsTheUnscaledNormalImageCentredOnThePosition) {
    int hits = 0;
    Sprite* normal = Sprite::create("p100.png");
    normal->setScale(1, 0.6f);
    Sprite* selected = Sprite::create("p100.png");
    selected->setScale(1, 0.6f);
    MenuItemImage* item = MenuItemImage::create(normal, selected, [&](Ref*) { ++hits; });
    item->setPosition(300, 300);
    Menu* menu = Menu::createWithItems({item});
    menu->setPosition(0, 0);
    scene_->addChild(menu);

    // Position 300 and a size of 100 give 250 to 350 both ways; the 0.6 scale of the image does
    // not shrink the box.
    Rect box = item->touchBox();
    EXPECT_FLOAT_EQ(box.minX(), 250);
    EXPECT_FLOAT_EQ(box.minY(), 250);
    EXPECT_FLOAT_EQ(box.size.width, 100);
    EXPECT_FLOAT_EQ(box.size.height, 100);
    // The image covers the lower 60 points of the box, drawn from its lower-left corner.
    Rect image = normal->worldBounds();
    EXPECT_FLOAT_EQ(image.minX(), 250);
    EXPECT_FLOAT_EQ(image.minY(), 250);
    EXPECT_FLOAT_EQ(image.size.height, 60);

    tap(300, 340);  // above the image, inside the box
    EXPECT_EQ(hits, 1);
    tap(300, 355);  // outside the box
    EXPECT_EQ(hits, 1);
    item->setEnabled(false);
    tap(300, 300);
    EXPECT_EQ(hits, 1);
}

TEST_F(SceneTest, ItemColourReachesItsImagesAndPressShowsTheSelectedImage) {
    Sprite* normal = Sprite::create("p100.png");
    Sprite* selected = Sprite::create("p100.png");
    selected->setColor(Color3B(251, 193, 143));
    MenuItemImage* item = MenuItemImage::create(normal, selected, [](Ref*) {});
    item->setPosition(50, 50);
    item->setColor(Color3B(246, 130, 31));
    scene_->addChild(Menu::createWithItems({item}));
    frame();
    Color4B c = pixelAt(50, 960 - 50);
    EXPECT_EQ(c.r, 246);
    EXPECT_EQ(c.g, 130);
    director()->handleTouch(TouchPhase::Began, {50, 50});
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());
    director()->handleTouch(TouchPhase::Ended, {50, 50});
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(SceneTest, ANodeRemovedByItsOwnHandlerLivesUntilTheHandlerReturns) {
    bool died = false, ranToEnd = false;
    Node* holder = Node::create();
    scene_->addChild(holder);
    auto* item = MenuItemLabel::create(Label::createWithSystemFont("Go", "Arial", 30), nullptr);
    Menu* menu = Menu::createWithItems({item});
    holder->addChild(menu);
    Probe* probe = Probe::create(&died);
    item->addChild(probe);
    item->setPosition(100, 100);
    // No frame() is called here after the tap, so the probe has to be dead as soon as the tap is
    // over, yet alive during the removal inside the callback.
    item->setCallback([&](Ref*) {
        holder->removeFromParent();
        EXPECT_FALSE(died);
        ranToEnd = true;
    });
    tap(100, 100);
    EXPECT_TRUE(ranToEnd);
    EXPECT_TRUE(died);
}

TEST_F(SceneTest, ReplacingTheSceneTakesEffectNextFrameAndTheOldSceneLeavesTheStage) {
    bool died = false;
    Probe* probe = Probe::create(&died);
    scene_->addChild(probe);
    EXPECT_TRUE(probe->isRunning());
    Scene* next = Scene::create();
    director()->replaceScene(next);
    EXPECT_EQ(director()->getRunningScene(), scene_);
    frame();
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_TRUE(died);
}

TEST_F(SceneTest, StepsAndScaleToRunOnlyOnTheStage) {
    int steps = 0;
    Node* on = Node::create();
    Node* off = Node::create();
    // off never gets a parent, so the pool would destroy it in the first frame; this reference is
    // given back at the end of the test.
    off->retain();
    scene_->addChild(on);
    on->schedule([&](float) { ++steps; }, "count");
    // A single step here would show as a jump of 100 in the count.
    off->schedule([&](float) { steps += 100; }, "count");
    on->setScale(1, 0.5f);
    on->runAction(ScaleTo::create(1.0f, 1, 2));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(steps, 30);
    // 30 frames are half of the 1 second at 60 frames a second: 0.5 + 0.5 * (2 - 0.5) = 1.25. The
    // tolerance of 0.05 is worth two frames of 0.025 each.
    EXPECT_NEAR(on->getScaleY(), 1.25f, 0.05f);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_FLOAT_EQ(on->getScaleY(), 2.0f);
    EXPECT_EQ(on->getNumberOfRunningActions(), 0u);
    on->unschedule("count");
    frame();
    EXPECT_EQ(steps, 70);
    off->release();
}

TEST_F(SceneTest, StoppedAnimationRunsNoStepsUntilStarted) {
    int steps = 0;
    Node* n = Node::create();
    scene_->addChild(n);
    n->schedule([&](float) { ++steps; }, "count");
    director()->stopAnimation();
    frame();
    frame();
    EXPECT_EQ(steps, 0);
    director()->startAnimation();
    frame();
    // One step, not three: frames spent stopped are not made up for.
    EXPECT_EQ(steps, 1);
}

TEST_F(SceneTest, LabelsMeasureAtDesignSizeAndWrapToTheirWidth) {
    Label* one = Label::createWithSystemFont("Section A", "TimesNewRomanPSMT", 30);
    EXPECT_GT(one->getContentSize().width, 50);
    EXPECT_EQ(one->getLineCount(), 1);
    Label* wrapped = Label::createWithSystemFont(
        "本题为有1题单选题，共4个选项。The man will keep the books for now because his essay is due on "
        "Friday.",
        "TimesNewRomanPSMT", 30, Size(300, 0));
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 300);
    EXPECT_GE(wrapped->getLineCount(), 3);
    // Each line is about as high as the single-line label, so the height grows with the number of
    // lines; a difference of 1 point is allowed.
    EXPECT_NEAR(wrapped->getContentSize().height / wrapped->getLineCount(), one->getContentSize().height,
                1.0f);
}

TEST_F(SceneTest, MissingImagesGiveEmptySpritesThatDrawNothing) {
    Sprite* s = Sprite::create("no-such-image.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    scene_->addChild(s);
    frame();
}

TEST(ViewFit, DesignResolutionPolicies) {
    struct Case {
        int w, h;
        ResolutionPolicy policy;
        float visibleW, visibleH;
    };
    // The scale comes from the fixed side. 720 / 640 = 1.125 gives a height of 1280 / 1.125 =
    // 1137.78; 1024 / 960 = 1.0667 gives a width of 768 / 1.0667 = 720.
    const Case cases[] = {
        {720, 1280, ResolutionPolicy::FixedWidth, 640, 1137.78f},
        {768, 1024, ResolutionPolicy::FixedHeight, 720, 960},
        {640, 960, ResolutionPolicy::FixedWidth, 640, 960},
    };
    for (const Case& c : cases) {
        View* view = View::createOffscreen(c.w, c.h);
        view->retain();
        EXPECT_EQ(view->getVisibleSize(), Size(float(c.w), float(c.h)));
        view->setDesignResolutionSize(640, 960, c.policy);
        EXPECT_NEAR(view->getVisibleSize().width, c.visibleW, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleH, 0.01f) << c.w << "x" << c.h;
        EXPECT_EQ(view->getVisibleOrigin(), Vec2(0, 0));
        view->release();
    }
    // No frame runs in this test, so the pool is drained by hand.
    AutoreleasePool::current().drain();
}
