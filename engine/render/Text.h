// Text: system fonts by name through fontconfig, per-glyph fallback to a CJK face, Unicode line
// breaking within a wrap width and at newlines, measuring and rasterising.
#pragma once
#include <string>
#include <vector>

#include "base/Types.h"

namespace stage {

class Texture;

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font;     // system name, e.g. "TimesNewRomanPSMT", "Arial"
    float size = 12;      // points
    float wrapWidth = 0;  // 0: no wrapping (lines break only at newlines)
    TextAlign align = TextAlign::Left;
};

struct TextLayout {
    std::vector<std::string> lines;
    std::vector<float> lineWidths;
    float lineHeight = 0;
    Size size;  // the measured size in points; the width is the wrap width when one is given
};

class TextEngine {
public:
    static TextEngine* getInstance();

    TextLayout layout(const std::string& utf8, const TextStyle& style);
    // Renders white glyphs on transparent at `pixelsPerPoint`; null for empty text.
    Texture* render(const TextLayout& layout, const TextStyle& style, float pixelsPerPoint);

    // The font file that a system name resolves to (for the README and diagnostics).
    std::string fontFileFor(const std::string& systemName);
    std::string fallbackFontFile();

    ~TextEngine();

private:
    TextEngine();
    struct Impl;
    Impl* impl_;
};

// Number of Unicode characters of a UTF-8 text (invalid bytes count one each).
size_t utf8Length(const std::string& text);
// Splits into whole UTF-8 sequences; an invalid byte becomes U+FFFD's encoding.
std::vector<std::string> utf8Chars(const std::string& text);
// Replaces invalid sequences so that the text is valid UTF-8.
std::string utf8Sanitize(const std::string& text);

}  // namespace stage
