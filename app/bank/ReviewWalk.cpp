/*
 * Holds one review walk in a single file-wide state: the items, the position and a right flag per
 * item. start fills it, next moves the position, and noteMarked sets the flag of the open item.
 * When next runs past the end it replaces the state with just the summary, which waits for
 * takeSummary.
 */
#include "bank/ReviewWalk.h"

namespace {

struct Walk {
    bool on = false;
    std::vector<ReviewEntry> items;
    std::vector<bool> right;  // by item: its latest marking in this walk was all right
    // Starts before the first item, since next advances before it reads.
    long at = -1;             // the item open now
    ReviewWalk::Summary summary;
} gWalk;

}  // namespace

void ReviewWalk::start(std::vector<ReviewEntry> due) {
    gWalk = Walk();
    if (due.empty()) return;
    gWalk.on = true;
    // The size is needed here, before the list is moved away below.
    gWalk.right.assign(due.size(), false);
    gWalk.items = std::move(due);
}

bool ReviewWalk::next(ReviewEntry& item) {
    if (!gWalk.on) return false;
    if (++gWalk.at < static_cast<long>(gWalk.items.size())) {
        item = gWalk.items[static_cast<size_t>(gWalk.at)];
        return true;
    }
    int right = 0;
    for (bool r : gWalk.right) right += r;
    Summary summary{true, right, static_cast<int>(gWalk.items.size())};
    gWalk = Walk();
    // Put back after the reset; as the walk is now off, further calls to next return early and
    // leave it alone.
    gWalk.summary = summary;
    return false;
}

bool ReviewWalk::isOn() {
    return gWalk.on;
}

void ReviewWalk::noteMarked(int paperId, char section, int number, bool allRight) {
    if (!gWalk.on || gWalk.at < 0 || gWalk.at >= static_cast<long>(gWalk.items.size())) return;
    const ReviewEntry& e = gWalk.items[static_cast<size_t>(gWalk.at)];
    // Markings of an item other than the open one are ignored.
    if (e.paperId == paperId && e.section == section && e.number == number)
        gWalk.right[static_cast<size_t>(gWalk.at)] = allRight;
}

ReviewWalk::Summary ReviewWalk::takeSummary() {
    Summary s = gWalk.summary;
    gWalk.summary = Summary();
    return s;
}

void ReviewWalk::reset() {
    gWalk = Walk();
}
