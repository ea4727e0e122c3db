/*
 * Decodes and encodes UTF-8, and builds counting, splitting and repair of whole strings on that.
 * The three helpers walk a string by calling next until pos reaches the end, so they agree on
 * where characters lie. Malformed input never stops a walk: each rejected byte counts as one
 * U+FFFD.
 */
#include "render/Utf8.h"

#include <vector>

#include "render/Text.h"

namespace stage {
namespace utf8 {

// The caller must keep pos below text.size(), since the lead byte is read unchecked.
bool next(const std::string& text, size_t& pos, uint32_t& codepoint) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    int length;
    uint32_t value, minimum;
    if (lead < 0x80) {
        codepoint = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        length = 0, value = 0, minimum = 0;
    }
    // Tested before the loop so that a sequence cut off by the end of the text is never read past
    // it.
    bool valid = length > 0 && pos + length <= text.size();
    for (int i = 1; valid && i < length; ++i) {
        unsigned char c = byte(pos + i);
        valid = (c & 0xC0) == 0x80;
        value = (value << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong forms: C1 81 decodes to 0x41, below 0x80.
    valid = valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (!valid) {
        codepoint = kReplacement;
        // Moving one byte, not length, keeps what follows: E2 82 41 gives two replacements, then
        // A.
        ++pos;
        return false;
    }
    codepoint = value;
    pos += length;
    return true;
}

// Doesn't validate c; U+FFFD becomes EF BF BD.
void append(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace utf8

size_t utf8Length(const std::string& text) {
    size_t count = 0;
    uint32_t c;
    for (size_t pos = 0; pos < text.size(); ++count) utf8::next(text, pos, c);
    return count;
}

std::vector<std::string> utf8Chars(const std::string& text) {
    std::vector<std::string> chars;
    uint32_t c;
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        if (utf8::next(text, pos, c)) {
            chars.push_back(text.substr(start, pos - start));
        } else {
            chars.emplace_back();
            utf8::append(chars.back(), utf8::kReplacement);
        }
    }
    return chars;
}

std::string utf8Sanitize(const std::string& text) {
    // Nearly every text is valid already: find the first bad byte before copying piece by piece.
    size_t pos = 0;
    uint32_t c;
    for (size_t at = 0; at < text.size(); at = pos)
        if (!utf8::next(text, pos, c)) {
            // The failed call already stepped past the bad byte; without going back, a bad last
            // byte would pass the check below and be returned unrepaired.
            pos = at;
            break;
        }
    if (pos >= text.size()) return text;
    std::string out;
    // A replacement takes three bytes for one, so this fits a single bad byte; more may
    // reallocate.
    out.reserve(text.size() + 2);
    out.append(text, 0, pos);
    while (pos < text.size()) {
        size_t start = pos;
        if (utf8::next(text, pos, c)) {
            out.append(text, start, pos - start);
        } else {
            utf8::append(out, utf8::kReplacement);
        }
    }
    return out;
}

}  // namespace stage
