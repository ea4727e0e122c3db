/*
 * Shows the current-format papers as one flat list of rows and opens what a tapped row stands for.
 * No table of rows is kept: rowOf(), paperOfRow() and kindOfRow() work out a row's role, paper and
 * section from its index, and the sizes, the contents and the taps all go through them. A change
 * to the order of rows therefore belongs in these helpers and in rowCount() together.
 */
#include "practice/CurrentList.h"

#include "practice/ListSwitch.h"
#include "practice/MockExamScreen.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "ui/Text.h"

using namespace stage;

namespace {

const ScreenShell::Layout kLayout = {.back = &navigation::mainPage, .logsRows = true};

// Row 0 is 模考记录; then each paper's header, its sections' rows and 全真模考.
enum class Row { Records, Header, Section, Mock };

long rowsPerPaper() {
    return 2 + static_cast<long>(sectionKinds::current().size());
}

// With three sections a paper takes 5 rows: row 1 is the first paper's header, 2 to 4 its
// sections, 5 its mock exam, and row 6 the next paper's header.
Row rowOf(long k) {
    if (k == 0) return Row::Records;
    const long r = (k - 1) % rowsPerPaper();
    return r == 0 ? Row::Header : r == rowsPerPaper() - 1 ? Row::Mock : Row::Section;
}

// Meant for rows from 1 on; row 0 would also come out as paper 0, so callers rule it out first.
// With 5 rows a paper, row 7 gives 6 / 5 = 1, the second paper.
size_t paperOfRow(long k) {
    return static_cast<size_t>((k - 1) / rowsPerPaper());
}

const SectionKind* kindOfRow(long k) {
    return rowOf(k) == Row::Section
               ? sectionKinds::current()[static_cast<size_t>((k - 1) % rowsPerPaper() - 1)]
               : nullptr;
}

ui::Text* rowText(const std::string& text, float size, float y) {
    ui::Text* label = ui::Text::create(text, screen::kBoldFont, size);
    // Anchored at its left middle, so texts of different lengths start at the same x and y is the
    // row's half height.
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(50, y);
    return label;
}

}  // namespace

CurrentList::CurrentList() : ListScreen(kLayout) {}

// The switch comes after every part of the screen, so that they keep their places among its children.
bool CurrentList::init() {
    if (!ListScreen::init()) return false;
    listSwitch::add(this, visibleOrigin, visibleSize, listSwitch::Side::Current);
    return true;
}

void CurrentList::initList() {
    const float W = visibleSize.width;
    // Has to come before setModel(), because rowCount() reads papers.
    papers = CurrentPaper::catalogue();
    addList();
    // A row's widgets exist only near the view, so a bank of a thousand papers opens as one of ten.
    list->setModel(
        rowCount(), [W](long k) { return Size(W, rowOf(k) == Row::Header ? 60 : 80); },
        [this](long k, ui::Widget* item) { fillItem(k, item); });
}

long CurrentList::rowCount() const {
    return 1 + rowsPerPaper() * static_cast<long>(papers.size());
}

void CurrentList::fillItem(long k, ui::Widget* item) {
    const float W = visibleSize.width;
    const Row row = rowOf(k);
    if (row == Row::Header) {
        item->addChild(cornerImage(W / 100, 0.6f, screen::kPaleOrange), 0);
        item->addChild(rowText(papers[paperOfRow(k)].name, 30, 30), 1);
    } else {
        item->addChild(rowButton(W, 80), 0);
        const SectionKind* kind = kindOfRow(k);
        ui::Text* text = rowText(kind ? kind->label : row == Row::Mock ? "全真模考" : "模考记录", 40, 40);
        text->setTextColor(row == Row::Section ? screen::kBlack : screen::opaque(screen::kOrange));
        item->addChild(text, 1);
    }
    item->addChild(cornerImage(W / 100, 0.01f, screen::kOrange), 3);
}

void CurrentList::openRow(long index) {
    const Row row = rowOf(index);
    // Row 0 belongs to no paper, so it is settled before the paper is worked out.
    if (row == Row::Records) return navigation::go(MockRecordsScreen::createScene());
    const size_t paper = paperOfRow(index);
    if (paper >= papers.size()) return;
    if (row == Row::Mock) return navigation::go(MockExamScreen::createScene(papers[paper].id));
    // A header has no kind, so a tap on it does nothing.
    if (const SectionKind* kind = kindOfRow(index))
        navigation::go(navigation::practice(*kind, papers[paper].id));
}
