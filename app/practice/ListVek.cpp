#include "practice/ListVek.h"

#include "bank/TestSet.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "practice/MainPage.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "scene/Director.h"
#include "shell/ScreenParts.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using namespace stage;
using stage::ui::ListView;
using stage::ui::ScrollView;

namespace {

// A "p100.png" image widget scaled by (sx, sy), standing on its lower-left corner at (0, 0).
ui::ImageView* cornerImage(float sx, float sy, const Color3B& color) {
    ui::ImageView* image = ui::ImageView::create("p100.png");
    image->setColor(color);
    image->setScale(sx, sy);
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(0, 0);
    return image;
}

ui::Text* rowText(const std::string& text, float y) {
    ui::Text* label = ui::Text::create(text, screen::kBoldFont, 40);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(50, y);
    return label;
}

}  // namespace

Scene* ListVek::createScene() {
    Scene* scene = Scene::create();
    if (ListVek* list = ListVek::create()) scene->addChild(list);
    return scene;
}

ListVek* ListVek::create() {
    return createAutoreleased(new ListVek());
}

bool ListVek::init() {
    if (!Layer::init()) return false;
    auto* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();

    screen::addScreenFrame(this, visibleSize, visibleOrigin, 1);
    screen::addBackBar(this, visibleOrigin, [this](Ref* s) { gotoBack(s); });

    initList();
    return true;
}

void ListVek::initList() {
    const float W = visibleSize.width;
    listView = ListView::create();
    listView->setDirection(ScrollView::Direction::VERTICAL);
    listView->setTouchEnabled(true);
    listView->setBounceEnabled(true);
    listView->setContentSize(Size(W, visibleSize.height - 200));
    listView->setPosition(visibleOrigin.x, visibleOrigin.y + 100);
    listView->addEventListener([this](Ref* s, ListView::EventType t) { selectedItemEvent(s, t); });
    listView->addEventListener(
        [this](Ref* s, ScrollView::EventType t) { selectedItemEventScrollView(s, t); });
    addChild(listView, 1);

    // Headers are 60 points high, section rows 80; a row's widgets exist only near the view, so a
    // bank of ten thousand papers opens, scrolls and holds what one of ten does.
    listView->setModel(4L * TestSet::getTestSetNum(), {60, 80, 80, 80},
                       [this](long k, ui::Widget* item) { fillItem(k, item); });
}

void ListVek::fillItem(long k, ui::Widget* item) {
    static const char* const kSections[] = {"Section A", "Section B", "Section C"};
    const float W = visibleSize.width;
    if (k % 4 == 0) {
        item->addChild(cornerImage(W / 100, 0.6f, screen::kPaleOrange), 0);
        item->addChild(rowText(TestSet::getTests()[k / 4].name + "听力真题", 30), 1);
    } else {
        ui::Button* button = ui::Button::create("p100.png", "", "");
        button->setScale(W / 100, 0.8f);
        button->setAnchorPoint(Vec2(0, 0));
        button->setPosition(0, 0);
        item->addChild(button, 0);
        ui::Text* text = rowText("abcd", 40);
        text->setString(kSections[k % 4 - 1]);
        text->setTextColor(screen::kBlack);
        item->addChild(text, 1);
    }
    item->addChild(cornerImage(W / 100, 0.01f, screen::kOrange), 3);
}

void ListVek::selectedItemEvent(Ref* sender, ListView::EventType type) {
    auto* list = dynamic_cast<ListView*>(sender);
    if (!list) list = listView;
    const long i = list->getCurSelectedIndex();
    if (type == ListView::EventType::ON_SELECTED_ITEM_START) {
        log("select child start index = %ld", i);
        return;
    }
    if (type != ListView::EventType::ON_SELECTED_ITEM_END) return;
    log("select child end index = %ld", i);
    if (i < 0 || i >= 4L * TestSet::getTestSetNum()) return;
    const int paper = TestSet::getTests()[i / 4].id;
    Scene* next = nullptr;
    switch (i % 4) {
        case 1:
            next = ModeA_frame::createScene(paper);
            break;
        case 2:
            next = ModeB_frame::createScene(paper);
            break;
        case 3:
            next = ModeC_frame::createScene(paper);
            break;
        default:
            return;
    }
    Director::getInstance()->replaceScene(next);
}

void ListVek::selectedItemEventScrollView(Ref*, ScrollView::EventType type) {
    if (type == ScrollView::EventType::SCROLL_TO_TOP)
        log("SCROLL_TO_TOP");
    else if (type == ScrollView::EventType::SCROLL_TO_BOTTOM)
        log("SCROLL_TO_BOTTOM");
}

bool ListVek::onKeyPressed(const stage::KeyEvent& event) {
    if (event.key != stage::Key::Escape) return false;
    gotoBack(nullptr);
    return true;
}

void ListVek::gotoBack(Ref*) {
    Director::getInstance()->replaceScene(MainPage::createScene());
}
