/*
 * Keeps a tree of retained children and walks it to draw, handing transform, colour and opacity
 * down from parent to child. Setters report a changed value to the director, which keeps track of
 * whether a drawing is owed. Steps, actions and touch listeners are registered elsewhere under the
 * node, so its destructor withdraws them. Children enter and leave the stage with their parent,
 * and siblings are ordered by z, then by arrival number.
 */
#include "scene/Node.h"

#include <algorithm>

#include "base/Log.h"
#include "input/Touch.h"
#include "render/Renderer.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"

namespace stage {

unsigned Node::nextArrival_ = 0;

Node::Node() = default;

Node::~Node() {
    if (hasListeners_) EventDispatcher::getInstance()->removeListenersForOwner(this);
    Scheduler::getInstance()->unscheduleAll(this);
    Scheduler::getInstance()->removeAllActions(this);
    // A child that someone else still retains lives on, so its parent pointer is cleared before
    // the release; otherwise it would point to a destroyed node.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

Node* Node::create() {
    return createAutoreleased(new Node());
}

void Node::addChild(Node* child) {
    // The shorter overloads pass on the z and tag the child already has, so values set before
    // adding are kept. A null child gets placeholders here and is turned away by the full
    // overload.
    addChild(child, child ? child->z_ : 0, child ? child->tag_ : -1);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : -1);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        log("Node: a child that already has a parent was not added again");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->z_ = localZOrder;
    child->tag_ = tag;
    child->arrival_ = nextArrival_++;
    children_.push_back(child);
    drawOrderValid_ = false;
    changed();
    // Comes last, so that the child's onEnter already sees its parent, z and tag. Under a parent
    // that is off the stage, the child enters later, with that parent.
    if (running_) child->onEnter();
}

// Searches in the order of adding, not of drawing, and the first match wins. Since -1 is the
// default tag, asking for -1 finds the first untagged child.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

// The child leaves the list first, but keeps its parent pointer through onExit and cleanup. The
// release comes last because it may destroy the child. Without cleanup, its steps and actions stay
// registered.
void Node::removeChild(Node* child, bool cleanupChild) {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    children_.erase(found);
    drawOrderValid_ = false;
    changed();
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanupChild);
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this, true);
}

// The list is read afresh each round, so children added or removed by an onExit override do not
// upset the loop.
void Node::removeAllChildren() {
    while (!children_.empty()) removeChild(children_.back(), true);
}

void Node::changed() const {
    Director::getInstance()->noteChange(this);
}

// Steps that set the same value every frame (a list at rest, a readout) must not cost a frame.
template <class T>
static void assign(const Node* node, T& field, const T& value) {
    if (field == value) return;
    field = value;
    node->changed();
}

void Node::setPosition(const Vec2& position) {
    assign(this, position_, position);
}
void Node::setAnchorPoint(const Vec2& anchor) {
    assign(this, anchor_, anchor);
}
void Node::setContentSize(const Size& size) {
    assign(this, contentSize_, size);
}
void Node::setScale(float sx, float sy) {
    assign(this, scaleX_, sx);
    assign(this, scaleY_, sy);
}

// The anchor is the point of the scaled box that lies on the position. At position (100, 50) with
// anchor (0.5, 0.5), size 40 by 20 and scale 2, the lower-left corner is at 100 - 40 = 60 and 50 -
// 20 = 30.
Transform Node::nodeToParentTransform() const {
    Transform t;
    t.sx = scaleX_;
    t.sy = scaleY_;
    t.tx = position_.x - anchor_.x * contentSize_.width * scaleX_;
    t.ty = position_.y - anchor_.y * contentSize_.height * scaleY_;
    return t;
}

Transform Node::nodeToWorldTransform() const {
    Transform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->nodeToParentTransform());
    return t;
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::worldBounds() const {
    return nodeToWorldTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return nodeToWorldTransform().inverse().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return nodeToWorldTransform().apply(local);
}

// A new arrival number is taken even when z stays the same, so the node moves behind no sibling of
// equal z: it is drawn after them all.
void Node::setLocalZOrder(int z) {
    z_ = z;
    arrival_ = nextArrival_++;
    if (parent_) parent_->drawOrderValid_ = false;
    changed();
}

void Node::setVisible(bool visible) {
    assign(this, visible_, visible);
}
void Node::setCascadeColorEnabled(bool on) {
    assign(this, cascadeColor_, on);
}
void Node::setCascadeOpacityEnabled(bool on) {
    assign(this, cascadeOpacity_, on);
}

// Looks only at the visible flags up the tree; a node that is not on the stage can still give
// true.
bool Node::isVisibleOnStage() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setColor(const Color3B& color) {
    assign(this, color_, color);
}
void Node::setOpacity(uint8_t opacity) {
    assign(this, opacity_, opacity);
}

void Node::setCoversScreen(bool on) {
    if (on == coversScreen_) return;
    coversScreen_ = on;
    // The director counts only covers on the stage. Off the stage nothing is counted here, because
    // onEnter adds the cover later and onExit takes it away again, which keeps the count balanced.
    if (running_) Director::getInstance()->countCover(on ? 1 : -1);
    changed();
}

void Node::onEnter() {
    running_ = true;
    if (coversScreen_) Director::getInstance()->countCover(1);
    // An override may add or remove siblings while it runs, so the walk uses a copy and checks
    // each child again. A child added meanwhile has already entered through addChild, since
    // running_ is set first.
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        RefGuard<Node> hold(child);
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onExit() {
    // Cleared before the children leave, so a child added by one of their overrides does not enter
    // a stage that is being left.
    running_ = false;
    if (coversScreen_) Director::getInstance()->countCover(-1);
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        RefGuard<Node> hold(child);
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    Scheduler::getInstance()->unscheduleAll(this);
    Scheduler::getInstance()->removeAllActions(this);
    for (Node* child : children_) child->cleanup();
}

void Node::scheduleUpdate() {
    // The step is stored under the key "update", so a caller's own schedule must use another key
    // to stay independent of unscheduleUpdate.
    schedule([this](float dt) { update(dt); }, "update");
}
void Node::unscheduleUpdate() {
    unschedule("update");
}
void Node::update(float) {}

void Node::schedule(std::function<void(float)> step, const std::string& key) {
    Scheduler::getInstance()->schedule(this, key, std::move(step));
}
void Node::unschedule(const std::string& key) {
    Scheduler::getInstance()->unschedule(this, key);
}
bool Node::isScheduled(const std::string& key) const {
    return Scheduler::getInstance()->isScheduled(this, key);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Scheduler::getInstance()->addAction(action, this);
    return action;
}
void Node::stopAllActions() {
    Scheduler::getInstance()->removeAllActions(this);
}
size_t Node::getNumberOfRunningActions() const {
    return Scheduler::getInstance()->actionCount(this);
}

void Node::addTouchListener(TouchListener* listener) {
    if (!listener) return;
    EventDispatcher::getInstance()->addListener(listener, this);
    hasListeners_ = true;
}

// Arrival numbers settle equal z, so with z 0, 1, 0 in order of adding, the drawing order is
// first, third, second.
bool Node::drawsBefore(const Node* a, const Node* b) {
    if (a->z_ != b->z_) return a->z_ < b->z_;
    return a->arrival_ < b->arrival_;
}

std::vector<Node*> Node::sortedChildren() const {
    return childrenInOrder();
}

const std::vector<Node*>& Node::childrenInOrder() const {
    // Sorting waits until the order is next asked for, so adding many children costs one sort.
    // After a removal the old list still holds the removed pointer, so every change to children_
    // or to a child's z must clear the flag.
    if (!drawOrderValid_) {
        drawOrder_ = children_;
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(), drawsBefore);
        drawOrderValid_ = true;
    }
    return drawOrder_;
}

// on_ must stay declared before toParent_, because members are initialised in that order and the
// transform's initialiser reads on_. A node without a parent has no window to cull against, so it
// skips nothing.
Node::ChildCulling::ChildCulling(const Node& node)
    : node_(node),
      on_(node.cullToParent_ && node.parent_),
      toParent_(on_ ? node.nodeToParentTransform() : Transform()) {}

// Both boxes are compared in the parent's space. A box that only touches the edge counts as
// outside: with a window 100 high, a child starting at y 100 is skipped and one starting at 99 is
// not.
bool Node::ChildCulling::outside(const Node* child) const {
    Rect box = toParent_.applyRect(child->getBoundingBox());
    const Size& window = node_.parent_->getContentSize();
    return box.maxY() <= 0 || box.minY() >= window.height || box.maxX() <= 0 || box.minX() >= window.width;
}

// Colour and opacity multiply down the tree with 255 as one: opacity 128 under a parent state of
// 128 gives 128 * 128 / 255, cut down to 64. The products are computed as int, so they do not
// overflow a byte.
DrawState Node::ownState(const DrawState& parent) const {
    DrawState s;
    s.pass = parent.pass;
    s.world = nodeToParentTransform().then(parent.world);
    s.color = Color3B(uint8_t(color_.r * parent.color.r / 255), uint8_t(color_.g * parent.color.g / 255),
                      uint8_t(color_.b * parent.color.b / 255));
    s.opacity = uint8_t(opacity_ * parent.opacity / 255);
    return s;
}

// Without cascading the children start again from white and full opacity, which also cuts off
// whatever this node inherited from its own ancestors.
DrawState Node::childState(const DrawState& own) const {
    DrawState s = own;
    if (!cascadeColor_) s.color = Color3B::WHITE;
    if (!cascadeOpacity_) s.opacity = 255;
    return s;
}

void Node::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) return;
    // With a cover the same walk serves two drawings. The below drawing stops at nodes met after
    // the cover; the above drawing still walks the nodes before it, without drawing them, to find
    // the cover and carry transforms and clips to what follows.
    CoverPass* pass = parent.pass;
    if (pass) {
        // The kept picture ends with the cover's own dim; what follows is drawn each frame.
        if (pass->below && pass->reached) return;
        if (!pass->below && pass->reached && pass->drawnAbove) pass->drawnAbove->push_back(this);
    }
    RefGuard<Node> hold(this);
    DrawState own = ownState(parent);
    DrawState inherited = childState(own);
    std::vector<Node*> sorted = sortedChildren();
    // Runs in both drawings, even when this node itself is not drawn, and nothing returns before
    // onVisitEnd, so a pushed clip gets its matching pop.
    onVisitBegin(renderer, own);
    const ChildCulling culling(*this);
    size_t i = 0;
    // The sorted list splits at z 0: with children at -1, 0 and 2, the first is drawn, then the
    // node itself, then the other two.
    for (; i < sorted.size() && sorted[i]->z_ < 0; ++i)
        if (!culling.skips(sorted[i])) sorted[i]->visit(renderer, inherited);
    if (!pass || pass->draws()) draw(renderer, own);
    for (; i < sorted.size(); ++i)
        if (!culling.skips(sorted[i])) sorted[i]->visit(renderer, inherited);
    onVisitEnd(renderer, own);
    // Set only after the cover's whole subtree is done, so the cover's children belong to the kept
    // picture and not to the drawing above it.
    if (pass && this == pass->cover) pass->reached = true;
}

void Node::draw(Renderer&, const DrawState&) {}

void Node::describe(NodeInfo&) const {}

void Node::forEachDumpedChild(const std::function<void(const Node&)>& visit) const {
    for (const Node* child : sortedChildren()) visit(*child);
}

// Layer and Scene: full-screen containers positioned by their lower-left corner.

Layer* Layer::create() {
    return createAutoreleased(new Layer());
}

bool Layer::init() {
    // The size is taken once, at creation; a later change of the visible size does not reach an
    // existing layer.
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Scene* Scene::create() {
    return createAutoreleased(new Scene());
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size visible = Director::getInstance()->getVisibleSize();
    return create(color, visible.width, visible.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = createAutoreleased(new LayerColor());
    if (!layer) return nullptr;
    // Layer's init has already set the full visible size, so the requested size must be set after
    // creation. The alpha becomes the node's opacity, because the node's colour has no alpha of
    // its own.
    layer->setContentSize(Size(width, height));
    layer->setColor(Color3B(color.r, color.g, color.b));
    layer->setOpacity(color.a);
    return layer;
}

void LayerColor::draw(Renderer& renderer, const DrawState& state) {
    const Size& size = getContentSize();
    Rect world = state.world.applyRect(Rect(0, 0, size.width, size.height));
    renderer.fillRect(world, Color4B(state.color.r, state.color.g, state.color.b, state.opacity));
}

void LayerColor::describe(NodeInfo& info) const {
    info.color = getColor();
}

}  // namespace stage
