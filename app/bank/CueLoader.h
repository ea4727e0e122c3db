// Where each spoken sentence lies in a listening file: the rows of table `cues` for one audio name,
// in playing order. The study tools play and highlight by these.
#pragma once
#include <string>
#include <vector>

struct Cue {
    int seq = 0;          // from 0, in playing order
    int startMs = 0;      // where the sentence starts in the file
    int endMs = 0;        // where it ends
    std::string speaker;  // "M", "W" or "N" (the narrator)
    std::string text;     // the sentence as the transcript shows it, without its speaker tag
};

class CueLoader {
public:
    // The cues of `audio` (the name as in table `mp3`, without extension), one query; empty when
    // the database has none for it, or has no table `cues` (the gateway logs that failure).
    static std::vector<Cue> getCuesByAudio(const std::string& audio);
};
