// The whole app on a headless stage with the real assets: the session, the application object and its
// launch (the main page), a driver that taps like a user, and finders for the practice screens.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "automation/Driver.h"
#include "frame/FrameShell.h"
#include "main/AppDelegate.h"
#include "practice/ListVek.h"
#include "scene/Director.h"
#include "scene/Menu.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

class PracticeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        stage::automation::SessionOptions options;
        options.assetsDir = assetsDir;
        // A quarter of the pixels keeps the many frames cheap; the design space stays 640 × 960.
        options.width = shotQuality ? 640 : 320;
        options.height = shotQuality ? 960 : 480;
        session = std::make_unique<stage::automation::Session>(options);
        quorvel_native_start();
        ASSERT_TRUE(session->launch());
    }
    void TearDown() override { session.reset(); }
    // The packaged assets the app runs on; a fixture may point it elsewhere before SetUp.
    std::string assetsDir = QUORVEL_ASSETS_DIR;

    static stage::Director* director() { return stage::Director::getInstance(); }
    static float W() { return director()->getVisibleSize().width; }
    static float H() { return director()->getVisibleSize().height; }

    // Makes `scene` the running one (replacement takes effect on the next frame).
    void show(stage::Scene* scene) {
        director()->replaceScene(scene);
        driver.frames(1);
    }
    void tap(stage::Vec2 at) { driver.tap(at); }
    void tap(const stage::Node* node) {
        ASSERT_NE(node, nullptr);
        driver.tap(stage::automation::centreOf(node));
    }

    // A drag that comes to rest before the finger lifts, so the content does not glide on.
    void dragAndHold(stage::Vec2 from, stage::Vec2 to) {
        director()->handleTouch(stage::TouchPhase::Began, from);
        driver.frames(1);
        for (int i = 1; i <= 10; ++i) {
            director()->handleTouch(stage::TouchPhase::Moved, from + (to - from) * (i / 10.0f));
            driver.frames(1);
        }
        driver.frames(10);
        director()->handleTouch(stage::TouchPhase::Ended, to);
        driver.frames(2);
    }
    // Scrolls the scroll view that holds `node` until the node's centre lies well inside its window.
    bool bringIntoView(stage::Node* node) {
        stage::ui::ScrollView* scroll = nullptr;
        for (stage::Node* p = node->getParent(); p && !scroll; p = p->getParent())
            scroll = dynamic_cast<stage::ui::ScrollView*>(p);
        if (!scroll) return false;
        for (int tries = 0; tries < 20; ++tries) {
            stage::Rect window = scroll->worldBounds();
            const float y = stage::automation::centreOf(node).y, mid = window.minY() + window.size.height / 2;
            if (y > window.minY() + 60 && y < window.maxY() - 60) return true;
            const float dy = std::max(-200.0f, std::min(200.0f, mid - y));
            dragAndHold(stage::Vec2(W() / 2, mid - dy / 2), stage::Vec2(W() / 2, mid + dy / 2));
        }
        return false;
    }

    template <class T>
    static T* running(int tag) {
        return dynamic_cast<T*>(director()->getRunningChildByTag(tag));
    }
    static ListVek* runningList() {
        stage::Scene* scene = director()->getRunningScene();
        if (!scene) return nullptr;
        for (stage::Node* child : scene->getChildren())
            if (auto* list = dynamic_cast<ListVek*>(child)) return list;
        return nullptr;
    }

    // The bottom bar and the top-right button of a frame, where a finger presses them.
    stage::Vec2 nextAt() const { return stage::Vec2(W() - 60, 50); }
    stage::Vec2 menuAt() const { return stage::Vec2(60, 50); }
    stage::Vec2 tipAt() const { return stage::Vec2(W() - 50, H() - 150); }
    stage::Vec2 numberAt(int i) const { return stage::Vec2(W() / 2 + 110 * ((i % 5) - 2), 270); }

    // The page's option button with that tag (4 × question + option on a Section B page).
    static stage::ui::Button* option(stage::Node* page, int tag) {
        return dynamic_cast<stage::ui::Button*>(stage::automation::findFirst(
            [tag](stage::Node* n) { return dynamic_cast<stage::ui::Button*>(n) && n->getTag() == tag; },
            page));
    }
    static stage::MenuItem* nextItem(FrameShell* frame) {
        auto* menu = dynamic_cast<stage::Menu*>(frame->getChildByTag(tagOf(Tag::ButtonMenu)));
        return menu ? menu->items().front() : nullptr;
    }

    bool shotQuality = false;  // full-size frames, for screenshots people look at
    std::unique_ptr<stage::automation::Session> session;
    stage::automation::Driver driver;
};
