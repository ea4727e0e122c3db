// The book's review schedule and the answer log through marking events, on a settable calendar: a
// wrong item is due the next day, each right answer from the book on its due day waits longer (1,
// 2, 4, … 30 days), right after the longest it leaves the book, a wrong answer starts it over; the
// migration keeps the book's rows, all due today; every event is one row of the log.
#include "bank/ReviewSchedule.h"

#include <sqlite3.h>

#include <map>
#include <optional>
#include <vector>

#include "bank/AnswerLog.h"
#include "bank/BankFixture.h"
#include "bank/MarkingEvent.h"
#include "bank/StudyStats.h"
#include "bank/WrongBook.h"
#include "base/Calendar.h"
#include "platform/SettingsStore.h"

namespace {

using Section = ScoreCounters::Section;
namespace calendar = stage::calendar;

// Drives the review schedule through whole marking events while the test moves the calendar by
// hand. An answer is committed as a MarkingEvent, which updates the wrong book, the schedule and
// the answer log together, and the tests then read each of these back. Days are plain day numbers,
// so due days can be checked by addition from day0. Further down, the calendar functions and the
// study statistics are tested without the fixture, the statistics on rows made in memory.
class ReviewScheduleTest : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        // A fixed start date keeps the expected due days independent of the day the tests run on.
        ASSERT_TRUE(calendar::parseDate("2026-03-01", day0));
        calendar::setToday(day0);
    }
    void TearDown() override {
        // The calendar's day is shared by the whole process. Without the reset, later tests would
        // go on running on this test's last day.
        calendar::reset();
        BankFixture::TearDown();
    }
    // One call is one event: the marks are the item's questions in order, and nothing is expected
    // in the book before commit(). A failed ASSERT here leaves only this helper, and the calling
    // test carries on.
    static void answer(MarkingEvent::Item item, bool fromBook, std::vector<bool> marks, bool test = false) {
        MarkingEvent event(Section::A, item, test, fromBook);
        for (bool m : marks) event.mark(m);
        ASSERT_TRUE(event.commit());
    }
    // An item is identified by paper, section and number together. An empty result means the item
    // is not in the schedule's entries.
    static std::optional<ReviewEntry> entryOf(const std::vector<ReviewEntry>& entries,
                                              const MarkingEvent::Item& item) {
        for (const ReviewEntry& e : entries)
            if (e.paperId == item.paper && e.section == item.section && e.number == item.number) return e;
        return std::nullopt;
    }
    static int dueToday(int64_t today) {
        int n = 0;
        // Overdue entries count as due too, because the test is \"on or before today\". Each
        // comparison adds 0 or 1.
        for (const ReviewEntry& e : ReviewSchedule::entries(today)) n += e.dueDay <= today;
        return n;
    }
    int64_t day0 = 0;
};

TEST_F(ReviewScheduleTest, RightAnswersOnTheDueDaysWaitLongerUntilTheItemLeaves) {
    const MarkingEvent::Item item{201406, 'A', 3};
    answer(item, false, {false});
    std::vector<ReviewEntry> entries = ReviewSchedule::entries(calendar::today());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].dueDay, day0 + 1) << "due tomorrow, not today";
    EXPECT_EQ(dueToday(day0), 0);
    EXPECT_EQ(ReviewSchedule::dueLabel(entries[0].dueDay, day0), "明天");

    // On each due day, right from the book: the waits are the intervals in turn.
    int64_t day = day0 + 1;
    // The list starts at 2 because the wrong answer has already used the 1 day wait. The right
    // answers therefore fall on days 1, 3, 7, 14 and 29 after day0.
    const int waits[] = {2, 4, 7, 15, 30};
    for (int wait : waits) {
        calendar::setToday(day);
        // Checked before answering, so the item must come due on exactly this day. After the
        // answer the count has to drop to 0.
        EXPECT_EQ(dueToday(day), 1) << "day " << day - day0;
        answer(item, true, {true});
        std::optional<ReviewEntry> e = entryOf(ReviewSchedule::entries(day), item);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->dueDay, day + wait) << "after a right answer on day " << day - day0;
        EXPECT_EQ(dueToday(day), 0);
        EXPECT_EQ(ReviewSchedule::dueLabel(e->dueDay, day), std::to_string(wait) + "天后");
        day += wait;
    }
    // The loop has left day at day0 + 59, the end of the 30 day wait. The item is still in the
    // book until it is answered.
    calendar::setToday(day);
    ASSERT_EQ(WrongBook::items().size(), 1u);
    answer(item, true, {true});
    EXPECT_TRUE(WrongBook::items().empty()) << "right after the 30 days: out of the book";
    EXPECT_TRUE(ReviewSchedule::entries(day).empty());
}

TEST_F(ReviewScheduleTest, AWrongAnswerStartsItOverAtOneDay) {
    const MarkingEvent::Item item{201406, 'B', 2};
    // One wrong mark among several is enough to put the whole item into the book.
    answer(item, false, {false, true});
    calendar::setToday(day0 + 1);
    answer(item, true, {true, true});
    calendar::setToday(day0 + 3);
    answer(item, true, {true, true});
    // Right on day 1 moves the item to day 3, and right on day 3 adds the next wait of 4 days,
    // which gives day 7.
    EXPECT_EQ(entryOf(ReviewSchedule::entries(day0 + 3), item)->dueDay, day0 + 7);
    // Wrong again, from the book or not, and early: due the next day at the first interval.
    calendar::setToday(day0 + 5);
    // Day 5 is before the due day 7, and the event is a test answer from outside the book. The
    // single wrong mark still resets the item.
    answer(item, false, {true, false}, true);
    std::optional<ReviewEntry> e = entryOf(ReviewSchedule::entries(day0 + 5), item);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->dueDay, day0 + 6);
    // Step 0 is the first interval again, so the right answer on day 6 below waits 2 days and not
    // 7.
    EXPECT_EQ(e->step, 0);
    calendar::setToday(day0 + 6);
    answer(item, true, {true, true});
    EXPECT_EQ(entryOf(ReviewSchedule::entries(day0 + 6), item)->dueDay, day0 + 8) << "2 days again";
    // A right answer outside the book moves nothing.
    answer(item, false, {true, true});
    EXPECT_EQ(entryOf(ReviewSchedule::entries(day0 + 6), item)->dueDay, day0 + 8);
}

// A book written before the schedule existed: its rows stay, each due today, and the first event
// creates the schedule with them.
TEST_F(ReviewScheduleTest, TheMigrationKeepsTheBookDueToday) {
    auto* store = stage::SettingsStore::getInstance();
    // These rows go straight into the book without a marking event, so no schedule is created for
    // them.
    ASSERT_TRUE(store->transaction([](sqlite3* db) {
        return WrongBook::addWrongIn(db, 201406, 'A', 1) && WrongBook::addWrongIn(db, 201406, 'C', 1);
    }));
    // Reading has to work before any event has happened: book rows without a schedule are reported
    // as due.
    EXPECT_EQ(dueToday(day0), 2) << "read before the migration";
    calendar::setToday(day0 + 3);
    // The event concerns a different item, yet it brings the two older rows into the schedule.
    // They take the day of this event, day0 + 3, while the new wrong item is due one day later.
    answer({201312, 'A', 2}, false, {false});
    std::vector<ReviewEntry> entries = ReviewSchedule::entries(day0 + 3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entryOf(entries, {201406, 'A', 1})->dueDay, day0 + 3) << "due on the day of the migration";
    EXPECT_EQ(entryOf(entries, {201406, 'C', 1})->dueDay, day0 + 3);
    EXPECT_EQ(entryOf(entries, {201312, 'A', 2})->dueDay, day0 + 4);
    // Three items are in the book, but the new one is due only tomorrow.
    EXPECT_EQ(dueToday(day0 + 3), 2);
    EXPECT_EQ(WrongBook::items().size(), 3u);
}

TEST_F(ReviewScheduleTest, EveryMarkingEventIsOneRowOfTheLog) {
    answer({201406, 'A', 1}, false, {true});
    calendar::setToday(day0 + 1);
    answer({201406, 'A', 2}, false, {false}, true);
    answer({201406, 'B', 1}, false, {true, false, true});
    answer({0, 'A', 0}, false, {true}, true);  // no record behind the page: counted, not logged
    // Both ends of the range are included. The one-day range at the end of this test, with the
    // same day as start and end, returns that day's two rows.
    std::vector<AnswerLog::Row> rows = AnswerLog::rows(day0, day0 + 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].day, day0);
    EXPECT_EQ(rows[0].kind, AnswerLog::Kind::Practice);
    EXPECT_EQ(rows[1].kind, AnswerLog::Kind::Test);
    EXPECT_EQ(rows[2].section, 'B');
    EXPECT_EQ(rows[2].marked, 3);
    EXPECT_EQ(rows[2].right, 2);
    EXPECT_EQ(rows[2].rights, "101") << "each question's mark in order";
    EXPECT_EQ(rows[2].day, day0 + 1);
    EXPECT_EQ(AnswerLog::rows(day0 + 1, day0 + 1).size(), 2u);
}

TEST(Calendar, DatesAndDayNumbers) {
    int64_t day = 0;
    // Day numbers count from 1970-01-01, which is day 0.
    ASSERT_TRUE(calendar::parseDate("1970-01-01", day));
    EXPECT_EQ(day, 0);
    ASSERT_TRUE(calendar::parseDate("2024-02-29", day));
    EXPECT_EQ(calendar::formatDate(day), "2024-02-29");
    EXPECT_EQ(calendar::formatDate(day + 1), "2024-03-01");
    // A 29 February outside a leap year, a month 13, a month with one digit, a word, a trailing
    // character and an empty text are all refused.
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-1-01", "tomorrow", "2026-01-01x", ""})
        EXPECT_FALSE(calendar::parseDate(bad, day)) << bad;
    calendar::setToday(12345);
    EXPECT_EQ(calendar::today(), 12345);
    // The shift is relative to the day that was set: 12345 - 45 = 12300.
    calendar::shift(-45);
    EXPECT_EQ(calendar::today(), 12300);
    // This test does not use the fixture, so it has to undo its own change to the shared calendar.
    calendar::reset();
}

}  // namespace

namespace {

// Builds a log row without a database. The per-question marks are left unset, since the statistics
// here are checked through the marked and right totals. The paper number matters for mock rows,
// where it separates one sitting from another.
AnswerLog::Row logRow(int64_t day, AnswerLog::Kind kind, char section, int marked, int right,
                      int paper = 201406) {
    AnswerLog::Row r;
    r.paperId = paper;
    r.section = section;
    r.number = 1;
    r.kind = kind;
    r.marked = marked;
    r.right = right;
    r.day = day;
    return r;
}

TEST(StudyStats, DaysStreakSharesAndMocks) {
    using K = AnswerLog::Kind;
    const int64_t today = 1000;
    struct Case {
        const char* name;
        std::vector<AnswerLog::Row> rows;
        int streak;
    };
    // A day without answers ends the run, except that today may still be empty: rows on days 999
    // and 998 give a streak of 2 on day 1000. The window covers days 971 to 1000, so a row on day
    // 970 is left out.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"today only", {logRow(today, K::Practice, 'A', 1, 1)}, 1},
        {"yesterday and before, none yet today",
         {logRow(today - 1, K::Test, 'A', 1, 0), logRow(today - 2, K::Practice, 'B', 3, 2)},
         2},
        {"a gap breaks the run",
         {logRow(today, K::Practice, 'A', 1, 1), logRow(today - 2, K::Practice, 'A', 1, 1)},
         1},
        {"older than the thirty days, left out", {logRow(today - 30, K::Practice, 'A', 1, 1)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StudyStats::from(c.rows, today).streak, c.streak);
    }

    // The rows cover both edges of the window and two mock sittings, one of them spread over two
    // sections.
    StudyStats s =
        StudyStats::from({logRow(today - 29, K::Practice, 'A', 1, 1), logRow(today, K::Test, 'B', 3, 2),
                          logRow(today, K::Practice, 'C', 5, 4), logRow(today - 3, K::Mock, 'A', 5, 3, 1),
                          logRow(today - 3, K::Mock, 'B', 5, 5, 1), logRow(today, K::Mock, 'C', 4, 1, 2)},
                         today);
    EXPECT_EQ(s.days.front().day, today - 29);
    EXPECT_EQ(s.days.front().practice, 1);
    EXPECT_EQ(s.days.back().day, today);
    // The daily figures add up questions marked, not questions right: the Section C row has 4
    // right of 5 and counts as 5.
    EXPECT_EQ(s.days.back().practice, 5);
    EXPECT_EQ(s.days.back().test, 3);
    EXPECT_EQ(s.days.back().mock, 4);
    // Index 26 is day 971 + 26 = 997, where the two mock rows of 5 questions add up to 10.
    EXPECT_EQ(s.days[26].mock, 10);
    EXPECT_EQ(s.sections[0].right, 4);
    EXPECT_EQ(s.sections[0].done, 6);
    // Section A has 1 of 1 and 3 of 5, so 4 of 6, or 66.7 percent. The share is rounded to the
    // nearest whole number. Section C's 5 of 9 likewise gives 56.
    EXPECT_EQ(s.sections[0].percent(), 67);
    EXPECT_EQ(s.sections[2].percent(), 56);
    // Paper 1 on day 997 has 3 + 5 right of 10, so 80. Paper 2 on day 1000 has 1 right of 4, so
    // 25.
    EXPECT_EQ(s.mockScores, (std::vector<int>{80, 25}))
        << "one score a sitting (day and paper), oldest first";
}

}  // namespace
