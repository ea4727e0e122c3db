// What one answered item comes to once its page has marked it: the marks of its questions (or
// blanks), counted into the section's score counters on a test page; a row of the answer log; and,
// when one is wrong, the item written into the wrong-answer book, due for review the next day (or,
// all right when opened from the book, moved on to its next wait, or out of the book after the
// longest). Everything the event records is stored in one transaction: all of it survives a crash,
// or none.
#pragma once
#include <vector>

#include "bank/ScoreCounters.h"

class MarkingEvent {
public:
    // Which item of which paper: the section's question (A), conversation (B), or 1 (C).
    struct Item {
        int paper = 0;
        char section = 'A';
        int number = 0;
    };

    MarkingEvent(const SectionKind& kind, const Item& item, bool counted, bool fromBook)
        : kind_(&kind), item_(item), counted_(counted), fromBook_(fromBook) {}
    MarkingEvent(ScoreCounters::Section section, const Item& item, bool counted, bool fromBook)
        : MarkingEvent(ScoreCounters::kindOf(section), item, counted, fromBook) {}

    // One question's (or blank's) mark, in the page's order.
    void mark(bool right) { rights_.push_back(right); }
    // Stores the event (nothing when nothing was marked). False when it could not be stored now;
    // the store then keeps it and stores it before its next write.
    bool commit() const;

    int marked() const { return static_cast<int>(rights_.size()); }
    int right() const;

private:
    const SectionKind* kind_;  // a kind lives as long as the program
    Item item_;
    bool counted_;
    bool fromBook_;
    std::vector<bool> rights_;
};
