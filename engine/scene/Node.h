// The scene-graph node: position, anchor, independent x/y scale, z order, tag, visibility, colour and
// opacity (optionally cascading to children), children found by tag, stage entry and exit.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace stage {

class Action;
class Renderer;
class TouchListener;
struct KeyEvent;

// What the scene dump shows of a node beyond its type, tag, z, visibility and rectangle.
struct NodeInfo {
    std::optional<std::string> text;
    std::optional<std::string> image;
    std::optional<Color3B> color;
    std::optional<bool> enabled;
    std::optional<bool> selected;
    std::vector<std::pair<std::string, std::string>> extra;  // key → raw JSON value
};

class Node;

// One of the two drawings of a scene that has a full-screen cover: the nodes drawn before the cover
// and the cover itself (kept by the renderer), or every node drawn after the cover.
struct CoverPass {
    const Node* cover = nullptr;
    bool below = true;
    bool reached = false;  // the walk is past the cover
    // The above drawing's nodes, so that a change can be told from one under the cover.
    std::vector<const Node*>* drawnAbove = nullptr;
    bool draws() const { return below != reached; }
};

struct DrawState {
    Transform world;
    Color3B color;
    uint8_t opacity = 255;
    CoverPass* pass = nullptr;  // null: the whole scene
};

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    // Tree. addChild retains; removal with cleanup stops the child's steps and actions.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent();
    void removeAllChildren();

    // Geometry, in the parent's space.
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual void setPosition(const Vec2& position);
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The node's content rect in its parent's space.
    Rect getBoundingBox() const;
    Rect worldBounds() const;

    Transform nodeToParentTransform() const;
    Transform nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Visible itself and through every ancestor.
    bool isVisibleOnStage() const;

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // Stage entry and exit ("entering/leaving the stage"); overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops the node's steps and actions and those of its children.
    virtual void cleanup();

    // Per-frame steps.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(std::function<void(float)> step, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    size_t getNumberOfRunningActions() const;

    // Touch listeners attached to this node rank by its place in the drawing order.
    void addTouchListener(TouchListener* listener);
    // A key that no focused edit box took, offered to the visible nodes topmost first (the drawing
    // order reversed) until one returns true.
    virtual bool onKeyPressed(const KeyEvent& event) {
        (void)event;
        return false;
    }

    // Drawing: visit sorts children by z (ties by insertion), draws negative z first, then itself.
    void visit(Renderer& renderer, const DrawState& parent);
    virtual void draw(Renderer& renderer, const DrawState& state);
    // Around the children of a visit (clipping containers push and pop their clip here).
    virtual void onVisitBegin(Renderer& renderer, const DrawState& state) { (void)renderer, (void)state; }
    virtual void onVisitEnd(Renderer& renderer, const DrawState& state) { (void)renderer, (void)state; }
    // Children in drawing order.
    std::vector<Node*> sortedChildren() const;
    // The same order without a copy, kept until a child comes, goes or changes its z: for walks
    // that change nothing (the touch path makes one for every touch). Valid until the next change.
    const std::vector<Node*>& childrenInOrder() const;
    // A long scrolled content: children whose boxes lie wholly outside the parent's box are neither
    // drawn nor offered touches (they draw within their own boxes, and the parent clips to its box).
    void setCullsChildrenToParent(bool on) { cullToParent_ = on; }
    // Which children a walk over `node` leaves out. Made once per walk: the test takes the node's
    // own transform, which is worked out only when the node culls at all.
    class ChildCulling {
    public:
        explicit ChildCulling(const Node& node);
        bool skips(const Node* child) const { return on_ && outside(child); }

    private:
        bool outside(const Node* child) const;
        const Node& node_;
        bool on_;
        Transform toParent_;
    };
    // False for a node that never had a touch listener (true ones may have lost theirs since).
    bool mayHaveTouchListeners() const { return hasListeners_; }

    // Something that is drawn changed: the director draws the next frame. Every setter of what a
    // node draws calls it, so a screen at rest costs no drawing.
    void changed() const;

    // A full-screen modal cover: nothing drawn before it, nor the cover, changes while it is up
    // unless one of those nodes says so, so the director keeps that picture (the page and the
    // cover's dim over it) and draws only what is above the cover.
    void setCoversScreen(bool on);
    bool coversScreen() const { return coversScreen_; }

    // Scene dump.
    virtual const char* typeName() const { return "Node"; }
    virtual void describe(NodeInfo& info) const;
    // The children a dump lists, handed to `visit` in drawing order: the node's own, unless it stands
    // for more than it holds (a list that keeps widgets only for the rows near its window).
    virtual void forEachDumpedChild(const std::function<void(const Node& child)>& visit) const;

protected:
    Node();
    virtual bool init() { return true; }
    // The state this node draws with (its displayed colour and opacity, its world transform).
    DrawState ownState(const DrawState& parent) const;
    // What its children inherit: the node's transform and, when cascading, its colour and opacity.
    DrawState childState(const DrawState& own) const;

    template <class T>
    static T* createAutoreleased(T* node) {
        if (static_cast<Node*>(node)->init()) {
            node->autorelease();
            return node;
        }
        delete node;
        return nullptr;
    }

private:
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    int z_ = 0;
    unsigned arrival_ = 0;
    static bool drawsBefore(const Node* a, const Node* b);
    mutable std::vector<Node*> drawOrder_;  // children_ in drawing order, while drawOrderValid_
    mutable bool drawOrderValid_ = true;
    int tag_ = -1;
    bool visible_ = true;
    bool running_ = false;
    bool coversScreen_ = false;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool cascadeColor_ = false;
    bool cascadeOpacity_ = false;
    bool hasListeners_ = false;
    bool cullToParent_ = false;
    static unsigned nextArrival_;

    friend class Director;
};

// A full-screen container whose position is its lower-left corner.
class Layer : public Node {
public:
    static Layer* create();
    const char* typeName() const override { return "Layer"; }

protected:
    bool init() override;
};

class Scene : public Node {
public:
    static Scene* create();
    const char* typeName() const override { return "Scene"; }

protected:
    bool init() override;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const DrawState& state) override;
    const char* typeName() const override { return "LayerColor"; }
    void describe(NodeInfo& info) const override;

protected:
    LayerColor() = default;
};

}  // namespace stage
