/*
 * Stacks items downwards inside a scroll view's inner container, in one of two modes chosen by
 * model_. Widgets pushed by hand are held in items_ and placed from their own boxes; a model's
 * rows get their places from calculated edges, and only those near the window have layouts. A move
 * or resize of the content arrives through contentMoved, which shifts the band of live rows and
 * passes layouts between live_ and spare_. Setting a model must clear the old state, then measure
 * the edges, then lay out, because each step reads what the one before left.
 */
#include "ui/ListView.h"

#include <algorithm>
#include <string>

#include "base/Log.h"

namespace stage::ui {
namespace {

// The first index of [from, to) where `holds` turns true (it is false, then true, over the range).
template <class Pred>
long firstWhere(long from, long to, Pred holds) {
    // Bisection keeps the answer within from … to, so an empty range, or one where nothing holds,
    // gives back the original `to`.
    while (from < to) {
        long mid = from + (to - from) / 2;
        if (holds(mid))
            to = mid;
        else
            from = mid + 1;
    }
    return from;
}

}  // namespace

// The inner container of a list: in a scene dump it stands for every row of the list's model.
class ListView::RowContainer : public Layout {
public:
    static RowContainer* create(ListView* list) {
        auto* container = new RowContainer();
        container->list_ = list;
        return createAutoreleased(container);
    }
    // With a model set, the real children are only the live rows, so the walk goes through the
    // list to reach the others too.
    void forEachDumpedChild(const std::function<void(const Node&)>& visit) const override {
        if (list_->model_)
            list_->dumpRows(visit);
        else
            Layout::forEachDumpedChild(visit);
    }

private:
    RowContainer() = default;
    ListView* list_ = nullptr;  // its parent, which outlives it
};

ListView* ListView::create() {
    return createAutoreleased(new ListView());
}

ListView::~ListView() {
    // Each of the three vectors owns one reference per widget, apart from the one its parent may
    // hold.
    for (Widget* item : items_) item->release();
    for (Widget* row : live_) row->release();
    for (Widget* row : spare_) row->release();
}

Layout* ListView::makeInnerContainer() {
    return RowContainer::create(this);
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<long>(items_.size()));
}

void ListView::setModel(long count, std::function<Size(long)> sizeOf, RowFill fill) {
    // This clears the previous edges, so measuring has to follow it, and doLayout needs the new
    // edges for the content height.
    startModel(count, std::move(sizeOf), std::move(fill));
    measureRows();
    doLayout();
}

void ListView::setModel(long count, std::vector<float> heights, RowFill fill) {
    setModel(count, {}, std::move(heights), std::move(fill));
}

void ListView::setModel(long count, std::vector<float> lead, std::vector<float> heights, RowFill fill) {
    // One row of zero height keeps the period non-empty: the modulo below needs a divisor, and
    // measureRows and rowEnd tell this mode by it.
    if (heights.empty()) heights.push_back(0);
    startModel(
        count,
        [this](long i) {
            // With one leading row and a period of 30, 50, 50, row 4 gives (4 − 1) % 3 = 0 and so
            // height 30. The width is read at each call and follows the list's current one.
            const size_t k = static_cast<size_t>(i);
            return Size(getContentSize().width,
                        k < lead_.size() ? lead_[k] : period_[(k - lead_.size()) % period_.size()]);
        },
        std::move(fill));
    // Stored only after startModel, whose removeAllItems empties both vectors; the size function
    // reads them when called, not when created.
    lead_ = std::move(lead);
    period_ = std::move(heights);
    measureRows();
    doLayout();
}

void ListView::startModel(long count, std::function<Size(long)> sizeOf, RowFill fill) {
    // Has to come first, as it resets model_, count_ and both functions assigned below.
    removeAllItems();
    model_ = true;
    count_ = std::max(count, 0L);
    sizeOf_ = std::move(sizeOf);
    fill_ = std::move(fill);
}

// A repeating period's ends alone, or every row's end.
void ListView::measureRows() {
    periodEnds_.clear();
    leadEnds_.clear();
    ends_.clear();
    float end = 0;
    if (!period_.empty()) {
        // Margins lie between rows only, so none precedes the first. The gap between the leading
        // rows and the first period is added in rowEnd.
        for (size_t k = 0; k < lead_.size(); ++k) {
            end += (k > 0 ? margin_ : 0) + lead_[k];
            leadEnds_.push_back(end);
        }
        end = 0;
        // Heights 30, 50, 50 with margin 10 give the ends 30, 90, 150.
        for (size_t k = 0; k < period_.size(); ++k) {
            end += (k > 0 ? margin_ : 0) + period_[k];
            periodEnds_.push_back(end);
        }
        return;
    }
    // Without a period sizeOf_ is asked once for every row here, so the cost grows with the count.
    ends_.reserve(static_cast<size_t>(count_));
    for (long i = 0; i < count_; ++i) {
        end += (i > 0 ? margin_ : 0) + sizeOf_(i).height;
        ends_.push_back(end);
    }
}

bool ListView::isItemMade(long index) const {
    return getItem(index) != nullptr;
}

void ListView::contentMoved() {
    // moveInnerTo calls this before it fires SCROLLING, so a scroll listener already finds the
    // rows for the new position.
    ScrollView::contentMoved();
    keepRowsNearView();
}

// The rows that touch the window widened by kKeepAhead window heights, found by bisection over
// the rows' edges; only the rows entering or leaving that band are touched.
void ListView::keepRowsNearView() {
    if (!model_ || !getInnerContainer()) return;
    const float view = getContentSize().height;
    // The band, measured down from the content's top.
    const float top = getInnerContainerSize().height + getInnerContainerPosition().y - view;
    // With a window of 200 whose top is 1000 down, the band is 800 … 1400. Rows of 50 without
    // margin then give first = 15, which ends at exactly 800, and end = 29, which starts at 1450.
    const float near = top - kKeepAhead * view, far = top + view + kKeepAhead * view;
    const long first = firstWhere(0, count_, [&](long i) { return rowEnd(i) >= near; });
    const long end = firstWhere(first, count_, [&](long i) { return rowStart(i) > far; });
    const long liveEnd = liveFirst_ + static_cast<long>(live_.size());
    // Most small moves leave the band's rows unchanged and stop here. It also ends a nested call
    // made from `fill` while the band is the same.
    if (first == liveFirst_ && end == liveEnd) return;
    // makeRow runs the caller's `fill`, which could release the last outside reference to the
    // list.
    RefGuard<ListView> keep(this);
    std::vector<Widget*> next(static_cast<size_t>(end - first), nullptr);
    // Rows leaving the band are dropped before new ones are made, so their layouts can be reused
    // at once. Null slots in `next` mark the rows still to make.
    for (long i = liveFirst_; i < liveEnd; ++i) {
        Widget* row = live_[static_cast<size_t>(i - liveFirst_)];
        if (i >= first && i < end)
            next[static_cast<size_t>(i - first)] = row;
        else
            dropRow(row);
    }
    // The new range is in force before any `fill` runs. While a row is being filled its own slot
    // is still null, so getItem does not return it yet.
    live_.swap(next);
    liveFirst_ = first;
    for (long i = first; i < end; ++i)
        if (!live_[static_cast<size_t>(i - first)]) live_[static_cast<size_t>(i - first)] = makeRow(i);
}

// A row's layout, placed and on stage, its content made; retained by the caller's slot.
Widget* ListView::makeRow(long index) {
    Widget* row = nullptr;
    if (!spare_.empty()) {
        // A spare layout brings the list's reference along with it; a new one is retained below to
        // match.
        row = spare_.back();
        spare_.pop_back();
    } else {
        row = Layout::create();
        if (!row) return nullptr;
        row->retain();
    }
    // The size comes before placeRow, which reads the bounding box.
    row->setContentSize(sizeOf_(index));
    placeRow(index, row);
    getInnerContainer()->addChild(row);
    // The copy keeps the function alive through the call even if fill_ is replaced or cleared
    // meanwhile.
    RowFill fill = fill_;
    fill(index, row);
    return row;
}

void ListView::dropRow(Widget* row) {
    if (!row) return;
    row->removeFromParent();
    // Emptied so that the next `fill` starts from a bare layout; makeRow sets its size and
    // position again.
    row->removeAllChildren();
    // A few spare layouts cover a screenful scrolled in at once; the rest go.
    if (spare_.size() < 16)
        spare_.push_back(row);
    else
        row->release();
}

// A model's row keeps its box's top-left on the row's edge, as items pushed whole do.
void ListView::placeRow(long index, Widget* row) {
    Rect box = row->getBoundingBox();
    // Edges are measured downwards but positions upwards: in content 1000 high, a row ending at
    // 220 has its bottom at 780.
    const float bottom = getInnerContainerSize().height - rowEnd(index);
    row->setPosition(Vec2(0, bottom) + row->getPosition() - box.origin);
}

float ListView::rowStart(long index) const {
    return index == 0 ? 0 : rowEnd(index - 1) + margin_;
}

float ListView::rowEnd(long index) const {
    if (periodEnds_.empty()) return ends_[static_cast<size_t>(index)];
    const long lead = static_cast<long>(leadEnds_.size());
    if (index < lead) return leadEnds_[static_cast<size_t>(index)];
    // With a leading row of 20, margin 10 and period ends 30, 90, 150, row 4 has base 30 and i =
    // 3: one whole period adds 160 and the first row 30, so it ends at 220.
    const float base = lead > 0 ? leadEnds_.back() + margin_ : 0;
    const long period = static_cast<long>(periodEnds_.size()), i = index - lead;
    return base + static_cast<float>(i / period) * (periodEnds_.back() + margin_) +
           periodEnds_[static_cast<size_t>(i % period)];
}

// Every row in order: its widget, or one made for the moment and taken away again.
void ListView::dumpRows(const std::function<void(const Node&)>& visit) {
    RefGuard<ListView> keep(this);
    for (long i = 0; i < count_; ++i) {
        if (Widget* row = getItem(i)) {
            visit(*row);
        } else if (Widget* made = makeRow(i)) {
            visit(*made);
            dropRow(made);
        }
    }
}

void ListView::insertCustomItem(Widget* item, long index) {
    if (model_) {
        log("ui: ListView rows come from its model; an item added by hand is ignored");
        return;
    }
    if (!item) {
        log("ui: ListView item is null; nothing added");
        return;
    }
    if (getIndex(item) >= 0) {
        log("ui: ListView item added twice; ignored");
        return;
    }
    // Out-of-range positions are pulled in: with 3 items, −5 inserts at the front and 99 appends.
    index = std::clamp(index, 0L, static_cast<long>(items_.size()));
    item->retain();
    items_.insert(items_.begin() + index, item);
    getInnerContainer()->addChild(item);
    doLayout();
}

void ListView::removeItem(long index) {
    if (model_) {
        log("ui: ListView rows come from its model; removing one by hand is ignored");
        return;
    }
    Widget* item = getItem(index);
    // Also covers removeLastItem on an empty list, which passes −1.
    if (!item) return;
    items_.erase(items_.begin() + index);
    // The list's own reference keeps the item alive until it has left its parent.
    item->removeFromParent();
    item->release();
    if (selected_ >= static_cast<long>(items_.size())) selected_ = -1;
    doLayout();
}

void ListView::removeAllItems() {
    for (Widget* item : items_) {
        item->removeFromParent();
        item->release();
    }
    items_.clear();
    for (Widget* row : live_) {
        row->removeFromParent();
        row->release();
    }
    live_.clear();
    // Cleared before doLayout, which then takes the path for pushed items and shrinks the content
    // to the window. Layouts in spare_ stay for a later model.
    model_ = false;
    count_ = 0;
    sizeOf_ = nullptr;
    fill_ = nullptr;
    ends_.clear();
    periodEnds_.clear();
    period_.clear();
    leadEnds_.clear();
    lead_.clear();
    liveFirst_ = 0;
    selected_ = -1;
    doLayout();
}

Widget* ListView::getItem(long index) const {
    if (model_) {
        // With liveFirst_ 15 and 14 live rows, index 20 is slot 5, while index 29 is slot 14 and
        // gives null.
        const long at = index - liveFirst_;
        return at >= 0 && at < static_cast<long>(live_.size()) ? live_[static_cast<size_t>(at)] : nullptr;
    }
    if (index < 0 || index >= static_cast<long>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void ListView::jumpToItem(long index) {
    if (index < 0 || index >= getItemCount()) return;
    const size_t i = static_cast<size_t>(index);
    const float top =
        model_ ? getInnerContainerSize().height - rowStart(index) : items_[i]->getBoundingBox().maxY();
    const float view = getContentSize().height;
    const float lowest = std::min(view - getInnerContainerSize().height, 0.0f);
    // Content 1000 high in a window of 200 moves to −500 for a row starting at 300; one starting
    // at 950 would need 150 and stops at 0.
    setInnerContainerPosition(Vec2(getInnerContainerPosition().x, std::clamp(view - top, lowest, 0.0f)));
}

void ListView::scrollToShowItem(long index) {
    if (index < 0 || index >= getItemCount()) return;
    if (!model_) {
        scrollToShow(getItem(index));
        return;
    }
    const float height = rowEnd(index) - rowStart(index);
    const float bottom = getInnerContainerSize().height - rowEnd(index);
    const Size size = sizeOf_(index);
    // The box is built from the row's edges in the container's space, then converted, since
    // scrollToShow compares world rectangles.
    scrollToShow(getInnerContainer()->nodeToWorldTransform().applyRect(Rect(0, bottom, size.width, height)));
}

long ListView::getIndex(const Widget* item) const {
    if (!item) return -1;
    if (model_) {
        auto it = std::find(live_.begin(), live_.end(), item);
        return it == live_.end() ? -1 : liveFirst_ + static_cast<long>(it - live_.begin());
    }
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    // The stored edges include the margin, so they must be measured again before the layout.
    if (model_) measureRows();
    doLayout();
}

// Items keep their anchors: each is placed so that its box's top-left meets the running edge.
void ListView::doLayout() {
    if (!getInnerContainer()) return;
    if (model_) {
        setInnerContainerSize(Size(getContentSize().width, count_ > 0 ? rowEnd(count_ - 1) : 0));
        // The resize above may have changed the content's height, from which every row's position
        // is counted up, so rows kept alive are placed again.
        for (size_t k = 0; k < live_.size(); ++k) placeRow(liveFirst_ + static_cast<long>(k), live_[k]);
        keepRowsNearView();
        return;
    }
    float total = 0;
    for (size_t i = 0; i < items_.size(); ++i)
        total += items_[i]->getBoundingBox().size.height + (i > 0 ? margin_ : 0);
    setInnerContainerSize(Size(getContentSize().width, total));
    // Read back because the container is never lower than the window: items of 50 and 30 with
    // margin 10 total 90, but in a window of 200 their bottoms are at 150 and 110.
    float y = getInnerContainerSize().height;
    for (Widget* item : items_) {
        Rect box = item->getBoundingBox();
        Vec2 offset = item->getPosition() - box.origin;
        y -= box.size.height;
        item->setPosition(Vec2(0, y) + offset);
        y -= margin_;
    }
}

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    doLayout();
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(type, sender, touch);
    // A cancelled press, as when a drag takes the touch over, leaves the selection as it was and
    // fires nothing.
    if (type != TouchEventType::BEGAN && type != TouchEventType::ENDED) return;
    long index = itemHolding(sender);
    if (index < 0) return;
    selected_ = index;
    fireSelection(type == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                : EventType::ON_SELECTED_ITEM_END);
}

void ListView::describe(NodeInfo& info) const {
    ScrollView::describe(info);
    info.extra.emplace_back("selectedIndex", std::to_string(selected_));
}

long ListView::itemHolding(const Widget* widget) const {
    for (const Node* n = widget; n; n = n->getParent()) {
        // Climbs to the ancestor directly inside the inner container, so a button deep in a row
        // still names that row.
        if (n->getParent() == getInnerContainer()) return getIndex(dynamic_cast<const Widget*>(n));
    }
    return -1;
}

void ListView::fireSelection(EventType type) {
    if (!selectionCallback_) return;
    // The listener may release the list or replace the callback, so both are held for the length
    // of the call.
    RefGuard<ListView> keep(this);
    SelectionCallback callback = selectionCallback_;
    callback(this, type);
}

}  // namespace stage::ui
