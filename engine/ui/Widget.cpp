/*
 * Turns a listener's touch callbacks into widget events. A touch accepted by onTouchBegan() sets
 * claimed_, and the later handlers do nothing without it. Each handler updates the highlight and
 * then calls fire(), which tells the widget's callbacks and the nearest intercepting ancestor.
 * Such an ancestor also turns swallowing off, and clipping ancestors limit where a touch can land.
 */
#include "ui/Widget.h"

#include "input/Touch.h"
#include "render/Renderer.h"

namespace stage::ui {

Widget* Widget::create() {
    return createAutoreleased(new Widget());
}

Widget::~Widget() {
    if (listener_) {
        // The dispatcher may outlive this node for a moment; leave it nothing that points here.
        listener_->onTouchBegan = nullptr;
        listener_->onTouchMoved = nullptr;
        listener_->onTouchEnded = nullptr;
        listener_->onTouchCancelled = nullptr;
        listener_->onWheel = nullptr;
        listener_->setEnabled(false);
        listener_->release();
    }
}

bool Widget::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (enabled && !listener_) {
        listener_ = TouchListener::create();
        // Paired with release() in the destructor. Turning touch off only disables the listener,
        // so it is made once.
        listener_->retain();
        listener_->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
        listener_->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
        listener_->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
        listener_->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
        listener_->onWheel = [this](Vec2 at, float notches) { return onWheel(at, notches); };
        addTouchListener(listener_);
    }
    if (listener_) {
        listener_->setEnabled(enabled);
        updateSwallow();
    }
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    updateSwallow();
}

bool Widget::hitTest(const Vec2& world) const {
    const Size& size = getContentSize();
    // The box is tested in the widget's own space, the clips below in world space: a point on a
    // 100 × 40 widget still misses where a clipping container cuts that part off.
    if (!Rect(0, 0, size.width, size.height).contains(convertToNodeSpace(world))) return false;
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* container = dynamic_cast<Widget*>(p);
        if (container && container->isClippingEnabled() && !container->worldBounds().contains(world))
            return false;
    }
    return true;
}

void Widget::cancelTouch(Touch* touch) {
    if (!claimed_ || !listener_) return;
    // The callbacks run by the cancel may drop the last other reference, and claimed_ is read
    // afterwards.
    RefGuard<Widget> keep(this);
    EventDispatcher::getInstance()->cancelClaim(listener_, *touch);
    // The dispatcher may drop the claim without calling back; the widget still owes its CANCELED.
    if (claimed_) onTouchCancelled(touch);
}

void Widget::onEnter() {
    Node::onEnter();
    updateSwallow();
}

void Widget::onExit() {
    // Dropped without firing CANCELED; later moves or an end of this touch are then ignored.
    claimed_ = false;
    setHighlighted(false);
    Node::onExit();
}

void Widget::describe(NodeInfo& info) const {
    Node::describe(info);
    info.enabled = enabled_;
}

void Widget::interceptTouchEvent(TouchEventType, Widget*, Touch*) {}

void Widget::onVisitBegin(Renderer& renderer, const DrawState&) {
    // Remembered so that onVisitEnd() pops exactly what was pushed, even if clipping is switched
    // during the visit.
    pushedClip_ = isClippingEnabled();
    if (pushedClip_) renderer.pushClip(worldBounds());
}

void Widget::onVisitEnd(Renderer& renderer, const DrawState&) {
    if (pushedClip_) renderer.popClip();
    pushedClip_ = false;
}

bool Widget::onTouchBegan(Touch* touch) {
    if (!enabled_ || !touchEnabled_ || !isVisibleOnStage() || !hitTest(touch->getLocation())) return false;
    // The ancestors may have changed since onEnter().
    updateSwallow();
    claimed_ = true;
    setHighlighted(true);
    fire(TouchEventType::BEGAN, touch);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    if (!claimed_) return;
    setHighlighted(hitTest(touch->getLocation()));
    fire(TouchEventType::MOVED, touch);
}

void Widget::onTouchEnded(Touch* touch) {
    if (!claimed_) return;
    // Cleared before fire(), so a callback that calls cancelTouch() returns at once and the touch
    // gets no second final event.
    claimed_ = false;
    bool inside = hitTest(touch->getLocation());
    setHighlighted(false);
    fire(inside ? TouchEventType::ENDED : TouchEventType::CANCELED, touch);
}

void Widget::onTouchCancelled(Touch* touch) {
    if (!claimed_) return;
    claimed_ = false;
    setHighlighted(false);
    fire(TouchEventType::CANCELED, touch);
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onPressStateChanged();
}

// The widget's own listener hears first, then the container above it; both may remove the widget.
void Widget::fire(TouchEventType type, Touch* touch) {
    RefGuard<Widget> keep(this);
    // Looked up before the callbacks, which may detach the widget and so cut the parent chain.
    Widget* container = interceptingAncestor();
    RefGuard<Widget> keepContainer(container);
    if (touchCallback_) {
        // Called through a copy, because the callback may replace touchCallback_ and would
        // otherwise destroy the function while it runs.
        TouchCallback callback = touchCallback_;
        callback(this, type);
    }
    if (type == TouchEventType::ENDED && clickCallback_) {
        ClickCallback callback = clickCallback_;
        callback(this);
    }
    if (container) container->interceptTouchEvent(type, this, touch);
}

Widget* Widget::interceptingAncestor() const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* widget = dynamic_cast<Widget*>(p);
        if (widget && widget->interceptsChildTouches()) return widget;
    }
    return nullptr;
}

void Widget::updateSwallow() {
    // swallow_ keeps what the caller asked for, so a widget moved out of an intercepting container
    // swallows again at the next update.
    if (listener_) listener_->setSwallowTouches(swallow_ && !interceptingAncestor());
}

}  // namespace stage::ui
