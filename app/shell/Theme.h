// The app's one look: its colours, its fonts, and the plain white square that every bar, row,
// card and button is drawn from, scaled and tinted. Every screen, frame, page and panel takes them
// from here.
#pragma once
#include "scene/Sprite.h"

namespace screen {

// The brand orange of the bars, buttons, marks and headings; its pale tint for the pressed and the
// unavailable; the red of "Cancel" and "NO"; the grey of a pressed panel button.
inline constexpr stage::Color3B kOrange(246, 130, 31);
inline constexpr stage::Color3B kPaleOrange(251, 193, 143);
inline constexpr stage::Color3B kRed(224, 58, 62);
inline constexpr stage::Color3B kAlarmRed(255, 0, 0);  // "YES" of the records' clear
inline constexpr stage::Color3B kGrey(192, 192, 192);
// Text colours.
inline constexpr stage::Color4B kBlack(0, 0, 0, 255);
inline constexpr stage::Color4B kWhite(255, 255, 255, 255);
inline constexpr stage::Color4B kBlue(0, 0, 255, 255);           // a page's transcript
inline constexpr stage::Color4B kQuietGrey(128, 128, 128, 255);  // a note where content is missing

// The system fonts, by the names the platform resolves.
inline constexpr const char* kPlainFont = "TimesNewRomanPSMT";
inline constexpr const char* kBoldFont = "TimesNewRomanPS-BoldMT";
inline constexpr const char* kItalicFont = "TimesNewRomanPS-ItalicMT";
inline constexpr const char* kBoldItalicFont = "TimesNewRomanPS-BoldItalicMT";
inline constexpr const char* kSansFont = "Arial";

// The white 100 × 100 square.
inline constexpr const char* kSquare = "p100.png";

// The square scaled by (sx, sy) and tinted (white: as drawn); null only when the image cannot be
// had at all (the app stands a drawn square in for a lost one).
stage::Sprite* rect(float sx, float sy, const stage::Color3B& color = stage::Color3B::WHITE);
constexpr stage::Color4B opaque(const stage::Color3B& color) {
    return stage::Color4B(color.r, color.g, color.b, 255);
}

}  // namespace screen
