/*
 * Turns a touch into the choice of one item. The menu's listener claims a touch that begins on an
 * item, holds that item in active_ with a reference of its own, and moves the selection as the
 * finger slides. Lifting the finger deselects the item under it and then runs its callback, while
 * a cancelled touch only deselects. Items show their state by swapping images or by growing their
 * label.
 */
#include "scene/Menu.h"

#include "input/Touch.h"

namespace stage {

MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // An item's colour and opacity reach the images and labels it is made of.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}
void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefGuard<MenuItem> hold(this);
    Callback callback = callback_;  // the callback may replace itself
    callback(this);
}

Rect MenuItem::touchBox() const {
    return worldBounds();
}

void MenuItem::describe(NodeInfo& info) const {
    info.enabled = enabled_;
    info.selected = selected_;
    info.color = getColor();
}

// Image items: the box is the normal image's unscaled size; images hang from its lower-left corner.

MenuItemImage* MenuItemImage::create(Sprite* normal, Sprite* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemImage* MenuItemImage::create(Sprite* normal, Sprite* selected, Sprite* disabled, Callback callback) {
    auto* item = createAutoreleased(new MenuItemImage());
    if (!item) return nullptr;
    item->setCallback(std::move(callback));
    Sprite* images[3] = {normal, selected, disabled};
    Sprite** slots[3] = {&item->normal_, &item->selectedImage_, &item->disabled_};
    // One sprite may serve two states. The second addChild turns it away because it already has a
    // parent, but both slots point to it, and updateImages compares pointers, so it stays visible
    // in either state.
    for (int i = 0; i < 3; ++i) {
        if (!images[i]) continue;
        images[i]->setAnchorPoint(Vec2(0, 0));
        images[i]->setPosition(0, 0);
        item->addChild(images[i]);
        *slots[i] = images[i];
    }
    if (normal) {
        Texture* texture = normal->getTexture();
        item->setContentSize(texture ? normal->getContentSize() : Size(0, 0));
    }
    item->updateImages();
    return item;
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

// Disabled wins over selected, and a state without an image of its own falls through: a disabled
// item with no disabled image shows the selected image while selected, otherwise the normal one.
void MenuItemImage::updateImages() {
    Sprite* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (selected_ && selectedImage_)
        shown = selectedImage_;
    for (Sprite* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

// Label items: centred on their position; pressed, the label grows a little.

MenuItemLabel* MenuItemLabel::create(Label* label, Callback callback) {
    auto* item = createAutoreleased(new MenuItemLabel());
    if (!item) return nullptr;
    item->setCallback(std::move(callback));
    if (label) {
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(0, 0);
        item->addChild(label);
        item->label_ = label;
        item->setContentSize(label->getContentSize());
    }
    return item;
}

void MenuItemLabel::selected() {
    // Only the first of repeated calls reads the rest scale. Starting from 1, a second call would
    // otherwise take 1.2 as the rest scale and grow the item to 1.44.
    if (!selected_) restScale_ = getScaleX();
    MenuItem::selected();
    setScale(restScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    // Must come before the base call, which clears the flag. An item that was not selected keeps
    // its present scale instead of getting an old or default restScale_.
    if (selected_) setScale(restScale_);
    MenuItem::unselected();
}

// Menu.

Menu* Menu::create() {
    return createAutoreleased(new Menu());
}

Menu* Menu::createWithItems(std::initializer_list<MenuItem*> items) {
    Menu* menu = create();
    if (!menu) return nullptr;
    for (MenuItem* item : items)
        if (item) menu->addItem(item);
    return menu;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    TouchListener* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    // The closures hold a bare pointer to the menu, so the listener must not outlive it; the Node
    // destructor removes the listeners registered for the node.
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    addTouchListener(listener);
    return true;
}

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> result;
    for (Node* child : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child)) result.push_back(item);
    return result;
}

MenuItem* Menu::itemAt(const Vec2& world) const {
    // Topmost first: the reverse of drawing order.
    std::vector<Node*> sorted = sortedChildren();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->touchBox().contains(world)) return item;
    }
    return nullptr;
}

// A menu follows one touch at a time: while an item is active a second touch is refused. The
// reference taken here keeps the item valid between touch events even if it is removed from the
// menu meanwhile.
bool Menu::onTouchBegan(Touch* touch) {
    if (!enabled_ || !isVisibleOnStage() || active_) return false;
    active_ = itemAt(touch->getLocation());
    if (!active_) return false;
    active_->retain();
    active_->selected();
    return true;
}

// Sliding off every item leaves active_ null, yet the touch is still followed, so sliding back
// onto an item selects it again. Sliding from one item straight to another deselects the first
// before selecting the second.
void Menu::onTouchMoved(Touch* touch) {
    MenuItem* under = itemAt(touch->getLocation());
    if (under == active_) return;
    if (active_) {
        active_->unselected();
        active_->release();
    }
    active_ = under;
    if (active_) {
        active_->retain();
        active_->selected();
    }
}

// The last location is applied first, so the item under the lifted finger is the one that runs,
// and lifting outside every item runs nothing. active_ is cleared before the callback, so the menu
// is already free for a new touch while the callback runs.
void Menu::onTouchEnded(Touch* touch) {
    onTouchMoved(touch);
    MenuItem* item = active_;
    active_ = nullptr;
    if (!item) return;
    // The callback may drop the last other reference to the menu, for example by removing its
    // layer. The item has its own reference from active_, released only after activate returns.
    RefGuard<Menu> holdMenu(this);
    item->unselected();
    item->activate();
    item->release();
}

void Menu::onTouchCancelled(Touch*) {
    if (!active_) return;
    active_->unselected();
    active_->release();
    active_ = nullptr;
}

}  // namespace stage
