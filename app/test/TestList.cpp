/*
 * Fills the daily-test menu with a row for each classic section kind and a last one for the random
 * test. rowCount adds that extra row, and kindOfEntry answers null for its index. fillRow and
 * openRow both go by that null, so label and test agree for every row.
 */
#include "test/TestList.h"

#include "bank/SectionKind.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using namespace stage;
using screen::kOrange;

namespace {
const ScreenShell::Layout kLayout = {.back = &navigation::mainPage, .logsRows = true};

// The kind of entry `index`: one per classic kind, then (null) the random test.
const SectionKind* kindOfEntry(long index) {
    // The classic kinds take the indexes from 0 up; the first index past them is the random test.
    const auto kinds = sectionKinds::classic();
    return index < static_cast<long>(kinds.size()) ? kinds[static_cast<size_t>(index)] : nullptr;
}
}  // namespace

TestList::TestList() : ListScreen(kLayout) {}

void TestList::initList() {
    const float W = visibleSize.width;
    addList();
    list->setModel(
        rowCount(), [W](long) { return Size(W, 120); },
        [this](long index, ui::Widget* row) { fillRow(index, row); });
}

long TestList::rowCount() const {
    // The added one must match the null entry of kindOfEntry.
    return static_cast<long>(sectionKinds::classic().size()) + 1;
}

void TestList::fillRow(long index, ui::Widget* item) const {
    const float W = visibleSize.width;
    const SectionKind* kind = kindOfEntry(index);
    item->addChild(rowButton(W, 80), 0);

    ui::Text* text = ui::Text::create(kind ? kind->label : "来一题", screen::kBoldFont, 40);
    text->setColor(kOrange);
    text->setPosition(W / 2, 60);
    item->addChild(text, 1);

    item->addChild(cornerImage(W / 100, 0.01f, kOrange), 3);
}

void TestList::openRow(long index) {
    navigation::go(navigation::test(kindOfEntry(index)));
}
