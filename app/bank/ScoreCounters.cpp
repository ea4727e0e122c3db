#include "bank/ScoreCounters.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/Log.h"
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

void ScoreCounters::addAnswersIn(stage::SettingsStore::Batch& b, Section section,
                                 const std::vector<bool>& rights) {
    if (rights.empty()) return;
    const int answered = static_cast<int>(rights.size());
    const int right = static_cast<int>(std::count(rights.begin(), rights.end(), true));
    // The increments are read and written under the store's write lock, so another instance
    // answering at the same moment loses nothing; they saturate rather than overflow.
    b.addInteger(doKey(section), answered);
    if (right > 0) b.addInteger(rightKey(section), right);
}

bool ScoreCounters::addAnswers(Section section, const std::vector<bool>& rights) {
    if (rights.empty()) return true;
    return stage::SettingsStore::getInstance()->record(
        [section, rights](stage::SettingsStore::Batch& b) { addAnswersIn(b, section, rights); });
}

void ScoreCounters::checkImports() {
    stage::SettingsStore::getInstance()->setImportCheck(checkImported);
}

void ScoreCounters::checkImported(stage::SettingsStore::Values& values, const std::string& file) {
    auto find = [&](const char* key) {
        return std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == key; });
    };
    for (Section s : kSections) {
        auto done = find(doKey(s)), right = find(rightKey(s));
        if (done == values.end() && right == values.end()) continue;
        auto number = [](const auto& it, long& out) {
            char* end = nullptr;
            errno = 0;
            out = strtol(it->second.c_str(), &end, 10);
            return errno == 0 && end && *end == '\0';
        };
        long d = 0, r = 0;
        bool ok = (done == values.end() || number(done, d)) && (right == values.end() || number(right, r)) &&
                  d >= 0 && r >= 0 && r <= d;
        if (ok) continue;
        stage::logWarning(
            "settings: %s holds %s=%s and %s=%s, which cannot both be true; neither is imported",
            file.c_str(), rightKey(s), right == values.end() ? "(none)" : right->second.c_str(), doKey(s),
            done == values.end() ? "(none)" : done->second.c_str());
        values.erase(
            std::remove_if(values.begin(), values.end(),
                           [&](const auto& v) { return v.first == doKey(s) || v.first == rightKey(s); }),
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
        for (Section s : kSections) b.setInteger(rightKey(s), 0);
        for (Section s : kSections) b.setInteger(doKey(s), 0);
    });
}
