// Timed actions run by the scheduler on a node.
#pragma once
#include "base/Ref.h"

namespace stage {

class Node;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advances by dt seconds; returns true once finished.
    virtual bool step(float dt) = 0;
    Node* getTarget() const { return target_; }

protected:
    Node* target_ = nullptr;  // not retained: actions die with their node
};

// Scales a node from its scale at start to (sx, sy) over `duration` seconds, linearly.
class ScaleTo : public Action {
public:
    static ScaleTo* create(float duration, float sx, float sy);
    static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    void startWithTarget(Node* target) override;
    bool step(float dt) override;

private:
    ScaleTo() = default;
    float duration_ = 0, elapsed_ = 0;
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

}  // namespace stage
