/*
 * Builds JSON text for strings and numbers, each call returning a fresh string and keeping no
 * state.
 */
#include "base/Json.h"

#include <cmath>
#include <cstdio>

namespace stage {

std::string jsonQuote(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (unsigned char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string jsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[64];
    snprintf(buf, sizeof buf, "%.2f", value);
    std::string s = buf;
    size_t dot = s.find('.');
    // 2.50 ends as 2.5, and 100.00 loses its zeros up to the dot, then the dot, giving 100. A tiny
    // negative such as -0.001 is printed as -0.00 and reaches the last check as -0.
    if (dot != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

}  // namespace stage
