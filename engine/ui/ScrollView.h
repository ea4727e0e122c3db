// A vertical scroll view: a clipped window (its content size) onto an inner container whose size the
// page sets. Drags past a small threshold scroll it and take the touch over from the widget under
// the finger; it bounces past its ends and glides on after a flick, and a touch on gliding content
// only stops it (the widget under the finger sees its touch cancelled). A fresh view shows the top.
#pragma once
#include <functional>
#include <vector>

#include "ui/Layout.h"

namespace stage::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    // SCROLL_TO_TOP / SCROLL_TO_BOTTOM: the content arrived at that end, or was pulled past it,
    // from inside; BOUNCE_*: it springs back from beyond that end; SCROLLING: it moved;
    // SCROLLING_ENDED: it came to rest.
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        SCROLLING_ENDED
    };
    using ScrollCallback = std::function<void(Ref* sender, EventType type)>;

    // How far a finger moves (design points) before a press becomes a scroll.
    static constexpr float kDragThreshold = 10;
    // How far one notch of a mouse wheel moves the content (design points).
    static constexpr float kWheelStep = 80;

    static ScrollView* create();
    ~ScrollView() override;

    // Only vertical scrolling exists; other directions are logged and scroll vertically.
    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    // The size of the visible window.
    void setContentSize(const Size& size) override;
    Layout* getInnerContainer() const { return inner_; }
    // Never smaller than the window. Keeps the content's top where it was (a fresh view: at the top).
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const { return inner_->getContentSize(); }
    // The inner container's lower-left corner in the view: y runs from (view − inner height), the
    // top of the content showing, to 0, its bottom showing.
    Vec2 getInnerContainerPosition() const { return inner_->getPosition(); }
    void setInnerContainerPosition(const Vec2& position);
    void jumpToTop();
    void jumpToBottom();
    // Moves the content the least that brings `node` (inside the inner container) wholly into the
    // window, or its top when it is taller than the window.
    void scrollToShow(const Node* node);
    // The same for a box of the content in world space (a row that has no node yet).
    void scrollToShow(const Rect& shown);
    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    // Dragged by a finger, gliding or bouncing back.
    bool isScrolling() const { return dragging_ || motion_ != Motion::None; }

    void addEventListener(ScrollCallback callback) { scrollCallback_ = std::move(callback); }

    // Children added through the scroll view go into its inner container.
    void addChild(Node* child) { inner_->addChild(child); }
    void addChild(Node* child, int localZOrder) { inner_->addChild(child, localZOrder); }
    void addChild(Node* child, int localZOrder, int tag) { inner_->addChild(child, localZOrder, tag); }
    Node* getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
    void removeChild(Node* child, bool cleanup = true) { inner_->removeChild(child, cleanup); }
    void removeChildByTag(int tag, bool cleanup = true) { inner_->removeChildByTag(tag, cleanup); }
    void removeAllChildren() { inner_->removeAllChildren(); }

    bool interceptsChildTouches() const override { return true; }
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    const char* typeName() const override { return "ScrollView"; }
    void describe(NodeInfo& info) const override;

protected:
    ScrollView() = default;
    bool init() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    // Under the pointer the wheel moves the content, stopping at its ends; it presses nothing.
    bool onWheel(Vec2 at, float notches) override;
    void fireScroll(EventType type);
    // The content moved in the window or was resized.
    virtual void contentMoved() {}
    // The container the content goes into, made once at init.
    virtual Layout* makeInnerContainer();

private:
    enum class Motion { None, Glide, BounceBack };
    struct Sample {
        long long ms;
        float y;
    };

    void resizeInner(float oldViewHeight);
    float topOffset() const;
    float clampOffset(float y) const;
    void moveInnerTo(float y);
    void dragBy(float dy);
    void endDrag();
    void startMotion(Motion motion);
    void stopMotion();
    void step(float dt);
    void takeOverFromChildren(Touch* touch);
    void dropChild(Widget* child);

    Layout* inner_ = nullptr;
    Size requestedInner_;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool inertia_ = true;
    bool dragging_ = false;
    bool topReported_ = false, bottomReported_ = false;
    Motion motion_ = Motion::None;
    float velocity_ = 0;
    float fingerOffset_ = 0;  // where the content would be without the pull beyond the ends
    std::vector<Sample> samples_;
    std::vector<Widget*> pressedChildren_;
    ScrollCallback scrollCallback_;
};

}  // namespace stage::ui
