#include "bank/ScoreCounters.h"

#include <algorithm>

#include "platform/SettingsStore.h"

namespace {
const char* const kDoKeys[] = {"DO_A", "DO_B", "DO_C"};
const char* const kRightKeys[] = {"RIGHT_A", "RIGHT_B", "RIGHT_C"};
constexpr ScoreCounters::Section kSections[] = {ScoreCounters::Section::A, ScoreCounters::Section::B,
                                                ScoreCounters::Section::C};
}  // namespace

const char* ScoreCounters::doKey(Section section) {
    return kDoKeys[static_cast<int>(section)];
}

const char* ScoreCounters::rightKey(Section section) {
    return kRightKeys[static_cast<int>(section)];
}

bool ScoreCounters::addAnswers(Section section, const std::vector<bool>& rights) {
    if (rights.empty()) return true;
    const int answered = static_cast<int>(rights.size());
    const int right = static_cast<int>(std::count(rights.begin(), rights.end(), true));
    // The increments are read and written under the store's write lock, so another instance
    // answering at the same moment loses nothing; they saturate rather than overflow.
    return stage::SettingsStore::getInstance()->batch([&](stage::SettingsStore::Batch& b) {
        b.addInteger(doKey(section), answered);
        if (right > 0) b.addInteger(rightKey(section), right);
    });
}

ScoreCounters::Counts ScoreCounters::read() {
    Counts c;
    stage::SettingsStore::getInstance()->snapshot([&](stage::SettingsStore::Batch& b) {
        c.rightA = b.getInteger(rightKey(Section::A), 0);
        c.rightB = b.getInteger(rightKey(Section::B), 0);
        c.rightC = b.getInteger(rightKey(Section::C), 0);
        c.doA = b.getInteger(doKey(Section::A), 0);
        c.doB = b.getInteger(doKey(Section::B), 0);
        c.doC = b.getInteger(doKey(Section::C), 0);
    });
    return c;
}

bool ScoreCounters::clearAll() {
    return stage::SettingsStore::getInstance()->batch([](stage::SettingsStore::Batch& b) {
        for (Section s : kSections) b.setInteger(rightKey(s), 0);
        for (Section s : kSections) b.setInteger(doKey(s), 0);
    });
}
