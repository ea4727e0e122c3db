// 错题本: the items the student got wrong, newest first, one row each ("2014年06月-A1", how often
// it was wrong and when it is next due). A row opens that item alone in practice, and the book comes
// back from it with that row in view; "今日复习 N" at the top walks through the items due today;
// "Back" (and Esc) returns to the records screen.
#pragma once
#include <string>
#include <vector>

#include "bank/ReviewSchedule.h"
#include "bank/WrongBook.h"
#include "shell/ListScreen.h"
#include "ui/Button.h"
#include "ui/Text.h"

class WrongBookScreen : public ListScreen {
public:
    static stage::Scene* createScene() { return makeScene<WrongBookScreen>(); }
    static WrongBookScreen* create() { return makeScreen<WrongBookScreen>(); }

    // "<paper name>-<section><number>", the number left out for a kind with one item a paper.
    static std::string rowText(const WrongItem& item);

    const std::vector<WrongItem>& getItems() const { return items; }
    stage::ui::ListView* getList() const { return list; }

    const char* typeName() const override { return "WrongBookScreen"; }

protected:
    friend class ScreenShell;
    WrongBookScreen();
    bool build() override;
    long rowCount() const override { return static_cast<long>(items.size()); }
    void openRow(long index) override;

private:
    void initList() override;
    // The item's button, name, count, due day and line, in the list's layout for its row.
    void fillRow(const WrongItem& item, stage::ui::Widget* row) const;
    void addReviewBar();
    void startReview();
    // The row's due day ("今天", "明天", "3天后"), red when due.
    stage::ui::Text* dueText(const WrongItem& item) const;

    std::vector<WrongItem> items;
    std::vector<ReviewEntry> schedule_;
    stage::ui::Button* reviewButton_ = nullptr;
};
