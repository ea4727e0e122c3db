// 跟读's record: the latest score of each sentence read back, and the days on which the student
// read any, kept in the student's own database in tables of their own (clearing the score records
// leaves them be). Nothing of the recording itself is kept here.
#pragma once
#include <map>
#include <string>

struct ShadowScore {
    int heard = 0;
    int scored = 0;
    std::string marks;  // one character a word of the sentence: '1' heard, '0' missed, '-' not scored
    long long at = 0;   // when (seconds since the epoch)
};

class ShadowBook {
public:
    // Keeps this score as the sentence's latest (one transaction, with today's day); false (logged)
    // for a score that cannot be one or a failed write.
    static bool save(const std::string& audio, int seq, const ShadowScore& score);
    // The latest score of each sentence of one listening file, by its place in the file.
    static std::map<int, ShadowScore> scoresOf(const std::string& audio);
    // On how many days (the device's local days) the student read back at least one sentence.
    static int practiceDays();

    static int schemaVersion();
};
