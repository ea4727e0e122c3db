#include "practice/ListVek.h"

#include "bank/TestSet.h"
#include "practice/ListSwitch.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "ui/Text.h"

using namespace stage;

namespace {

const ScreenShell::Layout kLayout = {.back = &navigation::mainPage, .logsRows = true};

// A paper's rows: its header, then one per kind of section.
long rowsPerPaper() {
    return 1 + static_cast<long>(sectionKinds::classic().size());
}

// The kind of row k, or null for a header.
const SectionKind* kindOfRow(long k) {
    const long r = k % rowsPerPaper();
    return r == 0 ? nullptr : sectionKinds::classic()[static_cast<size_t>(r - 1)];
}

ui::Text* rowText(const std::string& text, float y) {
    ui::Text* label = ui::Text::create(text, screen::kBoldFont, 40);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(50, y);
    return label;
}

}  // namespace

ListVek::ListVek() : ListScreen(kLayout) {}

// The switch comes after every part of the screen, so that they keep their places among its children.
bool ListVek::init() {
    if (!ListScreen::init()) return false;
    listSwitch::add(this, visibleOrigin, visibleSize, listSwitch::Side::Classic);
    return true;
}

void ListVek::initList() {
    const float W = visibleSize.width;
    addList();
    // A header of 60 points, then a row of 80 for each kind of section; a row's widgets exist only
    // near the view, so a bank of ten thousand papers opens, scrolls and holds what one of ten does.
    std::vector<float> heights(static_cast<size_t>(rowsPerPaper()), 80);
    heights[0] = 60;
    list->setModel(rowCount(), std::move(heights), [this](long k, ui::Widget* item) { fillItem(k, item); });
}

long ListVek::rowCount() const {
    return rowsPerPaper() * TestSet::getTestSetNum();
}

void ListVek::fillItem(long k, ui::Widget* item) {
    const float W = visibleSize.width;
    const SectionKind* kind = kindOfRow(k);
    if (!kind) {
        item->addChild(cornerImage(W / 100, 0.6f, screen::kPaleOrange), 0);
        item->addChild(rowText(TestSet::getTests()[k / rowsPerPaper()].name + "听力真题", 30), 1);
    } else {
        item->addChild(rowButton(W, 80), 0);
        ui::Text* text = rowText("abcd", 40);
        text->setString(kind->label);
        text->setTextColor(screen::kBlack);
        item->addChild(text, 1);
    }
    item->addChild(cornerImage(W / 100, 0.01f, screen::kOrange), 3);
}

void ListVek::openRow(long index) {
    if (const SectionKind* kind = kindOfRow(index))
        navigation::go(navigation::practice(*kind, TestSet::getTests()[index / rowsPerPaper()].id));
}
