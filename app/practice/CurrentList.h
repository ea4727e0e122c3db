// The paper list's 新题型 side: every paper of today's exam format as a header and one row per
// section (新闻报道, 长对话, 听力篇章) and 全真模考, under a first row 模考记录; a tapped section row
// opens that section's practice frame, 全真模考 the whole paper as an exam. "Back"
// returns to the main page, the switch in the top bar to the 历年真题 side.
#pragma once
#include <vector>

#include "bank/CurrentPaper.h"
#include "shell/ListScreen.h"

class CurrentList : public ListScreen {
public:
    static stage::Scene* createScene() { return makeScene<CurrentList>(); }
    static CurrentList* create() { return makeScreen<CurrentList>(); }

    void initList() override;

    stage::ui::ListView* getListView() const { return list; }
    const char* typeName() const override { return "CurrentList"; }

protected:
    friend class ScreenShell;
    CurrentList();
    bool init() override;
    long rowCount() const override;
    void openRow(long index) override;

private:
    void fillItem(long k, stage::ui::Widget* item);

    std::vector<CurrentPaper::Entry> papers;
};
