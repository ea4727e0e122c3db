// A vertical list: appended items stacked top to bottom in a scroll view. Pressing a touch-enabled
// widget inside an item starts a selection of that item; releasing on the widget ends it.
#pragma once
#include <functional>
#include <vector>

#include "ui/ScrollView.h"

namespace stage::ui {

class ListView : public ScrollView {
public:
    // START: touch down on a selectable item; END: released on it (a drag off it or a scroll ends
    // nothing). Both come after getCurSelectedIndex() names the item.
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    using SelectionCallback = std::function<void(Ref* sender, EventType type)>;

    static ListView* create();
    ~ListView() override;

    void pushBackCustomItem(Widget* item);
    // Appends `count` empty items (layout containers of the sizes `sizeOf` gives) laid out once;
    // `fill` makes an item's content the first time the item comes within kFillAhead window heights
    // of the window, so a long list costs what is near the view. Items, indices, events and the
    // content height are those of the filled list from the start.
    using ItemFill = std::function<void(long index, Widget* item)>;
    static constexpr float kFillAhead = 4;
    void pushBackLazyItems(long count, const std::function<Size(long index)>& sizeOf, ItemFill fill);
    // Whether an item's content has been made (always true for items pushed whole).
    bool isItemFilled(long index) const;
    void insertCustomItem(Widget* item, long index);
    void removeItem(long index);
    void removeLastItem() { removeItem(static_cast<long>(items_.size()) - 1); }
    void removeAllItems();
    // Null outside 0 … count − 1.
    Widget* getItem(long index) const;
    const std::vector<Widget*>& getItems() const { return items_; }
    // −1 when the widget is not an item of this list.
    long getIndex(const Widget* item) const;
    // Space between consecutive items.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    // The item of the latest selection, −1 before any.
    long getCurSelectedIndex() const { return selected_; }

    void addEventListener(SelectionCallback callback) { selectionCallback_ = std::move(callback); }
    using ScrollView::addEventListener;

    // Lays the items out again (after an item changed its size).
    void doLayout();
    void setContentSize(const Size& size) override;

    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    const char* typeName() const override { return "ListView"; }
    void describe(NodeInfo& info) const override;

protected:
    ListView() = default;

protected:
    void contentMoved() override;

private:
    long itemHolding(const Widget* widget) const;
    void fillNearView();
    void fireSelection(EventType type);

    std::vector<Widget*> items_;
    float margin_ = 0;
    long selected_ = -1;
    SelectionCallback selectionCallback_;
    ItemFill fill_;
    std::vector<bool> unfilled_;  // by item index, beside items_
    long unfilledCount_ = 0;
};

}  // namespace stage::ui
