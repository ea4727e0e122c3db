/*
 * Builds a screen from its Layout in a fixed order and sends both the "Back" button and Esc
 * through gotoBack.
 */
#include "shell/ScreenShell.h"

#include "input/Touch.h"
#include "scene/Director.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"

using namespace stage;

bool ScreenShell::init() {
    if (!Layer::init()) return false;
    auto* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    if (layout.framed) screen::addScreenFrame(this, visibleSize, visibleOrigin, layout.barZ);
    if (layout.title)
        addChild(screen::label(layout.title, screen::kBoldFont, 40,
                               Vec2(visibleOrigin.x + visibleSize.width / 2,
                                    visibleOrigin.y + visibleSize.height - 50)),
                 5);
    if (layout.backBar) screen::addBackBar(this, visibleOrigin, [this](Ref* s) { gotoBack(s); });
    // Comes last, so the derived screen can already use the visible size and origin; its false
    // makes init fail too.
    return build();
}

void ScreenShell::gotoBack(Ref*) {
    if (layout.back) navigation::go(layout.back());
}

bool ScreenShell::onKeyPressed(const KeyEvent& event) {
    // Without a way back the key is reported as not handled.
    if (event.key != Key::Escape || !layout.back) return false;
    gotoBack(nullptr);
    return true;
}
