/*
 * Builds the two labels of the list switch and the bar between them as one menu on the given
 * screen. The side shown gets a label that ignores taps; the other logs the change and navigates
 * to its list.
 */
#include "practice/ListSwitch.h"

#include "base/Log.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"

using namespace stage;

namespace listSwitch {

void add(Node* screen, Vec2 origin, Size size, Side shown) {
    const float y = origin.y + size.height - 50;
    // The x values are offsets from the screen's origin: at a width of 640 the labels centre on
    // 210 and 430, with the bar at 320. The order of entries sets the items' tags.
    const struct {
        const char* text;
        Side side;
        float x;
    } sides[] = {{"历年真题", Side::Classic, size.width / 2 - 110},
                 {"新题型", Side::Current, size.width / 2 + 110}};
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    for (int i = 0; i < 2; ++i) {
        const Side side = sides[i].side;
        Label* label = screen::label(sides[i].text, screen::kSansFont, 36, Vec2(0, 0),
                                     side == shown ? screen::kWhite : screen::opaque(screen::kPaleOrange));
        if (!label) continue;
        // side and shown are captured by value because the tap comes after add() has returned.
        MenuItemLabel* item = MenuItemLabel::create(label, [side, shown](Ref*) {
            if (side == shown) return;
            log("list switch: %s", side == Side::Current ? "新题型" : "历年真题");
            navigation::go(side == Side::Current ? navigation::currentList() : navigation::practiceList());
        });
        item->setPosition(origin.x + sides[i].x, y);
        item->setTag(i);
        menu->addChild(item);
    }
    if (Label* bar = screen::label("|", screen::kSansFont, 36, Vec2(origin.x + size.width / 2, y)))
        menu->addChild(bar);
    screen->addChild(menu, kZ, kTag);
}

}  // namespace listSwitch
