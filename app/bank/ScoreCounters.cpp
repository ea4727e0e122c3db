#include "bank/ScoreCounters.h"

#include <algorithm>

#include "platform/SettingsStore.h"

const SectionKind& ScoreCounters::kindOf(Section section) {
    return *sectionKinds::classic()[static_cast<size_t>(section)];
}

const char* ScoreCounters::doKey(Section section) {
    return kindOf(section).doKey;
}

const char* ScoreCounters::rightKey(Section section) {
    return kindOf(section).rightKey;
}

int ScoreCounters::Counts::right(int index) const {
    const int values[] = {rightA, rightB, rightC};
    return index >= 0 && index < 3 ? values[index] : 0;
}

int ScoreCounters::Counts::done(int index) const {
    const int values[] = {doA, doB, doC};
    return index >= 0 && index < 3 ? values[index] : 0;
}

bool ScoreCounters::addAnswers(Section section, const std::vector<bool>& rights) {
    return addAnswers(kindOf(section), rights);
}

bool ScoreCounters::addAnswers(const SectionKind& kind, const std::vector<bool>& rights) {
    if (rights.empty() || !kind.doKey || !kind.rightKey) return true;
    const int answered = static_cast<int>(rights.size());
    const int right = static_cast<int>(std::count(rights.begin(), rights.end(), true));
    // The increments are read and written under the store's write lock, so another instance
    // answering at the same moment loses nothing; they saturate rather than overflow.
    return stage::SettingsStore::getInstance()->batch([&](stage::SettingsStore::Batch& b) {
        b.addInteger(kind.doKey, answered);
        if (right > 0) b.addInteger(kind.rightKey, right);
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
        for (const SectionKind* kind : sectionKinds::classic()) b.setInteger(kind->rightKey, 0);
        for (const SectionKind* kind : sectionKinds::classic()) b.setInteger(kind->doKey, 0);
    });
}
