// The practice set list: every paper of the catalogue as a header and its three section rows; a
// tapped row opens that section's practice frame, "Back" returns to the main page.
#pragma once
#include "scene/Node.h"
#include "ui/ListView.h"

class ListVek : public stage::Layer {
public:
    static stage::Scene* createScene();
    static ListVek* create();

    void initList();
    void selectedItemEvent(stage::Ref* sender, stage::ui::ListView::EventType type);
    void selectedItemEventScrollView(stage::Ref* sender, stage::ui::ScrollView::EventType type);
    void gotoBack(stage::Ref* sender);
    // Esc is "Back".
    bool onKeyPressed(const stage::KeyEvent& event) override;

    stage::ui::ListView* getListView() const { return listView; }
    const char* typeName() const override { return "ListVek"; }

protected:
    ListVek() = default;
    bool init() override;

private:
    // The content of item k: a paper's header, or one of its section rows.
    void fillItem(long k, stage::ui::Widget* item);

    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
    stage::ui::ListView* listView = nullptr;
};
