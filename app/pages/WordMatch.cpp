/*
 * Scores a typed sentence against the one heard. split() cuts both texts into words, each with a
 * normalised key; matchDictation() compares the keys, fills a table of edit costs from the ends of
 * both texts backwards, then walks it forwards, so the marks come out in sentence order. The
 * written forms travel beside the keys, so a mark still shows a word's case and plain punctuation.
 * Nothing is kept between calls.
 */
#include "pages/WordMatch.h"

#include <algorithm>
#include <cctype>

namespace {

// A word as written and as compared.
struct Word {
    std::string written;
    std::string key;
};

// Takes an unsigned char because std::isalnum is undefined for the negative values a plain char
// may hold. Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so
// accented or Chinese text stays in the key.
bool isWordByte(unsigned char c) {
    return std::isalnum(c) || c >= 0x80;
}

// The first two bytes of a UTF-8 character in General Punctuation (U+2000–U+207F) or CJK Symbols and
// Punctuation (U+3000–U+303F).
bool isPunctuationLead(char first, char second) {
    auto a = static_cast<unsigned char>(first), b = static_cast<unsigned char>(second);
    return (a == 0xE2 && (b == 0x80 || b == 0x81)) || (a == 0xE3 && b == 0x80);
}

// Splits at spaces and dashes; the key keeps letters, digits, other scripts and inner apostrophes.
std::vector<Word> split(const std::string& text) {
    std::string spaced;
    for (size_t i = 0; i < text.size(); ++i) {
        // "—" and "–" (UTF-8) and a plain "-" between words all part words.
        if (text.compare(i, 3, "\xE2\x80\x94") == 0 || text.compare(i, 3, "\xE2\x80\x93") == 0) {
            spaced += ' ';
            // Two here and one from the loop's ++i step over the three-byte character.
            i += 2;
        } else if (text.compare(i, 3, "\xE2\x80\x99") == 0 || text.compare(i, 3, "\xE2\x80\x98") == 0) {
            spaced += '\'';
            i += 2;
        } else if (i + 2 < text.size() && isPunctuationLead(text[i], text[i + 1])) {
            i += 2;  // curly quotes, ellipses, CJK full stops and commas: punctuation as any other
        } else {
            char c = text[i];
            spaced += (c == '-' || std::isspace(static_cast<unsigned char>(c))) ? ' ' : c;
        }
    }
    std::vector<Word> words;
    size_t at = 0;
    while (at < spaced.size()) {
        size_t end = spaced.find(' ', at);
        if (end == std::string::npos) end = spaced.size();
        std::string token = spaced.substr(at, end - at);
        at = end + 1;
        // An apostrophe is kept only with something already in the key and a word byte right after
        // it: "Don't," gives don't, "'tis" gives tis and "dogs'" gives dogs.
        std::string key;
        for (size_t i = 0; i < token.size(); ++i) {
            auto c = static_cast<unsigned char>(token[i]);
            if (isWordByte(c)) {
                key += static_cast<char>(std::tolower(c));
            } else if (c == '\'' && !key.empty() && i + 1 < token.size() &&
                       isWordByte(static_cast<unsigned char>(token[i + 1]))) {
                key += '\'';
            }
        }
        // Double spaces give empty tokens and a lone "..." an empty key; neither counts as a word
        // or enters the total.
        if (!key.empty()) words.push_back({token, key});
    }
    return words;
}

}  // namespace

std::string WordMatch::scoreText() const {
    return std::to_string(right) + "/" + std::to_string(total);
}

std::string WordMatch::code() const {
    std::string out;
    for (const WordMark& m : marks) {
        switch (m.kind) {
            case WordMark::Kind::Right:
                out += '=';
                break;
            case WordMark::Kind::Wrong:
                out += 'x';
                break;
            case WordMark::Kind::Missing:
                out += '-';
                break;
            case WordMark::Kind::Extra:
                out += '+';
                break;
        }
    }
    return out;
}

std::vector<std::string> dictationWords(const std::string& text) {
    std::vector<std::string> keys;
    for (Word& w : split(text)) keys.push_back(std::move(w.key));
    return keys;
}

WordMatch matchDictation(const std::string& sentence, const std::string& typed) {
    std::vector<Word> want = split(sentence), got = split(typed);
    const size_t n = want.size(), m = got.size();
    // cost[i][j]: the fewest edits turning got[j..] into want[i..].
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n + 1; i-- > 0;) {
        for (size_t j = m + 1; j-- > 0;) {
            if (i == n || j == m) {
                // One side is used up, so each word left on the other costs one edit.
                cost[i][j] = static_cast<int>((n - i) + (m - j));
                continue;
            }
            // Despite its name this is the cost of pairing the two words: 0 when the keys are
            // equal, 1 when they differ.
            int same = want[i].key == got[j].key ? 0 : 1;
            cost[i][j] = std::min({cost[i + 1][j + 1] + same, cost[i + 1][j] + 1, cost[i][j + 1] + 1});
        }
    }
    WordMatch match;
    match.total = static_cast<int>(n);
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m) {
            int same = want[i].key == got[j].key ? 0 : 1;
            // Tested first so that ties go to a pairing: for "a b" typed as "c" both ways cost 2,
            // and the marks are "x-", not "-x".
            if (cost[i][j] == cost[i + 1][j + 1] + same) {
                WordMark::Kind kind = same ? WordMark::Kind::Wrong : WordMark::Kind::Right;
                match.marks.push_back({kind, want[i].written, got[j].written});
                if (!same) ++match.right;
                ++i, ++j;
                continue;
            }
        }
        if (i < n && (j == m || cost[i][j] == cost[i + 1][j] + 1)) {
            match.marks.push_back({WordMark::Kind::Missing, want[i].written, ""});
            ++i;
        } else {
            match.marks.push_back({WordMark::Kind::Extra, "", got[j].written});
            ++j;
        }
    }
    return match;
}
