#include "bank/ScoreCounters.h"

#include <climits>

#include "platform/SettingsStore.h"

namespace {
const char* const kDoKeys[] = {"DO_A", "DO_B", "DO_C"};
const char* const kRightKeys[] = {"RIGHT_A", "RIGHT_B", "RIGHT_C"};
constexpr ScoreCounters::Section kSections[] = {ScoreCounters::Section::A, ScoreCounters::Section::B,
                                                ScoreCounters::Section::C};

// Read, then write the read value plus one, so each key stands on its own in the store.
void increment(const char* key) {
    stage::SettingsStore& store = *stage::SettingsStore::getInstance();
    int value = store.getIntegerForKey(key, 0);
    // Saturates rather than overflowing the store's signed 32-bit integer.
    store.setIntegerForKey(key, value == INT_MAX ? value : value + 1);
}
}  // namespace

const char* ScoreCounters::doKey(Section section) {
    return kDoKeys[static_cast<int>(section)];
}

const char* ScoreCounters::rightKey(Section section) {
    return kRightKeys[static_cast<int>(section)];
}

void ScoreCounters::addAnswer(Section section, bool right) {
    increment(doKey(section));
    if (right) increment(rightKey(section));
}

ScoreCounters::Counts ScoreCounters::read() {
    stage::SettingsStore& store = *stage::SettingsStore::getInstance();
    Counts c;
    c.rightA = store.getIntegerForKey(rightKey(Section::A), 0);
    c.rightB = store.getIntegerForKey(rightKey(Section::B), 0);
    c.rightC = store.getIntegerForKey(rightKey(Section::C), 0);
    c.doA = store.getIntegerForKey(doKey(Section::A), 0);
    c.doB = store.getIntegerForKey(doKey(Section::B), 0);
    c.doC = store.getIntegerForKey(doKey(Section::C), 0);
    return c;
}

void ScoreCounters::clearAll() {
    stage::SettingsStore& store = *stage::SettingsStore::getInstance();
    for (Section s : kSections) store.setIntegerForKey(rightKey(s), 0);
    for (Section s : kSections) store.setIntegerForKey(doKey(s), 0);
}
