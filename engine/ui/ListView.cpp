#include "ui/ListView.h"

#include <algorithm>
#include <string>

#include "base/Log.h"

namespace stage::ui {
namespace {

// The first index of [from, to) where `holds` turns true (it is false, then true, over the range).
template <class Pred>
long firstWhere(long from, long to, Pred holds) {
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
    for (Widget* item : items_)
        if (item) item->release();
    for (Widget* row : spare_) row->release();
}

Layout* ListView::makeInnerContainer() {
    return RowContainer::create(this);
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<long>(items_.size()));
}

void ListView::setModel(long count, std::function<Size(long)> sizeOf, RowFill fill) {
    removeAllItems();
    model_ = true;
    sizeOf_ = std::move(sizeOf);
    fill_ = std::move(fill);
    count = std::max(count, 0L);
    items_.assign(static_cast<size_t>(count), nullptr);
    heights_.resize(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) heights_[static_cast<size_t>(i)] = sizeOf_(i).height;
    doLayout();
}

bool ListView::isItemMade(long index) const {
    return getItem(index) != nullptr;
}

void ListView::contentMoved() {
    ScrollView::contentMoved();
    keepRowsNearView();
}

// The rows that touch the window widened by kKeepAhead window heights, found by bisection over
// the rows' bottoms; only the rows entering or leaving that band are touched.
void ListView::keepRowsNearView() {
    if (!model_ || !getInnerContainer()) return;
    const float view = getContentSize().height;
    const float low = -getInnerContainerPosition().y - kKeepAhead * view;
    const float high = -getInnerContainerPosition().y + view + kKeepAhead * view;
    const long count = static_cast<long>(items_.size());
    // Bottoms fall with the index: the first row whose bottom is at or below the band's top, and
    // the first after it whose top is below the band's bottom.
    const long first = firstWhere(0, count, [&](long i) { return bottoms_[size_t(i)] <= high; });
    const long end =
        firstWhere(first, count, [&](long i) { return bottoms_[size_t(i)] + heights_[size_t(i)] < low; });
    RefGuard<ListView> keep(this);
    for (long i = liveFirst_; i < liveEnd_; ++i)
        if (i < first || i >= end) dropRow(i);
    for (long i = first; i < end; ++i)
        if (!items_[size_t(i)]) makeRow(i);
    liveFirst_ = first;
    liveEnd_ = end;
}

void ListView::makeRow(long index) {
    Widget* row = nullptr;
    if (!spare_.empty()) {
        row = spare_.back();
        spare_.pop_back();
    } else {
        row = Layout::create();
        if (!row) return;
        row->retain();
    }
    row->setContentSize(sizeOf_(index));
    items_[static_cast<size_t>(index)] = row;
    placeRow(index);
    getInnerContainer()->addChild(row);
    RowFill fill = fill_;
    fill(index, row);
}

void ListView::dropRow(long index) {
    Widget*& row = items_[static_cast<size_t>(index)];
    if (!row) return;
    row->removeFromParent();
    row->removeAllChildren();
    // A few spare layouts cover a screenful scrolled in at once; the rest go.
    if (spare_.size() < 16)
        spare_.push_back(row);
    else
        row->release();
    row = nullptr;
}

// A model's row keeps its box's top-left on the row's edge, as items pushed whole do.
void ListView::placeRow(long index) {
    Widget* row = items_[static_cast<size_t>(index)];
    Rect box = row->getBoundingBox();
    row->setPosition(Vec2(0, bottoms_[static_cast<size_t>(index)]) + row->getPosition() - box.origin);
}

// Every row in order: its widget, or one made for the moment and taken away again.
void ListView::dumpRows(const std::function<void(const Node&)>& visit) {
    RefGuard<ListView> keep(this);
    for (long i = 0; i < static_cast<long>(items_.size()); ++i) {
        if (Widget* row = items_[static_cast<size_t>(i)]) {
            visit(*row);
            continue;
        }
        makeRow(i);
        Widget* row = items_[static_cast<size_t>(i)];
        if (!row) continue;
        visit(*row);
        dropRow(i);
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
    if (!item) return;
    items_.erase(items_.begin() + index);
    item->removeFromParent();
    item->release();
    if (selected_ >= static_cast<long>(items_.size())) selected_ = -1;
    doLayout();
}

void ListView::removeAllItems() {
    for (Widget* item : items_) {
        if (!item) continue;
        item->removeFromParent();
        item->release();
    }
    items_.clear();
    model_ = false;
    sizeOf_ = nullptr;
    fill_ = nullptr;
    heights_.clear();
    bottoms_.clear();
    liveFirst_ = liveEnd_ = 0;
    selected_ = -1;
    doLayout();
}

Widget* ListView::getItem(long index) const {
    if (index < 0 || index >= static_cast<long>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void ListView::jumpToItem(long index) {
    if (index < 0 || index >= static_cast<long>(items_.size())) return;
    const size_t i = static_cast<size_t>(index);
    const float top = model_ ? bottoms_[i] + heights_[i] : items_[i]->getBoundingBox().maxY();
    const float view = getContentSize().height;
    const float lowest = std::min(view - getInnerContainerSize().height, 0.0f);
    setInnerContainerPosition(Vec2(getInnerContainerPosition().x, std::clamp(view - top, lowest, 0.0f)));
}

long ListView::getIndex(const Widget* item) const {
    if (!item) return -1;
    // A model's widgets are all in the live band.
    auto from = items_.begin() + (model_ ? liveFirst_ : 0);
    auto to = model_ ? items_.begin() + liveEnd_ : items_.end();
    auto it = std::find(from, to, item);
    return it == to ? -1 : static_cast<long>(it - items_.begin());
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    doLayout();
}

// Items keep their anchors: each is placed so that its box's top-left meets the running edge.
void ListView::doLayout() {
    if (!getInnerContainer()) return;
    if (model_) {
        float total = 0;
        for (size_t i = 0; i < heights_.size(); ++i) total += heights_[i] + (i > 0 ? margin_ : 0);
        // The bottoms first: sizing the container moves the content, which asks for the rows near.
        float y = std::max(total, getContentSize().height);
        bottoms_.resize(heights_.size());
        for (size_t i = 0; i < heights_.size(); ++i) {
            y -= heights_[i];
            bottoms_[i] = y;
            y -= margin_;
        }
        for (long i = liveFirst_; i < liveEnd_; ++i)
            if (items_[static_cast<size_t>(i)]) placeRow(i);
        setInnerContainerSize(Size(getContentSize().width, total));
        keepRowsNearView();
        return;
    }
    float total = 0;
    for (size_t i = 0; i < items_.size(); ++i)
        total += items_[i]->getBoundingBox().size.height + (i > 0 ? margin_ : 0);
    setInnerContainerSize(Size(getContentSize().width, total));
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
        if (n->getParent() == getInnerContainer()) return getIndex(dynamic_cast<const Widget*>(n));
    }
    return -1;
}

void ListView::fireSelection(EventType type) {
    if (!selectionCallback_) return;
    RefGuard<ListView> keep(this);
    SelectionCallback callback = selectionCallback_;
    callback(this, type);
}

}  // namespace stage::ui
