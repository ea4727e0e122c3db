// The base of the UI widgets: a node that can claim touches (when touch enabled, enabled and visible),
// hit-tested on its content box, and reports began / moved / ended / cancelled to its listener.
#pragma once
#include <functional>

#include "scene/Node.h"

namespace stage {
class Touch;
class TouchListener;
}  // namespace stage

namespace stage::ui {

class Widget : public Node {
public:
    // ENDED: released over the widget; CANCELED: released elsewhere, or taken over by a scroll.
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    // Where an image comes from; only local files exist on this engine.
    enum class TextureResType { LOCAL, PLIST };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    ~Widget() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget claims no touch.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // True while a claimed touch lies over the widget.
    bool isHighlighted() const { return highlighted_; }
    // Swallowing hides a claimed touch from what lies below; widgets inside a scroll view never
    // swallow, so that the scroll view sees the drag too.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    // Fired after ENDED.
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // Inside its content box and inside every clipping container above it (world point).
    bool hitTest(const Vec2& world) const;
    // Ends the widget's current touch as CANCELED (a scroll view taking the drag over).
    void cancelTouch(Touch* touch);

    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "Widget"; }
    void describe(NodeInfo& info) const override;

    // A container above that sees its children's touches (scroll and list views).
    virtual bool interceptsChildTouches() const { return false; }
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Whether this widget clips its children to its rect (and so what can be touched in it).
    virtual bool isClippingEnabled() const { return false; }
    // True while the widget holds a touch it claimed.
    bool hasTouch() const { return claimed_; }

    void onVisitBegin(Renderer& renderer, const DrawState& state) override;
    void onVisitEnd(Renderer& renderer, const DrawState& state) override;

protected:
    Widget() = default;
    bool init() override;

    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // A wheel over the widget; true takes it (a scroll view scrolls). Plain widgets let it pass.
    virtual bool onWheel(Vec2 at, float notches) {
        (void)at, (void)notches;
        return false;
    }
    // The pressed look follows the finger; buttons swap images here.
    virtual void onPressStateChanged() {}

private:
    void setHighlighted(bool highlighted);
    void fire(TouchEventType type, Touch* touch);
    Widget* interceptingAncestor() const;
    void updateSwallow();

    TouchListener* listener_ = nullptr;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool claimed_ = false;
    bool swallow_ = true;
    bool pushedClip_ = false;
};

}  // namespace stage::ui
