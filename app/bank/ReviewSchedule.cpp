/*
 * Keeps a step and a due day for each item of the wrong-answer book. A wrong answer puts the item
 * back to step 0, and a right one moves it a step on or deletes its row after the last step. Both
 * writers work on the caller's connection and run the migration first, so the table is there
 * before they touch it. The listing only reads, starting from the book's rows and filling in
 * defaults for those without a schedule.
 */
#include "bank/ReviewSchedule.h"

#include <sqlite3.h>

#include <algorithm>

#include "bank/UserTables.h"
#include "bank/WrongBook.h"
#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {
const char kVersionName[] = "review schedule schema";
const char kWhat[] = "review schedule";

// Both writers skip an item that fails this and still return true, so it does not count as a
// storage failure for the caller.
bool validItem(int paperId, char section, int number) {
    return paperId > 0 && (section == 'A' || section == 'B' || section == 'C') && number > 0;
}

// Inserts the row or, as the primary key allows one per item, overwrites its step and day. The
// section is passed apart from the numbers, with its placeholder position 2, so the numbers belong
// to ?1, ?3, ?4 and ?5 in that order.
bool put(sqlite3* db, int paperId, char section, int number, int step, int64_t due) {
    return usertables::run(db,
                           "insert into review_schedule(paper, section, number, step, due_day)"
                           " values(?1, ?2, ?3, ?4, ?5) on conflict(paper, section, number)"
                           " do update set step = ?4, due_day = ?5",
                           {paperId, number, step, due}, 2, section, kWhat);
}

// The step an entry waits now; -1 without an entry.
int stepOf(sqlite3* db, int paperId, char section, int number) {
    // Stays -1 when the statement cannot be prepared too; rightIn raises it to 0 either way.
    int step = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(
            db, "select step from review_schedule where paper = ?1 and section = ?2 and number = ?3", -1,
            &stmt, nullptr) != SQLITE_OK)
        return step;
    const char text[2] = {section, '\0'};
    sqlite3_bind_int(stmt, 1, paperId);
    sqlite3_bind_text(stmt, 2, text, 1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 3, number);
    if (sqlite3_step(stmt) == SQLITE_ROW) step = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return step;
}
}  // namespace

int ReviewSchedule::schemaVersion() {
    return 1;
}

bool ReviewSchedule::migrateIn(sqlite3* db, int64_t today) {
    // The book's tables must exist first, because the step below copies its rows out of
    // wrong_items.
    if (!WrongBook::migrateIn(db)) return false;
    return usertables::migrate(
        db, kVersionName, {[today](sqlite3* d) {
            return usertables::exec(
                       d,
                       "create table review_schedule(paper integer not null, section text not null,"
                       " number integer not null, step integer not null, due_day integer not null,"
                       " primary key(paper, section, number))",
                       kWhat) &&
                   usertables::run(d,
                                   "insert into review_schedule(paper, section, number, step, due_day)"
                                   " select paper, section, number, 0, ?1 from wrong_items",
                                   {today}, 0, 'A', kWhat);
        }},
        kWhat);
}

bool ReviewSchedule::wrongIn(sqlite3* db, int paperId, char section, int number, int64_t today) {
    if (!validItem(paperId, section, number)) return true;
    // A mistake on day 100 is stored as step 0, due on day 101, whatever step the item had
    // reached.
    return migrateIn(db, today) && put(db, paperId, section, number, 0, today + kIntervals[0]);
}

bool ReviewSchedule::rightIn(sqlite3* db, int paperId, char section, int number, int64_t today,
                             bool& leaves) {
    // Cleared before any return, so the caller gets a defined value even when the item is skipped
    // or the migration fails.
    leaves = false;
    if (!validItem(paperId, section, number)) return true;
    if (!migrateIn(db, today)) return false;
    // An item without an entry counts as waiting at step 0, so its right answer takes it to step
    // 1, due in two days.
    int step = std::max(0, stepOf(db, paperId, section, number));
    // At step 5, the 30-day wait, step + 1 is 6 and the entry is deleted. This test also keeps the
    // index into kIntervals below within its six values.
    if (step + 1 >= kSteps) {
        leaves = true;
        return usertables::run(
            db, "delete from review_schedule where paper = ?1 and section = ?2 and number = ?3",
            {paperId, number}, 2, section, kWhat);
    }
    // For example, right at step 2 on day 100 gives step 3, due on day 107.
    return put(db, paperId, section, number, step + 1, today + kIntervals[step + 1]);
}

std::vector<ReviewEntry> ReviewSchedule::entries(int64_t today) {
    std::vector<ReviewEntry> out;
    stage::SettingsStore::getInstance()->read([&](sqlite3* db) {
        // Nothing is migrated during this read. Without the schedule table the second query is
        // used, which gives each book item step 0 and today; without the book the list stays
        // empty.
        const bool scheduled = storedTablesVersion(db, kVersionName) >= 1;
        if (storedTablesVersion(db, "wrong book schema") < 1) return;
        // Every item of the book, with its entry where it has one.
        const char* sql = scheduled
                              ? "select w.paper, w.section, w.number, coalesce(r.step, 0),"
                                " coalesce(r.due_day, ?1) from wrong_items w left join review_schedule r"
                                " on r.paper = w.paper and r.section = w.section and r.number = w.number"
                              : "select paper, section, number, 0, ?1 from wrong_items";
        usertables::eachRow(
            db, sql, {today},
            [&](sqlite3_stmt* stmt) {
                ReviewEntry e;
                usertables::readItem(stmt, 0, e.paperId, e.section, e.number);
                e.step = sqlite3_column_int(stmt, 3);
                e.dueDay = sqlite3_column_int64(stmt, 4);
                out.push_back(e);
            },
            kWhat);
    });
    // The stable sort keeps items due on the same day in the order the query returned them.
    std::stable_sort(out.begin(), out.end(),
                     [](const ReviewEntry& a, const ReviewEntry& b) { return a.dueDay < b.dueDay; });
    return out;
}

std::string ReviewSchedule::dueLabel(int64_t dueDay, int64_t today) {
    const int64_t days = dueDay - today;
    if (days <= 0) return "今天";
    if (days == 1) return "明天";
    return std::to_string(days) + "天后";
}
