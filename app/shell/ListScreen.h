// A screen whose content is one vertical list between the bars (the paper list, the test list, the
// wrong-answer book): the list's place and behaviour, the pieces its rows are drawn from, and a
// tapped row handed to the screen. Each screen makes its rows in one function of its own.
#pragma once
#include "shell/ScreenShell.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"

class ListScreen : public ScreenShell {
public:
    void selectedItemEvent(stage::Ref* sender, stage::ui::ListView::EventType type);
    void selectedItemEventScrollView(stage::Ref* sender, stage::ui::ScrollView::EventType type);

protected:
    using ScreenShell::ScreenShell;

    // The screen's content is its list.
    bool build() override {
        initList();
        return true;
    }
    virtual void initList() = 0;
    // The list across the visible width from the bottom bar to the top bar, at z 1, bouncing.
    stage::ui::ListView* addList();
    // How many rows the list has, and what a tapped one does.
    virtual long rowCount() const = 0;
    virtual void openRow(long index) = 0;

    // A "p100.png" image scaled by (sx, sy), standing on its lower-left corner at (0, 0).
    static stage::ui::ImageView* cornerImage(float sx, float sy, const stage::Color3B& color);
    // The row's white button, w × h, from its lower-left corner at (0, 0).
    static stage::ui::Button* rowButton(float w, float h);

    stage::ui::ListView* list = nullptr;
};
