// Typed dictation's matcher: case and punctuation do not count, contractions count as written, and
// the alignment names each word right, wrong, missing or extra.
#include "pages/WordMatch.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* sentence;
    const char* typed;
    const char* code;
    const char* score;
};

TEST(WordMatch, MarksEachWordOfTheSentence) {
    const Case cases[] = {
        {"Are you going to the career talk this afternoon?", "are you going to a career talk afternoon",
         "====x==-=", "7/9"},
        {"I'd love to, but I haven't finished.", "I'D LOVE TO BUT I HAVEN'T FINISHED", "=======", "7/7"},
        {"I don't know.", "I do not know", "=x+=", "2/3"},
        {"It’s over.", "it's over", "==", "2/2"},
        {"A well-known fact", "a well known fact", "====", "4/4"},
        {"See you at five.", "", "----", "0/4"},
        {"See you at five.", "see you at at five", "===+=", "4/4"},
        {"", "anything", "+", "0/0"},
        {"Yes.", "...", "-", "0/1"},
        {"'Hello,' she said.", "hello she said", "===", "3/3"},
    };
    for (const Case& c : cases) {
        WordMatch match = matchDictation(c.sentence, c.typed);
        EXPECT_EQ(match.code(), c.code) << c.sentence << " / " << c.typed;
        EXPECT_EQ(match.scoreText(), c.score) << c.sentence << " / " << c.typed;
    }
}

TEST(WordMatch, AWrongWordShowsWhatWasTypedAndWhatWasSaid) {
    WordMatch match = matchDictation("The lab report is due at five.", "the lab report was due five");
    // Nothing extra was typed, so mark indices equal word positions in the sentence: 3 is "is", 5
    // the missing "at", 6 "five.".
    ASSERT_EQ(match.code(), "===x=-=");
    EXPECT_EQ(match.marks[3].typed, "was");
    EXPECT_EQ(match.marks[3].expected, "is");
    EXPECT_EQ(match.marks[5].expected, "at");
    // The expected word keeps its full stop for display, although the comparison ignored it.
    EXPECT_EQ(match.marks[6].expected, "five.");
}

TEST(WordMatch, WordsAreComparedWithoutCaseOrPunctuation) {
    // The curly apostrophe becomes a straight one and stays in the word, while a dash standing
    // alone yields no word.
    EXPECT_EQ(dictationWords("“Don’t,” he said — twice!"),
              (std::vector<std::string>{"don't", "he", "said", "twice"}));
    // Stops and commas inside a word are dropped without splitting it, so "U.S." gives "us", not
    // two words.
    EXPECT_EQ(dictationWords("  U.S. 1,000 dollars  "), (std::vector<std::string>{"us", "1000", "dollars"}));
}

}  // namespace
