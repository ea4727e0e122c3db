#include "bank/MarkingEvent.h"

#include <algorithm>
#include <ctime>

#include "bank/AnswerLog.h"
#include "bank/ReviewSchedule.h"
#include "bank/ReviewWalk.h"
#include "bank/WrongBook.h"
#include "base/Calendar.h"
#include "platform/SettingsStore.h"

int MarkingEvent::right() const {
    return static_cast<int>(std::count(rights_.begin(), rights_.end(), true));
}

bool MarkingEvent::commit() const {
    if (rights_.empty()) return true;
    const bool allRight = right() == marked();
    const bool inBook = item_.paper != 0 && (!allRight || fromBook_);
    if (!counted_ && item_.paper == 0) return true;
    // The day and time are the event's, not those of a later retry.
    AnswerLog::Row row{item_.paper,
                       item_.section,
                       item_.number,
                       counted_ ? AnswerLog::Kind::Test : AnswerLog::Kind::Practice,
                       marked(),
                       right(),
                       stage::calendar::today(),
                       static_cast<int64_t>(time(nullptr)),
                       {}};
    for (bool r : rights_) row.rights += r ? '1' : '0';
    if (fromBook_) ReviewWalk::noteMarked(item_.paper, item_.section, item_.number, allRight);
    // Copied into the body: the store may keep it past this event's life, for a later retry.
    return stage::SettingsStore::getInstance()->record([kind = kind_, item = item_, counted = counted_,
                                                        allRight, inBook, row,
                                                        rights = rights_](stage::SettingsStore::Batch& b) {
        if (counted) ScoreCounters::addAnswersIn(b, *kind, rights);
        sqlite3* db = b.connection();
        bool ok = AnswerLog::addIn(db, row);
        // Wrong: into the book, due tomorrow; right from the book: its next wait, or out of the book
        // once right after the longest.
        if (ok && inBook && !allRight) {
            ok = WrongBook::addWrongIn(db, item.paper, item.section, item.number) &&
                 ReviewSchedule::wrongIn(db, item.paper, item.section, item.number, row.day);
        } else if (ok && inBook) {
            bool leaves = false;
            ok = ReviewSchedule::rightIn(db, item.paper, item.section, item.number, row.day, leaves) &&
                 (!leaves || WrongBook::removeIn(db, item.paper, item.section, item.number));
        }
        if (!ok) b.fail();
    });
}
