// The daily-test menu: one test per kind of section and a random test, in a vertical list between
// the bars; each entry opens the test frame in its mode, "Back" returns to the main page.
#pragma once
#include "shell/ListScreen.h"

class TestList : public ListScreen {
public:
    static stage::Scene* createScene() { return makeScene<TestList>(); }
    static TestList* create() { return makeScreen<TestList>(); }

    void initList() override;

    const char* typeName() const override { return "TestList"; }

protected:
    friend class ScreenShell;
    TestList();
    long rowCount() const override;
    void openRow(long index) override;

private:
    // The entry's button, label and line, in the list's layout for it.
    void fillRow(long index, stage::ui::Widget* item) const;
};
