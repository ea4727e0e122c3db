/*
 * Sets up the base widget first, then anchors the container at its lower-left corner.
 */
#include "ui/Layout.h"

namespace stage::ui {

Layout* Layout::create() {
    return createAutoreleased(new Layout());
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    return true;
}

}  // namespace stage::ui
