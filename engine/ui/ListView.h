// A vertical list: items stacked top to bottom in a scroll view, either widgets pushed whole or the
// rows of a model, of which it keeps widgets only near its window. Pressing a touch-enabled widget
// inside an item starts a selection of that item; releasing on the widget ends it.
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
    // The list's items become the `count` rows of a model, of the sizes `sizeOf` gives. Widgets exist
    // only for the rows in and near the window (kKeepAhead window heights beyond each edge): a row
    // coming near gets an empty layout of its size, reused from a row gone far, which `fill` makes
    // the row's content in; a row that goes far hands its layout back. Indices, selections, events,
    // the content height and the scene dump (every row, made for the moment where it has no widget)
    // are those of the whole list from the start, so a long list costs what is near the view.
    using RowFill = std::function<void(long index, Widget* row)>;
    static constexpr float kKeepAhead = 1;
    void setModel(long count, std::function<Size(long index)> sizeOf, RowFill fill);
    // The same for rows as wide as the list whose heights repeat `heights` (a header and its rows):
    // their edges are worked out rather than kept, so a model of any length opens in the same time.
    void setModel(long count, std::vector<float> heights, RowFill fill);
    // The same after a few leading rows of heights `lead` of their own (a first row above the headers).
    void setModel(long count, std::vector<float> lead, std::vector<float> heights, RowFill fill);
    // Whether a widget stands for the item now (always for items pushed whole).
    bool isItemMade(long index) const;
    void insertCustomItem(Widget* item, long index);
    void removeItem(long index);
    void removeLastItem() { removeItem(static_cast<long>(items_.size()) - 1); }
    void removeAllItems();
    // Null outside 0 … count − 1, and for a model's rows that have no widget now.
    Widget* getItem(long index) const;
    long getItemCount() const { return model_ ? count_ : static_cast<long>(items_.size()); }
    // The items pushed whole (none for a model, whose rows getItem reaches).
    const std::vector<Widget*>& getItems() const { return items_; }
    // Moves the content so that item `index` stands at the top of the window, or as near as the
    // content's ends allow (a model's row then has its widget).
    void jumpToItem(long index);
    // Moves the content the least that brings item `index` wholly into the window (its top when it
    // is taller), as scrollToShow does for a node; a model's row need not have a widget yet.
    void scrollToShowItem(long index);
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
    Layout* makeInnerContainer() override;

private:
    class RowContainer;
    long itemHolding(const Widget* widget) const;
    void startModel(long count, std::function<Size(long)> sizeOf, RowFill fill);
    void measureRows();
    void keepRowsNearView();
    Widget* makeRow(long index);
    void dropRow(Widget* row);
    void placeRow(long index, Widget* row);
    // How far row `index`'s top and bottom lie below the content's top.
    float rowStart(long index) const;
    float rowEnd(long index) const;
    void dumpRows(const std::function<void(const Node&)>& visit);
    void fireSelection(EventType type);

    std::vector<Widget*> items_;
    float margin_ = 0;
    long selected_ = -1;
    SelectionCallback selectionCallback_;
    // The model: how far each row's bottom lies below the content's top (rising with the index),
    // the widgets of the rows liveFirst_ … liveFirst_ + live_.size() − 1, and emptied layouts kept
    // for the next rows.
    bool model_ = false;
    long count_ = 0;
    std::function<Size(long)> sizeOf_;
    RowFill fill_;
    std::vector<float> ends_;
    // Or, for heights that repeat, one period's heights and its rows' ends, after the leading rows'.
    std::vector<float> period_, periodEnds_;
    std::vector<float> lead_, leadEnds_;
    long liveFirst_ = 0;
    std::vector<Widget*> live_;
    std::vector<Widget*> spare_;
};

}  // namespace stage::ui
