#include "ui/ListView.h"

#include <algorithm>
#include <string>

#include "base/Log.h"

namespace stage::ui {

ListView* ListView::create() {
    return createAutoreleased(new ListView());
}

ListView::~ListView() {
    for (Widget* item : items_) item->release();
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<long>(items_.size()));
}

void ListView::pushBackLazyItems(long count, const std::function<Size(long)>& sizeOf, ItemFill fill) {
    fill_ = std::move(fill);
    for (long i = 0; i < count; ++i) {
        Layout* item = Layout::create();
        if (!item) continue;
        item->setContentSize(sizeOf(i));
        item->retain();
        items_.push_back(item);
        unfilled_.push_back(true);
        ++unfilledCount_;
        getInnerContainer()->addChild(item);
    }
    doLayout();
}

bool ListView::isItemFilled(long index) const {
    return getItem(index) && !unfilled_[static_cast<size_t>(index)];
}

void ListView::contentMoved() {
    ScrollView::contentMoved();
    fillNearView();
}

void ListView::fillNearView() {
    if (unfilledCount_ == 0 || !fill_ || !getInnerContainer()) return;
    const float view = getContentSize().height;
    // The window in the inner container's space, widened by the distance filled ahead.
    const float low = -getInnerContainerPosition().y - kFillAhead * view;
    const float high = -getInnerContainerPosition().y + view + kFillAhead * view;
    RefGuard<ListView> keep(this);
    for (size_t i = 0; i < items_.size() && unfilledCount_ > 0; ++i) {
        if (!unfilled_[i]) continue;
        Widget* item = items_[i];
        Rect box = item->getBoundingBox();
        if (box.maxY() < low || box.minY() > high) continue;
        unfilled_[i] = false;
        --unfilledCount_;
        ItemFill fill = fill_;
        fill(static_cast<long>(i), item);
    }
}

void ListView::insertCustomItem(Widget* item, long index) {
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
    unfilled_.insert(unfilled_.begin() + index, false);
    getInnerContainer()->addChild(item);
    doLayout();
}

void ListView::removeItem(long index) {
    Widget* item = getItem(index);
    if (!item) return;
    items_.erase(items_.begin() + index);
    unfilledCount_ -= unfilled_[static_cast<size_t>(index)];
    unfilled_.erase(unfilled_.begin() + index);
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
    unfilled_.clear();
    unfilledCount_ = 0;
    selected_ = -1;
    doLayout();
}

Widget* ListView::getItem(long index) const {
    if (index < 0 || index >= static_cast<long>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)];
}

long ListView::getIndex(const Widget* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    doLayout();
}

// Items keep their anchors: each is placed so that its box's top-left meets the running edge.
void ListView::doLayout() {
    if (!getInnerContainer()) return;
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
    fillNearView();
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
