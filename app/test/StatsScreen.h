// 学习统计: progress over days, from the answer log. The answers of each of the last 30 days as
// stacked bars (practice, daily test, mock exams), the days in a row with any answer, the share
// right per section, and the mock exams' scores as a line. Reached from the records screen's top
// bar; "Back" (and Esc) returns there.
#pragma once
#include "bank/StudyStats.h"
#include "scene/Node.h"

class StatsScreen : public stage::Layer {
public:
    static stage::Scene* createScene();
    static StatsScreen* create();

    void gotoBack(stage::Ref* sender);
    bool onKeyPressed(const stage::KeyEvent& event) override;
    const StudyStats& stats() const { return stats_; }

    const char* typeName() const override { return "StatsScreen"; }

protected:
    StatsScreen() = default;
    bool init() override;

private:
    void addDays(float top);
    void addSections(float top);
    void addMocks(float top);
    void addText(const std::string& text, float size, stage::Vec2 at, stage::Vec2 anchor,
                 const stage::Color4B& color);
    void addBox(float x, float y, float w, float h, const stage::Color3B& color, int z = 2);

    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
    StudyStats stats_;
};
