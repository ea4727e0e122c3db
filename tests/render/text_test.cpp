// Text layout through the public TextEngine: font lookup, line breaking, measuring, UTF-8 handling.
#include "render/Text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Log.h"
#include "render/Texture.h"

using namespace stage;

namespace {

// Checks the text engine mostly against itself: an expected width comes from laying out a smaller
// piece with the same engine, so few font metrics are written into the tests. The small helpers
// build a TextStyle and pass it to layout() of the shared TextEngine instance; the rendering tests
// hand the resulting TextLayout back to render() with the same style. State inside that instance
// can outlive a test. A LogCapture is created before the calls whose log lines it counts, and a
// test releases the textures it gets.
TextStyle style(const std::string& font, float size, float wrap = 0, TextAlign align = TextAlign::Left) {
    TextStyle s;
    s.font = font;
    s.size = size;
    s.wrapWidth = wrap;
    s.align = align;
    return s;
}

// With the default wrap of 0 lines break at newlines alone, and at the default 30 points an
// ideograph of the CJK face is 30 wide, which gives the tests round numbers.
TextLayout layoutOf(const std::string& text, float wrap = 0, float size = 30,
                    const std::string& font = "TimesNewRomanPSMT") {
    return TextEngine::getInstance()->layout(text, style(font, size, wrap));
}

// Measures without a wrap, so trailing spaces count and a text with newlines gives its widest
// line.
float widthOf(const std::string& text, float size = 30) {
    return layoutOf(text, 0, size).size.width;
}

// The separator goes before each line but the first, so empty lines survive: {"a", "", "b"} with
// "\n" gives "a\n\nb".
std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? separator : "") + lines[i];
    return out;
}

// The length test comes first because s.size() - tail.size() is unsigned and would wrap round for
// a tail longer than s.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(TextFonts, SystemNamesResolveToMetricCompatibleFaces) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"TimesNewRomanPSMT", "/LiberationSerif-Regular.ttf"},
        {"TimesNewRomanPS-BoldMT", "/LiberationSerif-Bold.ttf"},
        {"TimesNewRomanPS-ItalicMT", "/LiberationSerif-Italic.ttf"},
        {"TimesNewRomanPS-BoldItalicMT", "/LiberationSerif-BoldItalic.ttf"},
        {"Arial", "/LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        // The directory depends on the machine, so the end of the path is compared; the leading
        // slash in the expected value makes the whole file name count.
        EXPECT_PRED2(endsWith, TextEngine::getInstance()->fontFileFor(c.name), c.file) << c.name;
    }
}

TEST(TextFonts, UnknownNameFallsBackToDefaultSansWithALogLine) {
    LogCapture capture;
    std::string file = TextEngine::getInstance()->fontFileFor("NoSuchFontPSMT");
    EXPECT_FALSE(file.empty());
    EXPECT_EQ(file.find("LiberationSerif"), std::string::npos);
    // Fatal on a mismatch, because the next check indexes the first line. The count is taken
    // before the measuring below, which may look the font up again.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("NoSuchFontPSMT"), std::string::npos);
    // Still measurable.
    EXPECT_GT(layoutOf("abc", 0, 30, "NoSuchFontPSMT").size.width, 0);
}

TEST(TextFonts, ChineseComesFromTheCjkFace) {
    EXPECT_NE(TextEngine::getInstance()->fallbackFontFile().find("wqy"), std::string::npos);
    // The CJK face draws ideographs one em wide; the serif face has none and would show boxes.
    EXPECT_FLOAT_EQ(widthOf("听力练习"), 4 * 30);
}

TEST(TextLayout, ChineseBreaksBetweenCharactersAndFillsEachLine) {
    std::string text;
    for (int i = 0; i < 4; ++i) text += "我们今天学习英语听力";  // 40 ideographs of 30 points
    // 300 / 30 gives 10 ideographs a line and 40 / 10 gives 4 lines. A line that exactly fills the
    // width must count as fitting; otherwise 9 would go on a line and there would be 5 lines.
    TextLayout l = layoutOf(text, 300);
    ASSERT_EQ(l.lines.size(), 4u);
    for (const std::string& line : l.lines) EXPECT_EQ(utf8Length(line), 10u) << line;
    EXPECT_EQ(joined(l.lines, ""), text);
}

TEST(TextLayout, MixedTextWrapsWithinTheWidthAndKeepsEnglishWordsWhole) {
    const std::string text =
        "听力原文：W: Excuse me, could you tell me the way to the library? M: Sure, go straight ahead "
        "and turn left at the second corner. 问题：女士想去哪里？她要去图书馆借一本关于历史的书。";
    const std::vector<std::string> words = {"Excuse", "library?", "straight", "second", "corner."};
    for (float wrap : {200.0f, 440.0f, 540.0f}) {
        TextLayout l = layoutOf(text, wrap);
        // At least three lines, so the check of neighbouring lines below has two or more pairs to
        // compare.
        ASSERT_GT(l.lines.size(), 2u) << wrap;
        for (size_t i = 0; i < l.lines.size(); ++i) {
            EXPECT_LE(l.lineWidths[i], wrap) << l.lines[i];
            // The stored width must match the line measured alone; the tolerance covers float sums
            // added up in a different order.
            EXPECT_NEAR(l.lineWidths[i], widthOf(l.lines[i]), 1e-3) << l.lines[i];
            EXPECT_NE(l.lines[i].front(), ' ');
            EXPECT_NE(l.lines[i].back(), ' ');
        }
        // Joining with a newline exposes a split word: "libr\nary?" no longer contains "library?",
        // while an empty separator would hide the break.
        std::string all = joined(l.lines, "\n");
        for (const std::string& w : words)
            EXPECT_NE(all.find(w), std::string::npos) << w << " split at " << wrap;
        // Lines are filled greedily: the next line's first word (or ideograph) would not have fitted.
        for (size_t i = 0; i + 1 < l.lines.size(); ++i) {
            const std::string& next = l.lines[i + 1];
            // char may be signed, and then a UTF-8 lead byte is negative and would pass as below
            // 0x80 without the cast.
            bool latin = static_cast<unsigned char>(next[0]) < 0x80;
            // When the line has no space, find() returns npos and substr() takes the rest of the
            // line, so a single word is its own head.
            std::string head = latin ? next.substr(0, next.find(' ')) : utf8Chars(next).front();
            // The wrap drops the space at a break, so it is put back when the source text has one
            // there. Between two ideographs there is none, and adding one would overstate the
            // width.
            std::string gap = text.find(l.lines[i] + " " + head) != std::string::npos ? " " : "";
            // Strictly greater, to match the <= above: a head that fits exactly belonged on the
            // earlier line.
            EXPECT_GT(widthOf(l.lines[i] + gap + head), wrap) << l.lines[i] << " | " << head;
        }
        // A wrapped layout reports the wrap width itself, even when its widest line is narrower.
        EXPECT_EQ(l.size, Size(wrap, l.lines.size() * l.lineHeight));
    }
}

// A text with n breaks gives n + 1 lines: "a\nb\n\nc" has three breaks and four lines, one of them
// empty. "\r\n" counts as one break, and a newline at the end opens an empty last line.
TEST(TextLayout, NewlinesAlwaysBreak) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Quorvel\n听力", {"Quorvel", "听力"}},
        {"a\nb\n\nc", {"a", "b", "", "c"}},
        {"a\r\nb", {"a", "b"}},
        {"end\n", {"end", ""}},
        {"\n", {"", ""}},
    };
    for (const Case& c : cases) {
        // 500 is wider than the lines here, so wrapping adds no break and both modes must agree.
        for (float wrap : {0.0f, 500.0f}) {
            TextLayout l = layoutOf(c.text, wrap);
            EXPECT_EQ(l.lines, c.lines) << c.text;
            // Empty lines take full height: "\n" is two line heights tall.
            EXPECT_FLOAT_EQ(l.size.height, c.lines.size() * l.lineHeight) << c.text;
        }
    }
}

// Controls and zero-width marks take no room and leave a line's text, wherever they stand.
TEST(TextLayout, InvisibleCharactersLeaveTheLineText) {
    // Literals are split after some escapes because \x takes as many hex digits as follow: "\x8bc"
    // would be read as one number.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\x01"
         "b\xe2\x80\x8b"
         "c",
         {"abc"}},
        {"\x02\x03听\xef\xbb\xbf力\x7f", {"听力"}},
        {"\xe2\x80\x8d\xe2\x80\x8d", {""}},
        {"one\x05 two\nthree\x06", {"one two", "three"}},
    };
    for (const Case& c : cases) {
        TextLayout l = layoutOf(c.text, 0);
        EXPECT_EQ(l.lines, c.lines) << c.text;
        // The text of two zero-width joiners keeps one empty line, whereas its cleaned form "" has
        // no lines at all; the widths still agree at 0.
        EXPECT_FLOAT_EQ(l.size.width, layoutOf(joined(c.lines, "\n"), 0).size.width) << c.text;
    }
}

// Recent glyphs are found by codepoint modulo 256: characters that share a slot (',' and 听, 'A' and
// Ł) keep their own advances however they alternate.
TEST(TextLayout, CharactersSharingAGlyphSlotKeepTheirOwnWidths) {
    // 听 is U+542C and ',' is U+002C, both 0x2C modulo 256; Ł is U+0141 and 'A' is U+0041, both
    // 0x41.
    for (auto [a, b] : {std::pair<std::string, std::string>{",", "听"}, {"A", "\xc5\x81"}}) {
        float wa = widthOf(a), wb = widthOf(b);
        // The two advances must differ clearly, or a mix-up would not show in the sum below.
        EXPECT_GT(std::abs(wa - wb), 1.0f) << a << b;
        // The order a b a b b makes the pair displace each other in the slot and then repeats b,
        // which reads the entry just stored.
        EXPECT_NEAR(widthOf(a + b + a + b + b), 2 * wa + 3 * wb, 0.01f) << a << b;
        // Measures a once more after b was the last to use the slot.
        EXPECT_FLOAT_EQ(widthOf(a), wa) << a;
    }
}

TEST(TextLayout, UnwrappedWidthIsTheWidestLineAndHeightCountsLines) {
    TextLayout l = layoutOf("short\na much longer line\nmid");
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_FLOAT_EQ(l.size.width, widthOf("a much longer line"));
    EXPECT_FLOAT_EQ(l.lineHeight, layoutOf("x").size.height);
    EXPECT_FLOAT_EQ(l.size.height, 3 * l.lineHeight);
    // A line of 30-point text must be between 1 and 1.5 times the size tall.
    EXPECT_GT(l.lineHeight, 30);
    EXPECT_LT(l.lineHeight, 45);
}

TEST(TextLayout, AWordWiderThanTheWrapWidthIsSplitBetweenCharacters) {
    const std::string word = "Supercalifragilisticexpialidocious";
    TextLayout l = layoutOf("to " + word + " end", 150);
    // "to", at least two pieces of the word and "end" make four lines, which proves that the word
    // was split. The word starts on a fresh line instead of filling the rest of the first.
    ASSERT_GE(l.lines.size(), 4u);
    EXPECT_EQ(l.lines.front(), "to");
    EXPECT_EQ(l.lines.back(), "end");
    std::string middle;
    for (size_t i = 1; i + 1 < l.lines.size(); ++i) {
        EXPECT_LE(l.lineWidths[i], 150);
        middle += l.lines[i];
    }
    // The pieces join back to the word exactly: no hyphen is added and no letter is lost.
    EXPECT_EQ(middle, word);
}

TEST(TextLayout, TrailingSpacesAtAWrapDoNotCountButTabsDo) {
    // The width has room for one space and half of the second word, so "bbbb" must move down and
    // the whole run of spaces vanishes at the break.
    TextLayout l = layoutOf("aaaa      bbbb", widthOf("aaaa bb"));
    ASSERT_EQ(l.lines, (std::vector<std::string>{"aaaa", "bbbb"}));
    EXPECT_FLOAT_EQ(l.lineWidths[0], widthOf("aaaa"));
    // A tab is as wide as four spaces wherever it stands; it does not advance to a tab stop.
    EXPECT_FLOAT_EQ(widthOf("a\tb"), widthOf("a    b"));
    EXPECT_GT(widthOf("a  "), widthOf("a"));  // without a wrap, spaces are text
}

// Empty text has no lines, unlike "\n", which has two empty ones. The size is zero even with a
// wrap width, but the line height is still given, and callers of render() must expect a null
// texture.
TEST(TextLayout, EmptyTextMeasuresNothingAndRendersNothing) {
    for (float wrap : {0.0f, 300.0f}) {
        TextLayout l = layoutOf("", wrap);
        EXPECT_TRUE(l.lines.empty());
        EXPECT_EQ(l.size, Size(0, 0));
        EXPECT_GT(l.lineHeight, 0);
        EXPECT_EQ(TextEngine::getInstance()->render(l, style("TimesNewRomanPSMT", 30, wrap), 2), nullptr);
    }
}

TEST(TextLayout, SizeDoesNotDependOnTheRasterDensity) {
    const std::string text = "Section A 短对话 Conversation\n第二行 second line";
    TextStyle s = style("TimesNewRomanPS-BoldMT", 30, 400, TextAlign::Center);
    TextLayout before = TextEngine::getInstance()->layout(text, s);
    for (float ppp : {1.0f, 1.5f, 2.0f, 3.0f}) {
        Texture* t = TextEngine::getInstance()->render(before, s, ppp);
        ASSERT_NE(t, nullptr);
        // The canvas has whole pixels, so the size may be off by one pixel, which is 1 / ppp
        // points: about 0.67 at a density of 1.5.
        EXPECT_NEAR(t->contentSize().width, before.size.width, 1.0f / ppp);
        EXPECT_NEAR(t->contentSize().height, before.size.height, 1.0f / ppp);
        EXPECT_NEAR(t->pixelWidth(), before.size.width * ppp, 1);
        t->release();
        // Laid out again after rendering, and compared exactly: rasterising at another density
        // must leave the engine's measurements as they were.
        TextLayout after = TextEngine::getInstance()->layout(text, s);
        EXPECT_EQ(after.lines, before.lines);
        EXPECT_EQ(after.lineWidths, before.lineWidths);
        EXPECT_EQ(after.size, before.size);
    }
}

TEST(TextLayout, WidthsScaleWithTheSizeAndBadSizesAreLogged) {
    const std::string text = "Section B 对话";
    for (float size : {12.0f, 30.2f, 60.0f}) {
        // Widths are proportional to the size, fractions included: at 60 points the text is twice
        // as wide as at 30.
        EXPECT_NEAR(widthOf(text, size), widthOf(text) * size / 30, 1e-3) << size;
    }
    // Line height does not follow the fraction: 30.2 gives the same as 30, although the widths
    // differ.
    EXPECT_FLOAT_EQ(layoutOf(text, 0, 30.2f).lineHeight, layoutOf(text, 0, 30).lineHeight);
    LogCapture capture;
    for (float size : {0.0f, -5.0f}) {
        TextLayout l = layoutOf("abc", 0, size);
        EXPECT_TRUE(l.lines.empty());
    }
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST(Utf8, InvalidBytesCountOneCharacterEachAndBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    // A failed sequence gives up one byte at a time, so E4 B8 without its third byte becomes two
    // replacement characters, not one. Length, sanitised text and character list must agree on
    // this, or offsets counted by one would not suit another.
    struct Case {
        std::string text;
        size_t length;
        std::string sanitized;
    } cases[] = {
        {"abc", 3, "abc"},
        {"听力", 2, "听力"},
        {"a\xff"
         "b",
         3, "a" + fffd + "b"},
        {"\xe4\xb8", 2, fffd + fffd},                        // truncated sequence
        {"\xc0\xaf", 2, fffd + fffd},                        // overlong '/'
        {"\xed\xa0\x80", 3, fffd + fffd + fffd},             // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", 4, fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\x80听", 2, fffd + "听"},                          // stray continuation byte
        {"\xf0\x9f\x98\x80", 1, "\xf0\x9f\x98\x80"},         // a valid 4-byte sequence
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.text), c.length) << c.sanitized;
        EXPECT_EQ(utf8Sanitize(c.text), c.sanitized);
        EXPECT_EQ(utf8Chars(c.text).size(), c.length);
        EXPECT_EQ(joined(utf8Chars(c.text), ""), c.sanitized);
    }
    // Decoding picks up again directly after a bad byte, so the character that follows is intact.
    EXPECT_EQ(utf8Chars("a\xff听"), (std::vector<std::string>{"a", fffd, "听"}));
}

TEST(Utf8, InvalidTextIsLaidOutAndRenderedWithoutCrashing) {
    // The nul is appended as a char because a string literal converted to std::string would end at
    // it.
    const std::string text = std::string("bad \xff\xfe bytes \xe4\xb8 and a nul ") + '\0' + " here \xc3";
    TextStyle s = style("Arial", 24, 120);
    TextLayout l = TextEngine::getInstance()->layout(text, s);
    ASSERT_FALSE(l.lines.empty());
    // Sanitising changes nothing here, which shows that layout() already returns valid UTF-8.
    for (const std::string& line : l.lines) EXPECT_EQ(utf8Sanitize(line), line);
    Texture* t = TextEngine::getInstance()->render(l, s, 2);
    ASSERT_NE(t, nullptr);
    t->release();
    // Lines handed back by a caller after editing are sanitised again before rasterising.
    l.lines[0] += "\xff";
    t = TextEngine::getInstance()->render(l, s, 1);
    ASSERT_NE(t, nullptr);
    t->release();
}

// U+FFFF (valid UTF-8, a noncharacter) once made the line breaker assert, taking it for the end of
// the text; around it and around invalid bytes the wrapped text keeps every character.
TEST(Utf8, BreaksOfInvalidTextFollowTheDecodedCharacters) {
    const std::string cases[] = {
        "\xe5\xa5\xb3\xe5\xa3\xab\xe8\xf4\xf4\xf4\xf4\xf4$\xf4\xf4\xfe\xf4 word",
        std::string("\xaf") + std::string(40, '\xbf') + " after",
        std::string(60, '\xef') + "\xbf\xbf\xbf end",
        "before \xef\xbf\xbf after \xef\xbf\xbf",
        "a\xf4\x8f\xbf b \xf0\x9f c \xe4\xb8\xad\xe4",
    };
    for (const std::string& text : cases) {
        TextLayout l = layoutOf(text, 80, 24);
        ASSERT_FALSE(l.lines.empty()) << text;
        size_t laidOut = 0;
        for (const std::string& line : l.lines) {
            EXPECT_EQ(utf8Sanitize(line), line);
            laidOut += utf8Length(line);
        }
        // Each line is allowed one character lost to its break, normally a space: "a b" on two
        // lines counts 1 + 1 + 2 against 3.
        EXPECT_GE(laidOut + l.lines.size(), utf8Length(utf8Sanitize(text))) << text;
    }
}

// Damaged content can hand a label megabytes: what is laid out is cut to a cap far above any shipped
// text, and the canvas to the largest texture, so the label still shows its beginning, at a bounded
// cost, with one line in the log for each cut.
TEST(TextLayout, HugeTextIsCutToACapAndItsCanvasToTheTextureLimit) {
    struct Case {
        const char* name;
        std::string text;
        float wrap;
        float ppp;  // 1: a 640-pixel-wide device, 1.6875: 1080 pixels
    };
    std::string english;
    while (english.size() < (1u << 20)) english += "Rivers run to the sea. ";
    // These characters take three bytes each and 16384 = 3 * 5461 + 1, so a cut at 16 KB lands one
    // byte into a character and must not leave a broken one behind.
    std::string chinese;
    while (chinese.size() < (1u << 20)) chinese += "听力原文";
    const Case cases[] = {
        {"1 MB option, wrapped, 640 wide", english, 540, 1},
        {"1 MB option, wrapped, 1080 wide", english, 540, 1.6875f},
        {"1 MB of Chinese cut inside a character", chinese + "x", 540, 1.6875f},
        {"1 MB on one line", std::string(1u << 20, 'm'), 0, 1},
        {"1 MB of empty lines", std::string(1u << 20, '\n'), 540, 1.6875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle s = style("TimesNewRomanPSMT", 30, c.wrap);
        LogCapture capture;
        TextLayout l = TextEngine::getInstance()->layout(c.text, s);
        size_t laidOut = 0;
        // The extra 1 per line stands for the newline or space dropped at its break; the limit
        // below adds the line count to make up for it.
        for (const std::string& line : l.lines) laidOut += line.size() + 1;
        ASSERT_FALSE(l.lines.empty());
        EXPECT_LE(laidOut, 16u * 1024 + l.lines.size());
        // Guards against cutting far too much. Lines of the newline text are empty and add 1 each,
        // so its bound is 8 instead of 8192.
        EXPECT_GT(laidOut, 8u * 1024 / (c.text[0] == '\n' ? 1024 : 1));
        for (const std::string& line : l.lines) EXPECT_EQ(utf8Sanitize(line), line);
        ASSERT_EQ(capture.lines().size(), 1u);
        // The log line gives the size of the text as passed in, not the size after the cut.
        EXPECT_NE(capture.lines()[0].find(std::to_string(c.text.size()) + " bytes"), std::string::npos)
            << capture.lines()[0];

        // Drops the line logged by layout(), so the count below belongs to render() alone.
        capture.clear();
        Texture* t = TextEngine::getInstance()->render(l, s, c.ppp);
        ASSERT_NE(t, nullptr) << "a huge text must still show its beginning";
        EXPECT_LE(t->pixelWidth(), 16384);
        EXPECT_LE(t->contentSize().height * c.ppp, 16384 + 1);
        // Measured in pixels: at 1.6875 a layout passes 16384 once it is taller than about 9709
        // points, while a wrap of 540 is just 911 pixels wide.
        bool cutCanvas = l.size.height * c.ppp > 16384 || l.size.width * c.ppp > 16384;
        EXPECT_EQ(capture.lines().size(), cutCanvas ? 1u : 0u);
        t->release();
    }
}

TEST(TextLayout, TextUpToTheCapIsLaidOutWhole) {
    // Stops at exactly 16384 bytes, 4096 copies of "abc ", so the cap itself must still pass
    // without a log line.
    std::string text;
    while (text.size() + 4 <= 16 * 1024) text += "abc ";
    LogCapture capture;
    TextLayout l = layoutOf(text, 540);
    EXPECT_TRUE(capture.lines().empty());
    // Every word arrives: wrapping only drops the spaces at the breaks.
    std::string all = joined(l.lines, "");
    // Each word has one 'c', so equal counts mean that no word was lost, whatever happened to the
    // spaces.
    EXPECT_EQ(std::count(all.begin(), all.end(), 'c'), std::count(text.begin(), text.end(), 'c'));
}
