#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Clock.h"
#include "base/Log.h"
#include "input/Touch.h"

namespace stage::ui {

namespace {
// Velocity comes from the last moves within this window before the release.
constexpr long long kVelocityWindowMs = 100;
constexpr float kMaxVelocity = 6000;     // points per second
constexpr float kMinGlideVelocity = 30;  // slower releases just stop (or bounce back)
constexpr float kFriction = 3;           // per second: the glide loses 95% of its speed in 1 s
constexpr float kOvershootBrake = 25;    // per second, beyond an end
constexpr float kBounceRate = 12;        // per second: the spring back closes 1 − e^(−12 t) of the gap
constexpr float kRestDistance = 0.5f;    // points; closer than this to the end is at rest
constexpr float kEdgeEpsilon = 0.01f;
}  // namespace

ScrollView* ScrollView::create() {
    return createAutoreleased(new ScrollView());
}

ScrollView::~ScrollView() {
    for (Widget* child : pressedChildren_) child->release();
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    inner_ = makeInnerContainer();
    if (!inner_) return false;
    // A long list or page costs only what shows in the window.
    inner_->setCullsChildrenToParent(true);
    Layout::addChild(inner_);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

Layout* ScrollView::makeInnerContainer() {
    return Layout::create();
}

void ScrollView::setDirection(Direction direction) {
    if (direction == Direction::HORIZONTAL || direction == Direction::BOTH) {
        log("ui: ScrollView scrolls vertically only; direction %d taken as vertical",
            static_cast<int>(direction));
        direction = Direction::VERTICAL;
    }
    direction_ = direction;
}

void ScrollView::setContentSize(const Size& size) {
    float oldHeight = getContentSize().height;
    Layout::setContentSize(size);
    if (inner_) resizeInner(oldHeight);
}

void ScrollView::setInnerContainerSize(const Size& size) {
    requestedInner_ = size;
    resizeInner(getContentSize().height);
}

// The gap between the window's top and the content's top stays as it was (none in a fresh view).
void ScrollView::resizeInner(float oldViewHeight) {
    const Size& view = getContentSize();
    float fromTop = oldViewHeight - (inner_->getPositionY() + inner_->getContentSize().height);
    Size grown(std::max(requestedInner_.width, view.width), std::max(requestedInner_.height, view.height));
    inner_->setContentSize(grown);
    inner_->setPosition(0, clampOffset(view.height - grown.height - fromTop));
    contentMoved();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    inner_->setPosition(position.x, inner_->getPositionY());
    moveInnerTo(position.y);
}

void ScrollView::jumpToTop() {
    stopMotion();
    moveInnerTo(topOffset());
}

void ScrollView::jumpToBottom() {
    stopMotion();
    moveInnerTo(0);
}

void ScrollView::scrollToShow(const Node* node) {
    if (node) scrollToShow(node->worldBounds());
}

void ScrollView::scrollToShow(const Rect& shown) {
    Rect window = worldBounds();
    float dy = 0;  // how far the content moves up
    if (shown.maxY() > window.maxY() || shown.size.height > window.size.height)
        dy = window.maxY() - shown.maxY();
    else if (shown.minY() < window.minY())
        dy = window.minY() - shown.minY();
    if (dy == 0) return;
    stopMotion();
    moveInnerTo(clampOffset(inner_->getPositionY() + dy));
}

// Presses on children are remembered so that a drag can take them over.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch*) {
    if (type == TouchEventType::BEGAN) {
        if (std::find(pressedChildren_.begin(), pressedChildren_.end(), sender) == pressedChildren_.end()) {
            sender->retain();
            pressedChildren_.push_back(sender);
        }
    } else if (type != TouchEventType::MOVED) {
        dropChild(sender);
    }
}

void ScrollView::describe(NodeInfo& info) const {
    Layout::describe(info);
    char buf[96];
    Vec2 offset = inner_->getPosition();
    std::snprintf(buf, sizeof buf, "[%g,%g]", offset.x, offset.y);
    info.extra.emplace_back("scrollOffset", buf);
    const Size& inner = inner_->getContentSize();
    std::snprintf(buf, sizeof buf, "[%g,%g]", inner.width, inner.height);
    info.extra.emplace_back("innerSize", buf);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!Layout::onTouchBegan(touch)) return false;
    // Children whose touch ended without telling us (a scene reset) are forgotten here.
    std::vector<Widget*> stale;
    for (Widget* child : pressedChildren_)
        if (!child->hasTouch()) stale.push_back(child);
    for (Widget* child : stale) dropChild(child);
    // A finger put on gliding content only stops it: whatever it landed on was not aimed at. The
    // short spring back from an end is no glide; a tap then still reaches what it lands on.
    bool wasMoving = motion_ == Motion::Glide;
    stopMotion();
    dragging_ = false;
    topReported_ = bottomReported_ = false;
    samples_.clear();
    samples_.push_back({clock::nowMs(), convertToNodeSpace(touch->getLocation()).y});
    if (wasMoving) takeOverFromChildren(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    RefGuard<ScrollView> keep(this);
    Layout::onTouchMoved(touch);
    if (!hasTouch() || direction_ == Direction::NONE) return;
    Vec2 from = touch->getStartLocation(), at = touch->getLocation();
    if (!dragging_) {
        if (std::hypot(at.x - from.x, at.y - from.y) <= kDragThreshold) return;
        dragging_ = true;
        float shown = inner_->getPositionY(), end = clampOffset(shown);
        fingerOffset_ = end + (shown - end) * 2;
        takeOverFromChildren(touch);
    }
    float y = convertToNodeSpace(at).y;
    dragBy(y - convertToNodeSpace(touch->getPreviousLocation()).y);
    long long now = clock::nowMs();
    samples_.push_back({now, y});
    while (samples_.size() > 2 && now - samples_.front().ms > kVelocityWindowMs)
        samples_.erase(samples_.begin());
}

void ScrollView::onTouchEnded(Touch* touch) {
    RefGuard<ScrollView> keep(this);
    bool mine = hasTouch();
    Layout::onTouchEnded(touch);
    if (!mine) return;
    samples_.push_back({clock::nowMs(), convertToNodeSpace(touch->getLocation()).y});
    endDrag();
}

void ScrollView::onTouchCancelled(Touch* touch) {
    RefGuard<ScrollView> keep(this);
    bool mine = hasTouch();
    Layout::onTouchCancelled(touch);
    if (!mine) return;
    samples_.clear();
    endDrag();
}

bool ScrollView::onWheel(Vec2 at, float notches) {
    if (!isEnabled() || !isVisibleOnStage() || !hitTest(at)) return false;
    if (dragging_ || direction_ == Direction::NONE) return true;
    RefGuard<ScrollView> keep(this);
    stopMotion();
    float from = inner_->getPositionY();
    float to = clampOffset(from - notches * kWheelStep);
    if (to == from) return true;
    moveInnerTo(to);
    fireScroll(EventType::SCROLLING_ENDED);
    return true;
}

void ScrollView::fireScroll(EventType type) {
    if (!scrollCallback_) return;
    RefGuard<ScrollView> keep(this);
    ScrollCallback callback = scrollCallback_;
    callback(this, type);
}

float ScrollView::topOffset() const {
    return getContentSize().height - inner_->getContentSize().height;
}

float ScrollView::clampOffset(float y) const {
    return std::clamp(y, std::min(topOffset(), 0.f), 0.f);
}

void ScrollView::moveInnerTo(float y) {
    float previous = inner_->getPositionY();
    if (y == previous) return;
    inner_->setPosition(inner_->getPositionX(), y);
    contentMoved();
    fireScroll(EventType::SCROLLING);
    // An end is reached by moving towards it from inside, up to it or past it; springing back from
    // beyond an end reaches nothing. Content shorter than the window has both ends in one place,
    // so the direction of the move tells which one was reached. Each end is told once per touch
    // (or glide) until the content leaves it again.
    float top = topOffset();
    if (y > top + kEdgeEpsilon) topReported_ = false;
    if (y < -kEdgeEpsilon) bottomReported_ = false;
    const bool fromBeyondTop = previous < top - kEdgeEpsilon;
    const bool fromBeyondBottom = previous > kEdgeEpsilon;
    if (y < previous && y <= top + kEdgeEpsilon && !fromBeyondBottom && !topReported_) {
        topReported_ = true;
        fireScroll(EventType::SCROLL_TO_TOP);
    }
    if (y > previous && y >= -kEdgeEpsilon && !fromBeyondTop && !bottomReported_) {
        bottomReported_ = true;
        fireScroll(EventType::SCROLL_TO_BOTTOM);
    }
}

// Beyond an end the content follows the finger at half speed, never further than half the window;
// without bounce it stops at the end. The finger's own offset is kept so that the way back is the
// same curve as the way out.
void ScrollView::dragBy(float dy) {
    fingerOffset_ += dy;
    float end = clampOffset(fingerOffset_);
    if (!bounce_) {
        fingerOffset_ = end;
        moveInnerTo(end);
        return;
    }
    float limit = getContentSize().height / 2;
    moveInnerTo(end + std::clamp((fingerOffset_ - end) * 0.5f, -limit, limit));
}

void ScrollView::endDrag() {
    bool wasDragging = dragging_;
    dragging_ = false;
    velocity_ = 0;
    if (!samples_.empty()) {
        long long last = samples_.back().ms;
        std::erase_if(samples_, [last](const Sample& s) { return last - s.ms > kVelocityWindowMs; });
    }
    if (wasDragging && inertia_ && samples_.size() >= 2) {
        const Sample& first = samples_.front();
        const Sample& last = samples_.back();
        if (last.ms > first.ms)
            velocity_ = (last.y - first.y) * 1000.f / static_cast<float>(last.ms - first.ms);
        velocity_ = std::clamp(velocity_, -kMaxVelocity, kMaxVelocity);
    }
    samples_.clear();
    float y = inner_->getPositionY();
    if (std::abs(velocity_) >= kMinGlideVelocity && direction_ != Direction::NONE)
        startMotion(Motion::Glide);
    else if (std::abs(clampOffset(y) - y) > 0)
        startMotion(Motion::BounceBack);
    else if (wasDragging)
        fireScroll(EventType::SCROLLING_ENDED);
}

void ScrollView::startMotion(Motion motion) {
    if (motion == Motion::BounceBack) {
        float y = inner_->getPositionY();
        fireScroll(y < clampOffset(y) ? EventType::BOUNCE_TOP : EventType::BOUNCE_BOTTOM);
    }
    motion_ = motion;
    if (!isScheduled("scroll")) schedule([this](float dt) { step(dt); }, "scroll");
}

void ScrollView::stopMotion() {
    motion_ = Motion::None;
    velocity_ = 0;
    if (isScheduled("scroll")) unschedule("scroll");
}

void ScrollView::step(float dt) {
    RefGuard<ScrollView> keep(this);
    float y = inner_->getPositionY();
    float end = clampOffset(y);
    if (motion_ == Motion::Glide) {
        velocity_ *= std::exp(-(end != y ? kOvershootBrake : kFriction) * dt);
        float next = y + velocity_ * dt;
        float nextEnd = clampOffset(next);
        if (!bounce_ && nextEnd != next) {
            moveInnerTo(nextEnd);
            stopMotion();
            fireScroll(EventType::SCROLLING_ENDED);
            return;
        }
        moveInnerTo(next);
        if (nextEnd != next) {
            bool outward = (next - nextEnd) * velocity_ > 0;
            if (!outward || std::abs(velocity_) < kMinGlideVelocity ||
                std::abs(next - nextEnd) > getContentSize().height / 2)
                startMotion(Motion::BounceBack);
        } else if (std::abs(velocity_) < kMinGlideVelocity) {
            stopMotion();
            fireScroll(EventType::SCROLLING_ENDED);
        }
        return;
    }
    if (motion_ == Motion::BounceBack) {
        float next = y + (end - y) * (1 - std::exp(-kBounceRate * dt));
        if (std::abs(end - next) < kRestDistance) next = end;
        moveInnerTo(next);
        if (next == end) {
            stopMotion();
            fireScroll(EventType::SCROLLING_ENDED);
        }
        return;
    }
    stopMotion();
}

void ScrollView::takeOverFromChildren(Touch* touch) {
    std::vector<Widget*> pressed = pressedChildren_;
    for (Widget* child : pressed) child->retain();
    for (Widget* child : pressed) child->cancelTouch(touch);
    for (Widget* child : pressed) {
        dropChild(child);
        child->release();
    }
}

void ScrollView::dropChild(Widget* child) {
    auto it = std::find(pressedChildren_.begin(), pressedChildren_.end(), child);
    if (it == pressedChildren_.end()) return;
    pressedChildren_.erase(it);
    child->release();
}

}  // namespace stage::ui
