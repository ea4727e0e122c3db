// 学习统计: progress over days, from the answer log. The answers of each of the last 30 days as
// stacked bars (practice, daily test, mock exams), the days in a row with any answer, the share
// right per section and per kind of question, and the mock exams' scores as a line. Reached from the records
// screen's top bar; "Back" (and Esc) returns there.
#pragma once
#include "bank/StudyStats.h"
#include "shell/ScreenShell.h"

class StatsScreen : public ScreenShell {
public:
    static stage::Scene* createScene() { return makeScene<StatsScreen>(); }
    static StatsScreen* create() { return makeScreen<StatsScreen>(); }

    const StudyStats& stats() const { return stats_; }

    const char* typeName() const override { return "StatsScreen"; }

protected:
    friend class ScreenShell;
    StatsScreen();
    bool build() override;

private:
    void addDays(float top);
    void addSections(float top);
    void addTypes(float top);
    void addMocks(float top);
    void addText(const std::string& text, float size, stage::Vec2 at, stage::Vec2 anchor,
                 const stage::Color4B& color);
    void addBox(float x, float y, float w, float h, const stage::Color3B& color, int z = 2);

    StudyStats stats_;
};
