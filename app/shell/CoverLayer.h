// The modal cover laid under a panel: dims the whole screen and claims every touch that no node
// drawn above it has claimed, so only what sits above the cover stays reachable.
#pragma once
#include <functional>

#include "scene/Node.h"

namespace stage {
class Touch;
}

class CoverLayer : public stage::Layer {
public:
    static CoverLayer* create();

    // Virtual so that a subclass's versions receive the cover's touches.
    virtual bool onTouchBegan(stage::Touch* touch);
    virtual void onTouchMoved(stage::Touch* touch);
    virtual void onTouchEnded(stage::Touch* touch);

    // The topmost modal takes Esc: every cover is given its modal's close and runs it on Esc, as the
    // modal's own close button would. Esc and every other key stop here like a touch, so nothing
    // under a modal acts on a key.
    void setOnEscape(std::function<void()> close) { onEscape_ = std::move(close); }
    bool onKeyPressed(const stage::KeyEvent& event) override;

    const char* typeName() const override { return "CoverLayer"; }

protected:
    CoverLayer() = default;
    bool init() override;

private:
    std::function<void()> onEscape_;
};
