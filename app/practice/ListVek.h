// The practice set list: every paper of the catalogue as a header and one row per kind of section;
// a tapped row opens that section's practice frame, "Back" returns to the main page.
#pragma once
#include "shell/ListScreen.h"

class ListVek : public ListScreen {
public:
    static stage::Scene* createScene() { return makeScene<ListVek>(); }
    static ListVek* create() { return makeScreen<ListVek>(); }

    void initList() override;

    stage::ui::ListView* getListView() const { return list; }
    const char* typeName() const override { return "ListVek"; }

protected:
    friend class ScreenShell;
    ListVek();
    bool init() override;
    long rowCount() const override;
    void openRow(long index) override;

private:
    // The content of item k: a paper's header, or one of its section rows.
    void fillItem(long k, stage::ui::Widget* item);
};
