#include "test/WrongBookScreen.h"

#include <algorithm>

#include "bank/TestSet.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "scene/Director.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using namespace stage;

namespace {
constexpr float kRowHeight = 100;
// The item opened and its row then: the book built next (the item's Back) shows that item's row in
// view wherever it now stands (a wrong answer moved it to the top), or the row that took its place
// when a right answer took it out.
struct Opened {
    long row = -1;
    WrongItem item;
} gOpened;
}  // namespace

Scene* WrongBookScreen::createScene() {
    Scene* scene = Scene::create();
    if (WrongBookScreen* screen = WrongBookScreen::create()) scene->addChild(screen);
    return scene;
}

WrongBookScreen* WrongBookScreen::create() {
    return createAutoreleased(new WrongBookScreen());
}

std::string WrongBookScreen::rowText(const WrongItem& item) {
    std::string text = TestSet::getTestNameById(item.paperId).name + "-" + std::string(1, item.section);
    if (item.section != 'C') text += std::to_string(item.number);
    return text;
}

bool WrongBookScreen::init() {
    if (!Layer::init()) return false;
    auto* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;

    screen::addScreenFrame(this, visibleSize, visibleOrigin, 1);
    addChild(screen::label("错题本", screen::kBoldFont, 40,
                           Vec2(ox + visibleSize.width / 2, oy + visibleSize.height - 50)),
             5);
    screen::addBackBar(this, visibleOrigin, [this](Ref* s) { gotoBack(s); });

    items = WrongBook::items();
    initList();
    return true;
}

void WrongBookScreen::initList() {
    const float W = visibleSize.width, H = visibleSize.height;
    if (items.empty()) {
        addChild(
            screen::label("还没有错题", "Arial", 36, Vec2(visibleOrigin.x + W / 2, visibleOrigin.y + H / 2),
                          Color4B(128, 128, 128, 255)),
            2);
        return;
    }
    list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setContentSize(Size(W, H - 200));
    list->setAnchorPoint(Vec2(0, 0));
    list->setPosition(visibleOrigin.x, visibleOrigin.y + 100);
    list->addEventListener([this](Ref* sender, ui::ListView::EventType type) {
        if (type != ui::ListView::EventType::ON_SELECTED_ITEM_END) return;
        openItem(static_cast<ui::ListView*>(sender)->getCurSelectedIndex());
    });
    addChild(list, 1);

    for (const WrongItem& item : items) {
        ui::Layout* row = ui::Layout::create();
        row->setContentSize(Size(W, kRowHeight));

        ui::Button* button = ui::Button::create("p100.png", "", "", ui::Widget::TextureResType::LOCAL);
        button->setScale(W / 100, kRowHeight / 100);
        button->setAnchorPoint(Vec2(0, 0));
        row->addChild(button, 0);

        ui::Text* name = ui::Text::create(rowText(item), screen::kBoldFont, 36);
        name->setColor(Color3B(0, 0, 0));
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(40, kRowHeight / 2);
        row->addChild(name, 1);

        ui::Text* times = ui::Text::create("错 " + std::to_string(item.timesWrong) + " 次", "Arial", 30);
        times->setColor(screen::kOrange);
        times->setAnchorPoint(Vec2(1, 0.5f));
        times->setPosition(W - 40, kRowHeight / 2);
        row->addChild(times, 1);

        ui::ImageView* line = ui::ImageView::create("p100.png");
        line->setColor(screen::kOrange);
        line->setScale(W / 100, 0.01f);
        line->setAnchorPoint(Vec2(0, 0));
        row->addChild(line, 2);

        list->pushBackCustomItem(row);
    }
    long opened = std::min(gOpened.row, static_cast<long>(items.size()) - 1);
    for (size_t i = 0; i < items.size() && gOpened.row >= 0; ++i) {
        const WrongItem& item = items[i];
        if (item.paperId == gOpened.item.paperId && item.section == gOpened.item.section &&
            item.number == gOpened.item.number)
            opened = static_cast<long>(i);
    }
    gOpened = Opened();
    if (opened > 0) {
        list->doLayout();
        list->scrollToShow(list->getItem(opened));
    }
}

void WrongBookScreen::openItem(long index) {
    if (index < 0 || index >= static_cast<long>(items.size())) return;
    const WrongItem& item = items[static_cast<size_t>(index)];
    gOpened = Opened{index, item};
    Director::getInstance()->replaceScene(navigation::bookItem(item.paperId, item.section, item.number));
}

bool WrongBookScreen::onKeyPressed(const stage::KeyEvent& event) {
    if (event.key != stage::Key::Escape) return false;
    gotoBack(nullptr);
    return true;
}

void WrongBookScreen::gotoBack(Ref*) {
    Director::getInstance()->replaceScene(navigation::records());
}
