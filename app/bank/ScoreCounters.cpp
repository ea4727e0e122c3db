/*
 * Turns a list of right and wrong answers into increments of two stored counters per section kind.
 * The adding overloads all end in the one that takes a batch and a kind; addAnswers wraps it in a
 * store record of its own, while addAnswersIn joins the caller's batch. Reading and clearing each
 * cover all the classic kinds in one store operation. A separate check filters counter pairs out
 * of a settings file's values before they are imported.
 */
#include "bank/ScoreCounters.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/Log.h"
#include "platform/SettingsStore.h"

// The enum value is the index into classic(), so the two orders must stay the same.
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
    // An index outside 0 to 2 gives 0 instead of reading past the array.
    return index >= 0 && index < 3 ? values[index] : 0;
}

int ScoreCounters::Counts::done(int index) const {
    const int values[] = {doA, doB, doC};
    return index >= 0 && index < 3 ? values[index] : 0;
}

void ScoreCounters::addAnswersIn(stage::SettingsStore::Batch& b, Section section,
                                 const std::vector<bool>& rights) {
    addAnswersIn(b, kindOf(section), rights);
}

void ScoreCounters::addAnswersIn(stage::SettingsStore::Batch& b, const SectionKind& kind,
                                 const std::vector<bool>& rights) {
    if (rights.empty() || !kind.doKey || !kind.rightKey) return;
    // For the answers right, wrong, right this adds 3 to the done counter and 2 to the right
    // counter.
    const int answered = static_cast<int>(rights.size());
    const int right = static_cast<int>(std::count(rights.begin(), rights.end(), true));
    // The increments are read and written under the store's write lock, so another instance
    // answering at the same moment loses nothing; they saturate rather than overflow.
    b.addInteger(kind.doKey, answered);
    // With no right answer the key is left untouched; if it is absent it stays so, and read()
    // takes it as 0.
    if (right > 0) b.addInteger(kind.rightKey, right);
}

bool ScoreCounters::addAnswers(Section section, const std::vector<bool>& rights) {
    return addAnswers(kindOf(section), rights);
}

bool ScoreCounters::addAnswers(const SectionKind& kind, const std::vector<bool>& rights) {
    // Tested here as well, so that an event with nothing to count does not reach the store at all.
    if (rights.empty() || !kind.doKey || !kind.rightKey) return true;
    // The kinds live as long as the program: the store may keep the body for a later retry.
    return stage::SettingsStore::getInstance()->record(
        [kind = &kind, rights](stage::SettingsStore::Batch& b) { addAnswersIn(b, *kind, rights); });
}

void ScoreCounters::checkImports() {
    // Only registers the check; the store passes it the values, which checkImported edits in
    // place.
    stage::SettingsStore::getInstance()->setImportCheck(checkImported);
}

void ScoreCounters::checkImported(stage::SettingsStore::Values& values, const std::string& file) {
    auto find = [&](const char* key) {
        return std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == key; });
    };
    for (const SectionKind* kind : sectionKinds::classic()) {
        const char* doKey = kind->doKey;
        const char* rightKey = kind->rightKey;
        auto done = find(doKey), right = find(rightKey);
        if (done == values.end() && right == values.end()) continue;
        auto number = [](const auto& it, long& out) {
            char* end = nullptr;
            errno = 0;
            out = strtol(it->second.c_str(), &end, 10);
            // The whole text must be a number that fits a long: "12x" stops at the x and is
            // refused, and errno reports an out-of-range value.
            return errno == 0 && end && *end == '\0';
        };
        long d = 0, r = 0;
        // A missing counter counts as 0. Done 5 without a right counter passes, whereas right 5
        // without a done counter fails, as 5 exceeds 0.
        bool ok = (done == values.end() || number(done, d)) && (right == values.end() || number(right, r)) &&
                  d >= 0 && r >= 0 && r <= d;
        if (ok) continue;
        stage::logWarning(
            "settings: %s holds %s=%s and %s=%s, which cannot both be true; neither is imported",
            file.c_str(), rightKey, right == values.end() ? "(none)" : right->second.c_str(), doKey,
            done == values.end() ? "(none)" : done->second.c_str());
        // Erasing comes after the log call, which still reads through the iterators that this
        // invalidates; each round of the loop looks its keys up afresh.
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [&](const auto& v) { return v.first == doKey || v.first == rightKey; }),
                     values.end());
    }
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
        // The right counters go first, so clearing a valid pair never leaves right above done
        // between the two writes.
        for (const SectionKind* kind : sectionKinds::classic()) b.setInteger(kind->rightKey, 0);
        for (const SectionKind* kind : sectionKinds::classic()) b.setInteger(kind->doKey, 0);
    });
}
