// Which words of a known sentence came through in a recording. An offline recogniser (pocketsphinx)
// listens with a language model made for the one sentence: its words in their order are likely, every
// other word the dictionary knows is possible, so a missing or different word is heard as what it
// was instead of being forced onto the sentence. The words recognised are then lined up with the
// sentence's, in order.
#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stage::speech {

struct MarkedWord {
    std::string text;               // as the sentence shows it, punctuation and all
    std::vector<std::string> keys;  // the dictionary words it is spoken as ("second-hand": two)
    bool scored = false;            // every key is in the dictionary
    bool heard = false;
};

enum class ScoreProblem { None, NoModel, NothingToScore, NoSound };

struct SentenceScore {
    std::vector<MarkedWord> words;
    int heard = 0;
    int scored = 0;
    std::string recognised;  // what the recogniser heard, words separated by spaces
    ScoreProblem problem = ScoreProblem::None;
    std::string error;  // the detail of a problem, for the log
    bool ok() const { return problem == ScoreProblem::None; }
    double share() const { return scored ? double(heard) / scored : 0.0; }
};

// The sentence's words and their dictionary keys (lower case, letters and inner apostrophes);
// numbers and other words without letters get no keys.
std::vector<MarkedWord> splitSentence(const std::string& sentence);
// Marks the words whose keys all line up, in order, with words of `heard`; returns how many did.
int markHeard(std::vector<MarkedWord>& words, const std::vector<std::string>& heard);

class SentenceScorer {
public:
    // `modelDir`: the acoustic model; `dictPath`: the pronunciations of every word that can be scored;
    // `workDir`: where the recogniser's per-sentence model is written.
    SentenceScorer(std::string modelDir, std::string dictPath, std::string workDir);
    ~SentenceScorer();
    SentenceScorer(const SentenceScorer&) = delete;
    SentenceScorer& operator=(const SentenceScorer&) = delete;

    // Loads the model on first use, then recognises; one recording at a time (callers on other
    // threads wait). `samples` are 16-bit mono at 16 kHz.
    SentenceScore score(const std::string& sentence, const std::vector<int16_t>& samples);
    bool known(const std::string& key);

private:
    bool load(std::string& error);
    bool writeModel(const std::vector<MarkedWord>& words, const std::string& path) const;

    struct Decoder;
    std::string modelDir_, dictPath_, workDir_;
    std::mutex mutex_;
    std::unique_ptr<Decoder> decoder_;
    std::string loadError_;
    std::vector<std::string> vocabulary_;  // sorted
};

// A score worked out on a thread of its own, so the frame loop goes on meanwhile.
class ScoreJob {
public:
    ScoreJob(SentenceScorer& scorer, std::string sentence, std::vector<int16_t> samples);
    bool ready() const;
    // Waits for the score if it is not ready yet.
    SentenceScore take();

private:
    std::future<SentenceScore> future_;
};

}  // namespace stage::speech
