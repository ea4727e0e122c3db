// The daily-test menu: one test per listening section and a random test, in a vertical list between
// the bars; each entry opens the test frame in its mode, "Back" returns to the main page.
#pragma once
#include "scene/Node.h"
#include "ui/ListView.h"

class TestList : public stage::Layer {
public:
    static stage::Scene* createScene();
    static TestList* create();

    void initList();
    void selectedItemEvent(stage::Ref* sender, stage::ui::ListView::EventType type);
    void selectedItemEventScrollView(stage::Ref* sender, stage::ui::ScrollView::EventType type);
    void gotoBack(stage::Ref* sender);
    // Esc is "Back".
    bool onKeyPressed(const stage::KeyEvent& event) override;

    const char* typeName() const override { return "TestList"; }

protected:
    TestList() = default;
    bool init() override;

private:
    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
};
