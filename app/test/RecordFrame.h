// The score records: a bar chart of the share of test answers that were right in each section, the
// raw counts in a table headed "RECORD", and "Clear", which zeroes the counters after a question.
#pragma once
#include "shell/ScreenShell.h"

class RecordFrame : public ScreenShell {
public:
    static stage::Scene* createScene() { return makeScene<RecordFrame>(); }
    static RecordFrame* create() { return makeScreen<RecordFrame>(); }

    void initRecord();
    void showMenuPlane(stage::Ref* sender);
    void closeMenuPlane(stage::Ref* sender);
    void clearData(stage::Ref* sender);

    const char* typeName() const override { return "RecordFrame"; }

protected:
    friend class ScreenShell;
    RecordFrame();
    bool build() override;

private:
    void addBookButton();
    void addStatsButton();
};
