// Typed dictation's marking: what the student typed, lined up word by word with the sentence heard.
// Case and punctuation do not count; a contraction is one word, as written ("don't" is not "do not").
// Section C's answers are marked elsewhere, exactly; this is for drilling only.
#pragma once
#include <string>
#include <vector>

struct WordMark {
    enum class Kind { Right, Wrong, Missing, Extra };
    Kind kind = Kind::Right;
    std::string expected;  // the sentence's word as written (empty for an extra typed word)
    std::string typed;     // the student's word as typed (empty for a missing one)
};

struct WordMatch {
    std::vector<WordMark> marks;  // in the sentence's order, extra typed words where they stood
    int right = 0;
    int total = 0;  // the sentence's words

    // "7/9".
    std::string scoreText() const;
    // One letter a mark, for logs and dumps: '=' right, 'x' wrong, '-' missing, '+' extra.
    std::string code() const;
};

// The words of `text` as the matcher compares them: split at spaces (and dashes between words),
// lower-cased, punctuation dropped, apostrophes inside a word kept (’ read as ').
std::vector<std::string> dictationWords(const std::string& text);

// Lines `typed` up with `sentence` by the fewest edits (a word changed, left out or added), a
// changed word preferred to a word left out plus one added.
WordMatch matchDictation(const std::string& sentence, const std::string& typed);
