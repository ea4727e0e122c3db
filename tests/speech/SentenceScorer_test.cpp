/*
 * Checks sentence scoring from the text up: splitting a sentence into words with keys, lining
 * those words up with a list of heard ones, and scoring recorded WAV files. The recording tests
 * take sentences from a tab-separated list whose index also forms the file names, so list and
 * recordings must stay in step. They share one scorer, built before the first of them and deleted
 * after the last. Speech is judged mainly by shares and averages, while silence, a text of digits
 * and an absent model must each come back as a specific problem.
 */
#include "speech/SentenceScorer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/AudioCapture.h"

using stage::speech::MarkedWord;
using stage::speech::ScoreProblem;
using stage::speech::SentenceScore;
using stage::speech::SentenceScorer;

namespace {

const std::string kRecordings = QUORVEL_RECORDINGS_DIR;

struct Reading {
    int index = 0;
    int left = 0;  // words left out of the partial reading
    std::string sentence, partial;
};

// Each line holds index, left, sentence and partial, separated by tabs. A list that can't be
// opened gives an empty vector, which the check for 30 readings catches; an index or left that
// isn't a number makes std::stoi throw.
std::vector<Reading> readings() {
    std::vector<Reading> out;
    std::ifstream in(kRecordings + "/sentences.tsv");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Reading r;
        std::string index, left;
        std::getline(fields, index, '\t');
        std::getline(fields, left, '\t');
        std::getline(fields, r.sentence, '\t');
        std::getline(fields, r.partial, '\t');
        r.index = std::stoi(index);
        r.left = std::stoi(left);
        out.push_back(r);
    }
    return out;
}

// Reads at the capture rate. EXPECT is used because ASSERT returns without a value and can't stand
// in a function that returns one; after a failed read the caller goes on with whatever samples
// there are.
std::vector<int16_t> recording(const std::string& name) {
    std::vector<int16_t> samples;
    std::string error;
    EXPECT_TRUE(
        stage::readWavMono(kRecordings + "/" + name, stage::AudioCapture::kSampleRate, samples, error))
        << name << ": " << error;
    return samples;
}

// Pads the index to two digits: "whole" and 7 give "whole07.wav".
std::string fileName(const char* kind, int index) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02d.wav", kind, index);
    return buf;
}

// GoogleTest makes a new fixture object for each test, so the shared scorer has to be static.
// Tests must not depend on what an earlier score left in it.
class SentenceScorerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scorer_ = new SentenceScorer(std::string(QUORVEL_ASSETS_DIR) + "/speech/en-us",
                                     std::string(QUORVEL_ASSETS_DIR) + "/speech/bank.dict",
                                     std::filesystem::temp_directory_path().string());
    }
    static void TearDownTestSuite() {
        delete scorer_;
        scorer_ = nullptr;
    }
    static SentenceScorer* scorer_;
};
SentenceScorer* SentenceScorerTest::scorer_ = nullptr;

// One character per word: '-' for a word that isn't scored, whatever its heard flag says,
// otherwise '1' for heard and '0' for missed.
std::string marks(const std::vector<MarkedWord>& words) {
    std::string s;
    for (const MarkedWord& w : words) s += !w.scored ? '-' : w.heard ? '1' : '0';
    return s;
}

}  // namespace

// A curly apostrophe becomes a plain one, and a hyphenated word stays one word with two keys.
// Tokens such as "1.", "--" or one with an accented letter get no keys but keep their place in the
// list, so positions still match the sentence.
TEST(SplitSentence, KeysFollowTheSpokenWords) {
    struct Case {
        const char* sentence;
        std::vector<std::vector<std::string>> keys;
    } cases[] = {
        {"Can I pay here, or not?", {{"can"}, {"i"}, {"pay"}, {"here"}, {"or"}, {"not"}}},
        {"Don't drive; I'm sleepy.", {{"don't"}, {"drive"}, {"i'm"}, {"sleepy"}}},
        {"It\xE2\x80\x99s a second-hand car", {{"it's"}, {"a"}, {"second", "hand"}, {"car"}}},
        {"Question 1. \"Yes!\" caf\xC3\xA9 -- 'quoted'", {{"question"}, {}, {"yes"}, {}, {}, {"quoted"}}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        std::vector<MarkedWord> words = stage::speech::splitSentence(c.sentence);
        ASSERT_EQ(words.size(), c.keys.size()) << c.sentence;
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(words[i].keys, c.keys[i]) << c.sentence << " #" << i;
    }
}

// A word with several keys counts only when all of them are heard: "second" without "hand" leaves
// "second-hand" at '0', giving "101".
TEST(MarkHeard, LinesUpInOrderAndNeedsEveryPartOfAWord) {
    struct Case {
        const char* sentence;
        std::vector<std::string> heard;
        const char* marks;
    } cases[] = {
        {"the cat sat on the mat", {"the", "cat", "sat", "on", "the", "mat"}, "111111"},
        {"the cat sat on the mat", {"the", "mat"}, "100001"},
        // Out of order, only the longest run in order counts.
        {"one two three four", {"four", "one", "two"}, "1100"},
        {"a second-hand car", {"a", "second", "car"}, "101"},
        {"a second-hand car", {}, "000"},
        {"it costs 20 dollars", {"it", "costs", "dollars"}, "11-1"},
    };
    for (const Case& c : cases) {
        std::vector<MarkedWord> words = stage::speech::splitSentence(c.sentence);
        // Sets the flag from the keys alone, as no scorer takes part here. "20" has no keys, so it
        // shows as '-' and its absence from the heard list costs nothing.
        for (MarkedWord& w : words) w.scored = !w.keys.empty();
        int count = stage::speech::markHeard(words, c.heard);
        EXPECT_EQ(marks(words), c.marks) << c.sentence;
        // The returned count has to agree with the marks: "1100" means 2.
        EXPECT_EQ(count, static_cast<int>(std::count(c.marks, c.marks + strlen(c.marks), '1'))) << c.sentence;
    }
}

// Another voice reading the sentence comes through; another sentence of about the same length does not.
TEST_F(SentenceScorerTest, TheSentenceReadComesThroughAnotherDoesNot) {
    std::vector<Reading> all = readings();
    ASSERT_EQ(all.size(), 30u);
    // Sorting by length puts sentences of similar size side by side; the stable sort keeps list
    // order among equal lengths, so the pairs don't vary.
    std::vector<Reading> byLength = all;
    std::stable_sort(byLength.begin(), byLength.end(), [](const Reading& a, const Reading& b) {
        return a.sentence.size() < b.sentence.size();
    });
    double same = 0, other = 0;
    for (size_t i = 0; i < byLength.size(); ++i) {
        const Reading& r = byLength[i];
        // Neighbours swap recordings in pairs: 0 with 1, 2 with 3, up to 28 with 29. This needs an
        // even count, or the last even index would reach past the end; the check for 30 ensures
        // it.
        const Reading& neighbour = byLength[i % 2 == 0 ? i + 1 : i - 1];
        SentenceScore own = scorer_->score(r.sentence, recording(fileName("whole", r.index)));
        ASSERT_TRUE(own.ok()) << own.error;
        SentenceScore wrong = scorer_->score(r.sentence, recording(fileName("whole", neighbour.index)));
        ASSERT_TRUE(wrong.ok()) << wrong.error;
        same += own.share();
        other += wrong.share();
        // Each sentence has its own floor of one half, whereas a wrong recording is bounded only
        // on average.
        EXPECT_GE(own.share(), 0.5) << r.sentence << " / heard: " << own.recognised;
    }
    same /= all.size();
    other /= all.size();
    EXPECT_GE(same, 0.8);
    EXPECT_LE(other, 0.3);
    std::printf("read whole: %.1f %% of words heard on average; another sentence: %.1f %%\n", same * 100,
                other * 100);
}

// Every third word left out: those are the words marked missing, nearly all the rest are heard.
TEST_F(SentenceScorerTest, WordsLeftOutAreMarkedMissing) {
    int leftOut = 0, caught = 0, keptHeard = 0, kept = 0;
    for (const Reading& r : readings()) {
        SentenceScore s = scorer_->score(r.sentence, recording(fileName("part", r.index)));
        ASSERT_TRUE(s.ok()) << s.error;
        for (size_t i = 0; i < s.words.size(); ++i) {
            // The position i counts unscored words too. Filtering them out beforehand would shift
            // the pattern of left-out words, which are at 1, 4, 7 and so on.
            if (!s.words[i].scored) continue;
            if (i % 3 == 1) {
                ++leftOut;
                if (!s.words[i].heard) ++caught;
            } else {
                ++kept;
                if (s.words[i].heard) ++keptHeard;
            }
        }
    }
    // Integer arithmetic rounds the limit down: of 47 left-out words, 37 must be caught.
    EXPECT_GE(caught, leftOut * 8 / 10) << caught << " of " << leftOut << " left-out words marked missing";
    EXPECT_GE(keptHeard, kept * 7 / 10) << keptHeard << " of " << kept << " words read marked heard";
}

TEST_F(SentenceScorerTest, NoReadingGivesAProblemNotAScore) {
    const std::string sentence = readings().at(0).sentence;
    SentenceScore silent = scorer_->score(sentence, recording("silence.wav"));
    EXPECT_EQ(silent.problem, ScoreProblem::NoSound);
    EXPECT_EQ(silent.heard, 0);
    SentenceScore none = scorer_->score(sentence, {});
    EXPECT_EQ(none.problem, ScoreProblem::NoSound);
    // Noise is sound: it is scored, and nothing of the sentence is in it.
    SentenceScore noise = scorer_->score(sentence, recording("noise.wav"));
    EXPECT_TRUE(noise.ok());
    EXPECT_LE(noise.share(), 0.3) << noise.recognised;
    // The recording holds speech, so the problem must come from the text: digits have no keys and
    // leave no word to score.
    SentenceScore numbers = scorer_->score("1 2 3", recording("whole00.wav"));
    EXPECT_EQ(numbers.problem, ScoreProblem::NothingToScore);
}

// The second round makes sure a failed load is reported again by the same scorer. The samples are
// non-zero, unlike silence, so that the model is what is lacking.
TEST(SentenceScorer, AMissingModelIsAProblemEveryTime) {
    SentenceScorer scorer("/nonexistent/model", "/nonexistent/bank.dict", "/tmp");
    for (int i = 0; i < 2; ++i) {
        SentenceScore s = scorer.score("hello there", std::vector<int16_t>(16000, 1000));
        EXPECT_EQ(s.problem, ScoreProblem::NoModel);
        EXPECT_FALSE(s.error.empty());
    }
}

// Covers an empty file, an absent one and a text file. The same vector passes through all three
// refusals and must hold nothing at the end.
TEST(ReadWav, FilesThatAreNotRecordingsAreRefused) {
    std::vector<int16_t> samples;
    std::string error;
    EXPECT_FALSE(stage::readWavMono(kRecordings + "/empty.wav", 16000, samples, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(stage::readWavMono(kRecordings + "/nonexistent.wav", 16000, samples, error));
    EXPECT_FALSE(stage::readWavMono(kRecordings + "/sentences.tsv", 16000, samples, error));
    EXPECT_TRUE(samples.empty());
}

// On its own thread the score is the same as in the caller's, and a second job waits its turn.
TEST_F(SentenceScorerTest, AJobScoresOffTheCallersThread) {
    const Reading r = readings().at(3);
    std::vector<int16_t> samples = recording(fileName("whole", r.index));
    SentenceScore direct = scorer_->score(r.sentence, samples);
    // Both jobs exist before either result is taken, so the second is created while the first may
    // still be using the same scorer.
    stage::speech::ScoreJob first(*scorer_, r.sentence, samples);
    stage::speech::ScoreJob second(*scorer_, r.sentence, samples);
    SentenceScore a = first.take(), b = second.take();
    EXPECT_EQ(marks(a.words), marks(direct.words));
    EXPECT_EQ(marks(b.words), marks(direct.words));
    EXPECT_EQ(a.recognised, direct.recognised);
}
