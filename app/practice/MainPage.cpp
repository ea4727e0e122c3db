#include "practice/MainPage.h"

#include "scene/Director.h"
#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"
#include "shell/Navigation.h"
#include "shell/Theme.h"

using namespace stage;

namespace {
using screen::kBoldFont;
using screen::kOrange;
// An orange screen of its own, no bars, and nothing behind it for Esc to return to.
const ScreenShell::Layout kLayout = {.framed = false, .backBar = false};
}  // namespace

MainPage::MainPage() : ScreenShell(kLayout) {}

bool MainPage::build() {
    const float W = visibleSize.width, H = visibleSize.height;
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;
    const float U = (H - 200) / 4;
    auto cy = [&](double m) { return float(oy + 100 + m * double(U)); };

    addChild(LayerColor::create(screen::opaque(kOrange)), 0);

    Sprite* panel = screen::rect((W - 20) / 100, 3 * U / 100);
    panel->setAnchorPoint(Vec2(0.5f, 0));
    panel->setPosition(ox + W / 2, oy + 100);
    addChild(panel, 1);

    Label* title = Label::createWithSystemFont("Quorvel\n听力", kBoldFont, 50);
    title->setHorizontalAlignment(TextAlign::Center);
    title->setPosition(ox + W / 2, cy(3.5));
    addChild(title, 3);

    struct Entry {
        const char* text;
        const char* icon;
        double row;
        void (MainPage::*handler)(Ref*);
    };
    const Entry entries[] = {
        {"真题练习", "menu_lianxi_1.png", 2.5, &MainPage::gotoListVek},
        {"每日一测", "menu_ceshi.png", 1.5, &MainPage::gotoTest},
        {"成绩记录", "menu_chengji.png", 0.5, &MainPage::gotoRecord},
    };
    Menu* menu = Menu::create();
    for (const Entry& entry : entries) {
        const float y = cy(entry.row);
        // The item, not its images, carries the row's scale: an item's box is its normal image's
        // unscaled size, so scaled images would hang off the row from its centre and leave only a
        // 100-point square in the middle of the row reacting to touches.
        Sprite* normal = screen::rect(1, 1);
        Sprite* selected = screen::rect(1, 1, screen::kPaleOrange);
        auto handler = entry.handler;
        MenuItemImage* item =
            MenuItemImage::create(normal, selected, [this, handler](Ref* s) { (this->*handler)(s); });
        item->setScale((W - 60) / 100, (U - 40) / 100);
        item->setPosition(ox + W / 2, y);
        menu->addItem(item);

        Sprite* border = screen::rect((W - 56) / 100, (U - 36) / 100, kOrange);
        border->setPosition(ox + W / 2, y);
        addChild(border, 2);

        Label* label = Label::createWithSystemFont(entry.text, kBoldFont, 60, Size(0, 0), TextAlign::Center);
        label->setTextColor(screen::opaque(kOrange));
        label->setPosition(ox + W / 2, y);
        addChild(label, 4);

        Sprite* icon = Sprite::create(entry.icon);
        icon->setColor(kOrange);
        icon->setScale(0.6f);
        icon->setPosition(ox + 130, y);
        addChild(icon, 4);
    }
    menu->setPosition(0, 0);
    addChild(menu, 3);
    return true;
}

void MainPage::gotoListVek(Ref*) {
    navigation::go(navigation::practiceList());
}

void MainPage::gotoTest(Ref*) {
    navigation::go(navigation::testList());
}

void MainPage::gotoRecord(Ref*) {
    navigation::go(navigation::records());
}

void MainPage::ios_pingjia(Ref*) {}
void MainPage::ios_email(Ref*) {}
