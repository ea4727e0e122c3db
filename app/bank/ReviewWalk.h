// Today's review: the book's entries due today, opened one after another, each alone, and how many
// of them were answered right. Only the order and the tally live here; the screens go through
// navigation.
#pragma once
#include <vector>

#include "bank/ReviewSchedule.h"

class ReviewWalk {
public:
    // Starts a walk over `due` (no walk without any).
    static void start(std::vector<ReviewEntry> due);
    // The next item, moving on to it; false at the end, where the walk ends and leaves its summary.
    static bool next(ReviewEntry& item);
    static bool isOn();
    // A marking event of the item being reviewed.
    static void noteMarked(int paperId, char section, int number, bool allRight);

    struct Summary {
        bool shown = false;  // a walk ended and its summary is waiting to be shown
        int right = 0;
        int total = 0;
    };
    // The ended walk's tally, once: taking it clears it.
    static Summary takeSummary();
    // Ends any walk and forgets its tally.
    static void reset();
};
