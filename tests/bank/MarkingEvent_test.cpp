// What one answered item comes to: counted only on a test page, booked when wrong on every page,
// moved on to its next review when answered right from it (the schedule's own test follows it out of
// the book), all of it in one transaction.
#include "bank/MarkingEvent.h"

#include <string>
#include <vector>

#include "bank/BankFixture.h"
#include "bank/WrongBook.h"
#include "platform/SettingsStore.h"

namespace {

using Section = ScoreCounters::Section;

class MarkingEventTest : public BankFixture {};

TEST_F(MarkingEventTest, CountersOnATestPageTheBookOnEveryPage) {
    struct Case {
        const char* name;
        Section section;
        MarkingEvent::Item item;
        bool test, fromBook;
        std::vector<bool> marks;
        ScoreCounters::Counts counts;  // after the event, from zeros
        size_t bookRows;               // after the event, with the item in the book before it
    };
    const Case cases[] = {
        {"practice, wrong", Section::A, {201406, 'A', 3}, false, false, {false}, {}, 1},
        {"practice, right", Section::A, {201406, 'A', 3}, false, false, {true}, {}, 1},
        {"test, one of three wrong",
         Section::B,
         {201406, 'B', 2},
         true,
         false,
         {true, false, true},
         {.rightB = 2, .doB = 3},
         1},
        {"test, every blank right",
         Section::C,
         {201406, 'C', 1},
         true,
         false,
         {true, true, true, true, true},
         {.rightC = 5, .doC = 5},
         1},
        {"from the book, all right", Section::B, {201406, 'B', 2}, false, true, {true, true}, {}, 1},
        {"from the book, one wrong", Section::B, {201406, 'B', 2}, false, true, {true, false}, {}, 1},
        {"no record behind the page", Section::A, {0, 'A', 0}, true, false, {false}, {.doA = 1}, 1},
        {"nothing marked", Section::A, {201406, 'A', 3}, true, true, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreCounters::clearAll();
        for (const WrongItem& item : WrongBook::items())
            WrongBook::remove(item.paperId, item.section, item.number);
        if (c.item.paper != 0) WrongBook::addWrong(c.item.paper, c.item.section, c.item.number);
        MarkingEvent event(c.section, c.item, c.test, c.fromBook);
        for (bool mark : c.marks) event.mark(mark);
        EXPECT_TRUE(event.commit());
        EXPECT_EQ(event.marked(), static_cast<int>(c.marks.size()));
        EXPECT_EQ(ScoreCounters::read(), c.counts);
        size_t rows = WrongBook::items().size();
        EXPECT_EQ(rows, c.item.paper != 0 ? c.bookRows : 0u);
        if (rows == 1 && c.marks.size() > 0 && event.right() < event.marked())
            EXPECT_EQ(WrongBook::items()[0].timesWrong, 2) << "a wrong answer counts once more";
    }
}

}  // namespace
