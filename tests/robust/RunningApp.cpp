/*
 * Starts the application on its own session and drives it as a finger would, by finding nodes on
 * the running scene and touching their centres. The finders look at whatever scene the Director is
 * running at that moment, so a result says nothing about the scene that follows a tap. Text and
 * list taps both end in tap(), whose extra frame lets the next screen() call see the new screen.
 */
#include "robust/RunningApp.h"

#include <algorithm>

#include "main/AppDelegate.h"
#include "practice/MainPage.h"
#include "scene/Director.h"

namespace robust {

using stage::Vec2;
using stage::automation::centreOf;

RunningApp::RunningApp(const stage::automation::SessionOptions& options) {
    session_ = std::make_unique<stage::automation::Session>(options);
    quorvel_native_start();
    session_->launch();
}

RunningApp::~RunningApp() {
    // Members are destroyed in reverse order, which would take driver_ first; the explicit reset
    // ends the session while driver_ still exists.
    session_.reset();
}

stage::Node* RunningApp::screenLayer() {
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

std::string RunningApp::screen() {
    stage::Node* layer = screenLayer();
    if (!layer) return "";
    if (dynamic_cast<MainPage*>(layer)) return "MainPage";
    return layer->typeName();
}

stage::ui::ListView* RunningApp::listView() {
    // The predicate accepts nothing but list views, so the static cast is sound, and a null result
    // stays null.
    return static_cast<stage::ui::ListView*>(stage::automation::findFirst(
        [](stage::Node* n) { return dynamic_cast<stage::ui::ListView*>(n) != nullptr; }));
}

stage::Node* RunningApp::visibleText(const std::string& text) {
    // The finders go in drawing order; the last one drawn is the one on top.
    std::vector<stage::Node*> all = stage::automation::findAll([&text](stage::Node* n) {
        stage::NodeInfo info;
        n->describe(info);
        return info.text && *info.text == text;
    });
    return all.empty() ? nullptr : all.back();
}

void RunningApp::tap(Vec2 at) {
    driver_.tap(at);
    driver_.frames(1);
}

bool RunningApp::tapText(const std::string& text) {
    stage::Node* node = visibleText(text);
    if (!node) return false;
    tap(centreOf(node));
    return true;
}

bool RunningApp::tapListItem(long index) {
    stage::ui::ListView* list = listView();
    if (!list || index < 0 || index >= list->getItemCount()) return false;
    for (int tries = 0; tries < 60; ++tries) {
        stage::Rect window = list->worldBounds();
        // A row far from the window has no widget yet: it lies beyond the rows that have one.
        long made = 0;
        while (made < index && !list->getItem(made)) ++made;
        // A row without a widget gets a made-up height. If an earlier row has a widget, the target
        // lies further down, below the window; if none has, it lies above. Only the direction
        // matters, as the drag is clamped.
        Vec2 at = list->getItem(index)
                      ? centreOf(list->getItem(index))
                      : Vec2(0, list->getItem(made) ? window.minY() - 1000 : window.maxY() + 1000);
        float mid = window.minY() + window.size.height / 2;
        if (at.y > window.minY() + 40 && at.y < window.maxY() - 40) {
            tap(at);
            return true;
        }
        // A drag that rests before lifting, so the list does not glide past the item.
        float dy = std::clamp(mid - at.y, -250.0f, 250.0f);
        float x = window.origin.x + window.size.width / 2;
        // The drag is centred on the window's middle: for a row 1000 below, dy is 250 and the
        // finger moves from mid - 125 up to mid + 125.
        Vec2 from(x, mid - dy / 2), to(x, mid + dy / 2);
        driver_.press(from);
        driver_.frames(1);
        for (int i = 1; i <= 8; ++i) {
            driver_.move(from + (to - from) * (i / 8.0f));
            driver_.frames(1);
        }
        driver_.frames(8);
        driver_.release(to);
        driver_.frames(2);
    }
    return false;
}

}  // namespace robust
