// The modal cover laid under a panel: dims the whole screen and claims every touch that no node
// drawn above it has claimed, so only what sits above the cover stays reachable.
#pragma once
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

    // Keys stop here like touches, except Esc, which goes on to the screen that closes the panel.
    bool onKeyPressed(const stage::KeyEvent& event) override;

    const char* typeName() const override { return "CoverLayer"; }

protected:
    CoverLayer() = default;
    bool init() override;
};
