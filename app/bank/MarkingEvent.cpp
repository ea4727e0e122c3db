#include "bank/MarkingEvent.h"

#include <algorithm>

#include "bank/WrongBook.h"
#include "platform/SettingsStore.h"

int MarkingEvent::right() const {
    return static_cast<int>(std::count(rights_.begin(), rights_.end(), true));
}

bool MarkingEvent::commit() const {
    if (rights_.empty()) return true;
    const bool allRight = right() == marked();
    const bool book = item_.paper != 0 && (!allRight || fromBook_);
    if (!counted_ && !book) return true;
    // Copied into the body: the store may keep it past this event's life, for a later retry.
    return stage::SettingsStore::getInstance()->record([kind = kind_, item = item_, counted = counted_,
                                                        allRight, book,
                                                        rights = rights_](stage::SettingsStore::Batch& b) {
        if (counted) ScoreCounters::addAnswersIn(b, *kind, rights);
        if (!book) return;
        bool ok = allRight ? WrongBook::removeIn(b.connection(), item.paper, item.section, item.number)
                           : WrongBook::addWrongIn(b.connection(), item.paper, item.section, item.number);
        if (!ok) b.fail();
    });
}
