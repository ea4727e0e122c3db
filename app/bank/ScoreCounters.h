// The persisted per-section counts of questions answered in tests and answered correctly: how the
// counter keys of the section kinds are read, increased and cleared.
#pragma once
#include <string>
#include <vector>

#include "bank/SectionKind.h"
#include "platform/SettingsStore.h"

class ScoreCounters {
public:
    // The classic kinds in their order (sectionKinds::classic()).
    enum class Section { A, B, C };

    struct Counts {
        int rightA = 0, rightB = 0, rightC = 0;
        int doA = 0, doB = 0, doC = 0;
        bool operator==(const Counts&) const = default;
        // The counts of the classic kind at `index` (0 … 2).
        int right(int index) const;
        int done(int index) const;
    };

    // One marking event, stored whole or not at all: per answered question (Section C: per blank)
    // DO += 1, and RIGHT += 1 for each right one. Returns whether it was stored.
    static bool addAnswers(Section section, const std::vector<bool>& rights);
    static bool addAnswer(Section section, bool right) { return addAnswers(section, {right}); }
    // The same for any kind; a kind without counters stores nothing and reports success.
    static bool addAnswers(const SectionKind& kind, const std::vector<bool>& rights);
    // The same increments inside the caller's transaction (a marking event that stores more).
    static void addAnswersIn(stage::SettingsStore::Batch& batch, Section section,
                             const std::vector<bool>& rights);
    static void addAnswersIn(stage::SettingsStore::Batch& batch, const SectionKind& kind,
                             const std::vector<bool>& rights);
    // All six from one state of the store, absent keys as 0.
    static Counts read();
    // Writes 0 to all six in one transaction: all of them are cleared, or none.
    static bool clearAll();

    // Has the store check a legacy settings file's counters before it imports them: each section's
    // pair must be non-negative with RIGHT <= DO; a pair that is not is named in the log and dropped.
    static void checkImports();
    static void checkImported(stage::SettingsStore::Values& values, const std::string& file);

    static const char* doKey(Section section);
    static const char* rightKey(Section section);
    static const SectionKind& kindOf(Section section);
};
