/*
 * Sets up the one list of a screen and turns its events into opened rows. addList creates the list
 * and registers the handlers; when a selection ends, the row index is checked and handed to the
 * subclass's openRow. Row logging and the scroll listener depend on `layout.logsRows`.
 */
#include "shell/ListScreen.h"

#include "base/Log.h"
#include "shell/Theme.h"

using namespace stage;
using stage::ui::ListView;
using stage::ui::ScrollView;

ListView* ListScreen::addList() {
    list = ListView::create();
    list->setDirection(ScrollView::Direction::VERTICAL);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    // The 200 points are the two 100-point bars: a visible height of 1920 gives a list 1720 high,
    // from 100 to 1820 above the origin.
    list->setContentSize(Size(visibleSize.width, visibleSize.height - 200));
    list->setAnchorPoint(Vec2(0, 0));
    list->setPosition(visibleOrigin.x, visibleOrigin.y + 100);
    list->addEventListener([this](Ref* s, ListView::EventType t) { selectedItemEvent(s, t); });
    // The event type in the lambda's parameters selects the overload: ScrollView's here,
    // ListView's above.
    if (layout.logsRows)
        list->addEventListener(
            [this](Ref* s, ScrollView::EventType t) { selectedItemEventScrollView(s, t); });
    addChild(list, 1);
    return list;
}

void ListScreen::selectedItemEvent(Ref* sender, ListView::EventType type) {
    auto* from = dynamic_cast<ListView*>(sender);
    // A sender that is not a ListView falls back to the screen's own list.
    if (!from) from = list;
    if (!from) return;
    const long i = from->getCurSelectedIndex();
    if (type == ListView::EventType::ON_SELECTED_ITEM_START) {
        if (layout.logsRows) log("select child start index = %ld", i);
        return;
    }
    if (type != ListView::EventType::ON_SELECTED_ITEM_END) return;
    if (layout.logsRows) log("select child end index = %ld", i);
    // With five rows only 0 to 4 open; -1 or an index past the end is ignored.
    if (i >= 0 && i < rowCount()) openRow(i);
}

void ListScreen::selectedItemEventScrollView(Ref*, ScrollView::EventType type) {
    if (type == ScrollView::EventType::SCROLL_TO_TOP)
        log("SCROLL_TO_TOP");
    else if (type == ScrollView::EventType::SCROLL_TO_BOTTOM)
        log("SCROLL_TO_BOTTOM");
}

ui::ImageView* ListScreen::cornerImage(float sx, float sy, const Color3B& color) {
    ui::ImageView* image = ui::ImageView::create(screen::kSquare);
    image->setColor(color);
    image->setScale(sx, sy);
    // Anchored at the lower-left corner, the image grows up and to the right when scaled.
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(0, 0);
    return image;
}

ui::Button* ListScreen::rowButton(float w, float h) {
    ui::Button* button = ui::Button::create(screen::kSquare, "", "", ui::Widget::TextureResType::LOCAL);
    // The image is 100 points each way, so a 640 × 120 row gets scales 6.4 and 1.2.
    button->setScale(w / 100, h / 100);
    button->setAnchorPoint(Vec2(0, 0));
    button->setPosition(0, 0);
    return button;
}
