/*
 * Loads the study statistics when the screen is built and draws them from top to bottom as labels
 * and tinted rectangles. build() fills stats_ first, because the blocks below read it, then gives
 * each block its top edge as a height above the visible bottom, and each block works down from
 * there. Boxes and nearly all texts go through addBox and addText, which add the visible origin,
 * so the blocks count from the corner of the visible area. The line of question kinds makes its
 * own label because it has to wrap.
 */
#include "test/StatsScreen.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "base/Calendar.h"
#include "scene/Label.h"
#include "scene/Sprite.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"

using namespace stage;

namespace {
const char* const kFont = screen::kSansFont;
const Color3B kTestBlue(70, 130, 200);
const Color3B kMockGrey(110, 110, 110);
const Color4B kDark(60, 60, 60, 255);
const Color4B kQuiet = screen::kQuietGrey;
const ScreenShell::Layout kLayout = {.title = "学习统计", .back = &navigation::records};

// The chart's measures, in points from the visible area's left and bottom.
constexpr float kLeft = 60, kRight = 600;
// The busiest day's stack reaches this height; the other days are scaled to it.
constexpr float kBarsHeight = 170;

// Month and day without the year or zero padding: the fifth of March reads "3/5".
std::string monthDay(int64_t day) {
    int y, m, d;
    calendar::dateOf(day, y, m, d);
    return std::to_string(m) + "/" + std::to_string(d);
}
}  // namespace

StatsScreen::StatsScreen() : ScreenShell(kLayout) {}

bool StatsScreen::build() {
    stats_ = StudyStats::load(calendar::today());
    // With a visible height of 1136 the headline stands at 1006, and the blocks start at 956, 626,
    // 466 and 406.
    const float top = visibleSize.height - 130;
    int total = 0;
    for (const StudyStats::Day& d : stats_.days) total += d.total();
    addText("连续学习 " + std::to_string(stats_.streak) + " 天", 34, Vec2(40, top), Vec2(0, 0.5f),
            screen::opaque(screen::kOrange));
    addText("近30天 " + std::to_string(total) + " 题", 28, Vec2(visibleSize.width - 40, top), Vec2(1, 0.5f),
            kDark);
    addDays(top - 50);
    addSections(top - 380);
    addTypes(top - 540);
    addMocks(top - 600);
    return true;
}

// `anchor` is the point of the label that lands on `at`: (0, 0.5) makes the text start there, (1,
// 0.5) makes it end there. A label that cannot be made is left out and the rest of the screen is
// still drawn.
void StatsScreen::addText(const std::string& text, float size, Vec2 at, Vec2 anchor, const Color4B& color) {
    Label* label =
        screen::label(text, kFont, size, Vec2(visibleOrigin.x + at.x, visibleOrigin.y + at.y), color);
    if (!label) return;
    label->setAnchorPoint(anchor);
    addChild(label, 3);
}

void StatsScreen::addBox(float x, float y, float w, float h, const Color3B& color, int z) {
    // rect takes its size in hundreds of points, so the 540-point base line is passed as 5.4.
    Sprite* box = screen::rect(w / 100, h / 100, color);
    if (!box) return;
    // With the lower left corner as anchor, a bar placed on the base line grows upward and to the
    // right.
    box->setAnchorPoint(Vec2(0, 0));
    box->setPosition(visibleOrigin.x + x, visibleOrigin.y + y);
    addChild(box, z);
}

// Thirty stacked bars on a common scale, each day's count above its bar, dates under the first, the
// middle and the last; the legend below.
void StatsScreen::addDays(float top) {
    addText("近30天答题", 28, Vec2(40, top), Vec2(0, 0.5f), kDark);
    const float base = top - 40 - kBarsHeight;
    // Starting at 1 keeps the divisor below positive when no day has an answer.
    int most = 1;
    for (const StudyStats::Day& d : stats_.days) most = std::max(most, d.total());
    addBox(kLeft, base - 2, kRight - kLeft, 2, screen::kOrange);
    // 540 points over 30 days give a pitch of 18: a bar 14 wide with 2 points free on each side.
    const float pitch = (kRight - kLeft) / StudyStats::kDays;
    for (int i = 0; i < StudyStats::kDays; ++i) {
        const StudyStats::Day& d = stats_.days[static_cast<size_t>(i)];
        const float x = kLeft + pitch * i + 2;
        float y = base;
        // The order here is the stacking order, from the base line up.
        const std::pair<int, Color3B> parts[] = {
            {d.practice, screen::kOrange}, {d.test, kTestBlue}, {d.mock, kMockGrey}};
        for (const auto& [count, color] : parts) {
            if (count == 0) continue;
            // kBarsHeight is a float, so nothing is cut to whole numbers: 5 answers against a
            // busiest day of 20 give 42.5 points.
            const float h = kBarsHeight * count / most;
            addBox(x, y, pitch - 4, h, color);
            y += h;
        }
        // After the loop y is the top of the stack, so the count stands just above it whatever the
        // day's mix.
        if (d.total() > 0)
            addText(std::to_string(d.total()), 14, Vec2(x + (pitch - 4) / 2, y + 9), Vec2(0.5f, 0.5f), kDark);
        if (i == 0 || i == StudyStats::kDays / 2 || i == StudyStats::kDays - 1)
            addText(monthDay(d.day), 18, Vec2(x + (pitch - 4) / 2, base - 16), Vec2(0.5f, 0.5f), kQuiet);
    }
    const float legendY = base - 50;
    const std::pair<const char*, Color3B> legend[] = {
        {"练习", screen::kOrange}, {"每日一测", kTestBlue}, {"模拟考试", kMockGrey}};
    float x = kLeft;
    for (const auto& [name, color] : legend) {
        addBox(x, legendY - 9, 18, 18, color);
        addText(name, 22, Vec2(x + 26, legendY), Vec2(0, 0.5f), kDark);
        x += 170;
    }
}

// A row per section: its name, a bar of the share right, the share and the counts.
void StatsScreen::addSections(float top) {
    addText("各部分正确率（近30天）", 28, Vec2(40, top), Vec2(0, 0.5f), kDark);
    const char* const names[] = {"Section A", "Section B", "Section C"};
    // The names and stats_.sections share the index, so both must keep the same order.
    for (int i = 0; i < 3; ++i) {
        const StudyStats::Share& s = stats_.sections[static_cast<size_t>(i)];
        const float y = top - 45 - 40 * i;
        addText(names[i], 24, Vec2(40, y), Vec2(0, 0.5f), kDark);
        addBox(180, y - 10, 260, 20, screen::kPaleOrange);
        // The share lies at z 3 over the pale track at z 2: 13 right of 20 fill 169 of its 260
        // points. With nothing answered the division is skipped and the track stays empty beside a
        // dash.
        if (s.done > 0) addBox(180, y - 10, 260.0f * s.right / s.done, 20, screen::kOrange, 3);
        const std::string share = s.done > 0 ? std::to_string(s.percent()) + "%  " + std::to_string(s.right) +
                                                   "/" + std::to_string(s.done)
                                             : "—";
        addText(share, 24, Vec2(visibleSize.width - 40, y), Vec2(1, 0.5f), kDark);
    }
}

// The kinds of question, most answered first, as one wrapped line: "推断 40% (2/5) · 细节 …".
void StatsScreen::addTypes(float top) {
    // Keyed by the type strings the statistics carry; a type without an entry is shown by its key.
    static const std::map<std::string, const char*> names = {
        {"main idea", "主旨"}, {"detail", "细节"},  {"inference", "推断"},
        {"attitude", "态度"},  {"purpose", "目的"}, {"reason", "原因"},
        {"number", "数字"},    {"place", "地点"},   {"opinion", "观点"}};
    std::string line = "题型：";
    if (stats_.types.empty()) line += "—";
    for (size_t i = 0; i < stats_.types.size(); ++i) {
        const auto& [type, share] = stats_.types[i];
        auto name = names.find(type);
        line += (i ? "  " : "") + std::string(name != names.end() ? name->second : type.c_str()) + " " +
                std::to_string(share.percent()) + "% " + std::to_string(share.right) + "/" +
                std::to_string(share.done);
    }
    Label* label = Label::createWithSystemFont(line, kFont, 22, Size(visibleSize.width - 80, 0));
    if (!label) return;
    label->setTextColor(kDark);
    // Anchored at its top edge, so further wrapped lines run downward and leave the first where it
    // is.
    label->setAnchorPoint(Vec2(0, 1));
    label->setPosition(visibleOrigin.x + 40, visibleOrigin.y + top + 10);
    addChild(label, 3);
}

// The mock exams' scores, oldest on the left, as dots joined by a dotted line, each with its score.
void StatsScreen::addMocks(float top) {
    addText("模拟考试成绩", 28, Vec2(40, top), Vec2(0, 0.5f), kDark);
    // The score scale: 0 lies on `base` and 100 lies 80 points above it, so a score of 75 stands
    // 60 points up.
    const float base = top - 120, height = 80;
    if (stats_.mockScores.empty()) {
        addText("还没有模拟考试成绩", 26, Vec2(visibleSize.width / 2, base + height / 2), Vec2(0.5f, 0.5f),
                kQuiet);
        return;
    }
    addBox(kLeft, base - 2, kRight - kLeft, 2, screen::kOrange);
    const size_t n = stats_.mockScores.size();
    auto pointAt = [&](size_t i) {
        // A single score goes in the middle, which also avoids dividing by n - 1 = 0. Otherwise
        // the scores spread evenly between 20-point insets: three stand at x 80, 330 and 580.
        const float x = n == 1 ? (kLeft + kRight) / 2 : kLeft + 20 + (kRight - kLeft - 40) * i / (n - 1);
        return Vec2(x, base + height * stats_.mockScores[i] / 100.0f);
    };
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = pointAt(i);
        if (i > 0) {
            Vec2 q = pointAt(i - 1);
            // Eleven dots at the twelfths of the way from the previous score to this one; the two
            // ends are left to the larger score dots.
            for (int k = 1; k < 12; ++k) {
                Vec2 m = q + (p - q) * (k / 12.0f);
                addBox(m.x - 2, m.y - 2, 4, 4, kMockGrey);
            }
        }
        // addBox takes a lower left corner, so half the size is subtracted to centre the dot on
        // the score; z 4 puts it over the base line and the dotted line.
        addBox(p.x - 6, p.y - 6, 12, 12, screen::kOrange, 4);
        addText(std::to_string(stats_.mockScores[i]) + "%", 18, Vec2(p.x, p.y + 18), Vec2(0.5f, 0.5f), kDark);
    }
}
