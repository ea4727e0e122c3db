/*
 * Animates a node's scale: startWithTarget captures the starting scale, and each step sets a blend
 * of start and goal from the summed time.
 */
#include "scene/Action.h"

#include <algorithm>

#include "scene/Node.h"

namespace stage {

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* action = new ScaleTo();
    action->duration_ = duration;
    action->toX_ = sx;
    action->toY_ = sy;
    action->autorelease();
    return action;
}

void ScaleTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

bool ScaleTo::step(float dt) {
    elapsed_ += dt;
    // Capped at 1, so a late frame can't overshoot; a zero duration finishes on the first step.
    float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
    return t >= 1.0f;
}

}  // namespace stage
