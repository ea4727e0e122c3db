// The persisted per-section counts of questions answered in tests and answered correctly: the one
// place that knows the six settings keys and how they are read, increased and cleared.
#pragma once

class ScoreCounters {
public:
    enum class Section { A, B, C };

    struct Counts {
        int rightA = 0, rightB = 0, rightC = 0;
        int doA = 0, doB = 0, doC = 0;
    };

    // One answered question (Section C: one blank): DO += 1, then RIGHT += 1 when `right`.
    static void addAnswer(Section section, bool right);
    // All six, absent keys as 0, read RIGHT_A, RIGHT_B, RIGHT_C, DO_A, DO_B, DO_C.
    static Counts read();
    // Writes 0 to all six, in the order they are read.
    static void clearAll();

    static const char* doKey(Section section);
    static const char* rightKey(Section section);
};
