// 错题本: the items the student got wrong, newest first, one row each ("2014年06月-A1" and how often
// it was wrong). A row opens that item alone in practice, and the book comes back from it with that
// row in view; "Back" (and Esc) returns to the records screen.
#pragma once
#include <string>
#include <vector>

#include "bank/WrongBook.h"
#include "shell/ListScreen.h"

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
    stage::ui::Widget* makeRow(const WrongItem& item) const;

    std::vector<WrongItem> items;
};
