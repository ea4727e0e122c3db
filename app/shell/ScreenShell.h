// What the screens that are not frames share (the main page, the lists, the records screen, the
// wrong-answer book): the creation steps and visible geometry, the white screen between the orange
// bars with its title and lone "Back", the scene the screen stands in, and "Back" with Esc doing
// what it does. Each screen's Layout says how it differs, as FrameShell::Variant does for frames.
#pragma once
#include "scene/Node.h"

class ScreenShell : public stage::Layer {
public:
    struct Layout {
        bool framed = true;  // the white background and the orange bars (at barZ)
        int barZ = 1;
        const char* title = nullptr;  // in the top bar
        bool backBar = true;          // the lone "Back" of the bottom bar
        int sceneZ = 0;               // how the screen stands among its scene's children
        int sceneTag = -1;
        stage::Scene* (*back)() = nullptr;  // where "Back" and Esc lead; none: Esc is left alone
        bool logsRows = false;              // a list screen logs its selections and scroll ends
    };

    void gotoBack(stage::Ref* sender);
    // Esc is "Back" (a screen with a panel of its own answers the panel first).
    bool onKeyPressed(const stage::KeyEvent& event) override;

protected:
    explicit ScreenShell(const Layout& layout) : layout(layout) {}

    // The layer, the geometry, then the frame's parts in their drawing order (background, bars,
    // title, "Back"), then the screen's own content.
    bool init() override;
    virtual bool build() = 0;

    // What a screen's `create` and `createScene` are: the screen made and initialised, autoreleased
    // (null when it cannot be built), and a scene holding it. The screen names ScreenShell a friend.
    template <class Screen>
    static Screen* makeScreen() {
        return createAutoreleased(new Screen());
    }
    template <class Screen>
    static stage::Scene* makeScene() {
        stage::Scene* scene = stage::Scene::create();
        if (Screen* screen = Screen::create())
            scene->addChild(screen, screen->layout.sceneZ, screen->layout.sceneTag);
        return scene;
    }

    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
    const Layout layout;
};
