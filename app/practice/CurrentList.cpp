#include "practice/CurrentList.h"

#include "practice/ListSwitch.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "ui/Text.h"

using namespace stage;

namespace {

const ScreenShell::Layout kLayout = {.back = &navigation::mainPage, .logsRows = true};

long rowsPerPaper() {
    return 1 + static_cast<long>(sectionKinds::current().size());
}

// The kind of row k, or null for a header.
const SectionKind* kindOfRow(long k) {
    const long r = k % rowsPerPaper();
    return r == 0 ? nullptr : sectionKinds::current()[static_cast<size_t>(r - 1)];
}

ui::Text* rowText(const std::string& text, float size, float y) {
    ui::Text* label = ui::Text::create(text, screen::kBoldFont, size);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(50, y);
    return label;
}

}  // namespace

CurrentList::CurrentList() : ListScreen(kLayout) {}

void CurrentList::initList() {
    const float W = visibleSize.width;
    papers = CurrentPaper::catalogue();
    addList();
    list->pushBackLazyItems(
        rowCount(), [W](long k) { return Size(W, kindOfRow(k) ? 80 : 60); },
        [this](long k, ui::Widget* item) { fillItem(k, item); });
    listSwitch::add(this, visibleOrigin, visibleSize, listSwitch::Side::Current);
}

long CurrentList::rowCount() const {
    return rowsPerPaper() * static_cast<long>(papers.size());
}

void CurrentList::fillItem(long k, ui::Widget* item) {
    const float W = visibleSize.width;
    const SectionKind* kind = kindOfRow(k);
    if (!kind) {
        item->addChild(cornerImage(W / 100, 0.6f, screen::kPaleOrange), 0);
        item->addChild(rowText(papers[static_cast<size_t>(k / rowsPerPaper())].name, 30, 30), 1);
    } else {
        item->addChild(rowButton(W, 80), 0);
        ui::Text* text = rowText(kind->label, 40, 40);
        text->setTextColor(screen::kBlack);
        item->addChild(text, 1);
    }
    item->addChild(cornerImage(W / 100, 0.01f, screen::kOrange), 3);
}

void CurrentList::openRow(long index) {
    const auto paper = static_cast<size_t>(index / rowsPerPaper());
    if (const SectionKind* kind = kindOfRow(index); kind && paper < papers.size())
        navigation::go(navigation::practice(*kind, papers[paper].id));
}
