#include "test/TestList.h"

#include "base/Log.h"
#include "input/Touch.h"
#include "scene/Director.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "test/TestFrame.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using namespace stage;
using screen::kOrange;

namespace {
struct Entry {
    const char* label;
    Scene* (*open)();
};
const Entry kEntries[] = {
    {"Section A", &TestFrame::createTestA},
    {"Section B", &TestFrame::createTestB},
    {"Section C", &TestFrame::createTestC},
    {"来一题", &TestFrame::createRandom},
};
constexpr long kEntryCount = sizeof kEntries / sizeof kEntries[0];
}  // namespace

Scene* TestList::createScene() {
    Scene* scene = Scene::create();
    if (TestList* list = TestList::create()) scene->addChild(list);
    return scene;
}

TestList* TestList::create() {
    return createAutoreleased(new TestList());
}

bool TestList::init() {
    if (!Layer::init()) return false;
    auto* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();

    screen::addScreenFrame(this, visibleSize, visibleOrigin, 1);
    screen::addBackBar(this, visibleOrigin, [this](Ref* s) { gotoBack(s); });

    initList();
    return true;
}

void TestList::initList() {
    const float W = visibleSize.width, H = visibleSize.height;
    ui::ListView* list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setContentSize(Size(W, H - 200));
    list->setAnchorPoint(Vec2(0, 0));
    list->setPosition(visibleOrigin.x, visibleOrigin.y + 100);
    list->addEventListener(
        [this](Ref* sender, ui::ListView::EventType type) { selectedItemEvent(sender, type); });
    list->addEventListener(
        [this](Ref* sender, ui::ScrollView::EventType type) { selectedItemEventScrollView(sender, type); });
    addChild(list, 1);

    list->setModel(
        kEntryCount, [W](long) { return Size(W, 120); },
        [W](long index, ui::Widget* item) {
            ui::Button* button = ui::Button::create("p100.png", "", "", ui::Widget::TextureResType::LOCAL);
            button->setScale(W / 100, 0.8f);
            button->setAnchorPoint(Vec2(0, 0));
            button->setPosition(0, 0);
            item->addChild(button, 0);

            ui::Text* text = ui::Text::create(kEntries[index].label, screen::kBoldFont, 40);
            text->setColor(kOrange);
            text->setPosition(W / 2, 60);
            item->addChild(text, 1);

            ui::ImageView* line = ui::ImageView::create("p100.png");
            line->setColor(kOrange);
            line->setScale(W / 100, 0.01f);
            line->setAnchorPoint(Vec2(0, 0));
            line->setPosition(0, 0);
            item->addChild(line, 3);
        });
}

void TestList::selectedItemEvent(Ref* sender, ui::ListView::EventType type) {
    auto* list = dynamic_cast<ui::ListView*>(sender);
    if (!list) return;
    switch (type) {
        case ui::ListView::EventType::ON_SELECTED_ITEM_START:
            log("select child start index = %ld", list->getCurSelectedIndex());
            break;
        case ui::ListView::EventType::ON_SELECTED_ITEM_END: {
            log("select child end index = %ld", list->getCurSelectedIndex());
            long index = list->getCurSelectedIndex();
            if (index >= 0 && index < kEntryCount)
                Director::getInstance()->replaceScene(kEntries[index].open());
            break;
        }
    }
}

void TestList::selectedItemEventScrollView(Ref*, ui::ScrollView::EventType type) {
    if (type == ui::ScrollView::EventType::SCROLL_TO_TOP)
        log("SCROLL_TO_TOP");
    else if (type == ui::ScrollView::EventType::SCROLL_TO_BOTTOM)
        log("SCROLL_TO_BOTTOM");
}

bool TestList::onKeyPressed(const stage::KeyEvent& event) {
    if (event.key != stage::Key::Escape) return false;
    gotoBack(nullptr);
    return true;
}

void TestList::gotoBack(Ref*) {
    Director::getInstance()->replaceScene(navigation::mainPage());
}
