// 错题本: the items the student got wrong, newest first, one row each ("2014年06月-A1" and how often
// it was wrong). A row opens that item alone in practice, and the book comes back from it with that
// row in view; "Back" (and Esc) returns to the records screen.
#pragma once
#include <string>
#include <vector>

#include "bank/WrongBook.h"
#include "scene/Node.h"
#include "ui/ListView.h"

class WrongBookScreen : public stage::Layer {
public:
    static stage::Scene* createScene();
    static WrongBookScreen* create();

    // "<paper name>-<section><number>", the number left out for Section C.
    static std::string rowText(const WrongItem& item);

    void gotoBack(stage::Ref* sender);
    const std::vector<WrongItem>& getItems() const { return items; }
    stage::ui::ListView* getList() const { return list; }

    bool onKeyPressed(const stage::KeyEvent& event) override;

    const char* typeName() const override { return "WrongBookScreen"; }

protected:
    WrongBookScreen() = default;
    bool init() override;

private:
    void initList();
    void openItem(long index);

    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
    std::vector<WrongItem> items;
    stage::ui::ListView* list = nullptr;
};
