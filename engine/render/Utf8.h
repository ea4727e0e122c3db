// Decoding one UTF-8 sequence at a time, shared by the text layout and the public UTF-8 helpers.
#pragma once
#include <cstdint>
#include <string>

namespace stage::utf8 {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes the sequence at `pos` into `codepoint` and moves `pos` past it. An invalid byte (a stray
// continuation, a truncated, overlong or surrogate sequence, a value past U+10FFFF) moves `pos` by
// one, sets `codepoint` to U+FFFD and returns false.
bool next(const std::string& text, size_t& pos, uint32_t& codepoint);

void append(std::string& out, uint32_t codepoint);

}  // namespace stage::utf8
