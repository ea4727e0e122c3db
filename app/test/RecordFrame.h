// The score records: a bar chart of the share of test answers that were right in each section, the
// raw counts in a table headed "RECORD", and "Clear", which zeroes the counters after a question.
#pragma once
#include "scene/Node.h"

class RecordFrame : public stage::Layer {
public:
    static stage::Scene* createScene();
    static RecordFrame* create();

    void initRecord();
    void gotoBack(stage::Ref* sender);
    void showMenuPlane(stage::Ref* sender);
    void closeMenuPlane(stage::Ref* sender);
    void clearData(stage::Ref* sender);
    // Esc answers an open confirmation "NO"; otherwise it is "Back".
    bool onKeyPressed(const stage::KeyEvent& event) override;

    const char* typeName() const override { return "RecordFrame"; }

protected:
    RecordFrame() = default;
    bool init() override;

private:
    void addBookButton();
    void addStatsButton();

    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
};
