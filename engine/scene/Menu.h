// Menus of image and label items. An image item's touch box is the unscaled size of its normal image,
// centred on the item's position; its images are drawn from the box's lower-left corner at their own
// scale; the item's colour reaches its images. Label items are centred on their positions.
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "scene/Label.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace stage {

class Touch;
class TouchListener;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    virtual void selected();
    virtual void unselected();
    // Runs the callback (the item stays alive while it runs).
    virtual void activate();
    // The touch box in world space.
    Rect touchBox() const;

    void describe(NodeInfo& info) const override;

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(Sprite* normal, Sprite* selected, Callback callback);
    static MenuItemImage* create(Sprite* normal, Sprite* selected, Sprite* disabled, Callback callback);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImage_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    const char* typeName() const override { return "MenuItemImage"; }

protected:
    MenuItemImage() = default;
    void updateImages();
    Sprite* normal_ = nullptr;
    Sprite* selectedImage_ = nullptr;
    Sprite* disabled_ = nullptr;
};

class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Label* label, Callback callback);
    Label* getLabel() const { return label_; }
    void selected() override;
    void unselected() override;
    const char* typeName() const override { return "MenuItemLabel"; }

protected:
    MenuItemLabel() = default;
    Label* label_ = nullptr;
    float restScale_ = 1;
};

// Claims touches that begin on one of its enabled, visible items (swallowing, scene-graph priority).
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItems(std::initializer_list<MenuItem*> items);
    void addItem(MenuItem* item) { addChild(item); }
    // The items in the order they were added.
    std::vector<MenuItem*> items() const;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const char* typeName() const override { return "Menu"; }

protected:
    Menu() = default;
    bool init() override;
    MenuItem* itemAt(const Vec2& world) const;
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

    MenuItem* active_ = nullptr;
    bool enabled_ = true;
};

}  // namespace stage
