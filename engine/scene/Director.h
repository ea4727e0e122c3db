// Runs the scene: the view and design resolution, the frame loop (input → steps and actions → draw →
// drain the pool), scene replacement at the start of the next frame, and deferred work.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "base/Types.h"
#include "input/Touch.h"
#include "platform/View.h"

namespace stage {

class Scene;
class Node;

class Director {
public:
    static Director* getInstance();

    View* getOpenGLView() const { return view_; }
    void setOpenGLView(View* view);
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    // The running scene's direct child with that tag, or null.
    Node* getRunningChildByTag(int tag) const;

    // One frame. While the animation is stopped only deferred work and the pool drain run. Every
    // tick runs the scheduled steps and actions; the scene is drawn only when something drawn
    // changed since the last drawing (the target keeps the last frame, so shots stay exact).
    void mainLoop();
    // Frames ticked and frames drawn since launch.
    unsigned frameCount() const { return frames_; }
    unsigned drawnCount() const { return drawn_; }
    // A frame owed for a reason outside the scene (a window that lost its pixels): drawn whole.
    void setNeedsDraw() {
        needsDraw_ = true;
        belowStale_ = true;
    }
    bool needsDraw() const { return needsDraw_; }
    // `node` changed what it draws. Under a full-screen cover (see Node::setCoversScreen) the
    // picture up to the cover is kept and drawn again only when one of its nodes changes.
    void noteChange(const Node* node);
    // Full-screen covers coming onto the stage and leaving it: without one no frame looks for one.
    void countCover(int change) { coversOnStage_ += change; }
    // What is owed, so that a walk that touches nodes without changing the picture can give it back.
    struct Owed {
        bool frame, below;
    };
    Owed owed() const { return {needsDraw_, belowStale_}; }
    void restoreOwed(Owed owed) {
        needsDraw_ = owed.frame;
        belowStale_ = owed.below;
    }
    // Draw calls of the last frame drawn (putting a kept picture back counts as one).
    int lastDrawCalls() const { return lastDrawCalls_; }
    // Work that must wait until the current event is handled; runs at the start of the next frame.
    void defer(std::function<void()> work);
    // Whether the next frame has anything to do: a scene to switch to or deferred work, and while
    // the animation runs, a step or action of a node on the stage, music playing, or a frame owed to
    // the screen. Without any a host may sleep until the next event.
    bool hasWork() const;
    // The next frame's steps get one animation interval, not the time since the last frame: a host
    // that slept meanwhile does not hand an action started by the waking event its whole nap.
    void skipFrameTime() { lastFrameMs_ = -1; }

    // Input from the host, in design points.
    void handleTouch(TouchPhase phase, Vec2 at);
    // A wheel at a point: the topmost listener that takes it (a scroll view under the pointer, or a
    // modal cover) ends its way. True if one took it.
    bool handleWheel(Vec2 at, float notches);
    // A key: the focused edit box first, then the visible nodes topmost first. True if one took it.
    bool handleKey(const KeyEvent& event);
    // The owners of touch listeners on the running scene, topmost first (rows scrolled out of a
    // list's window are not among them).
    std::vector<const void*> touchOwnersTopmostFirst() const;

    // Tears everything down (tests, host exit).
    void reset();

private:
    Director() = default;
    void applyPendingScene();
    bool drawScene();
    Node* topCover() const;
    void syncRenderer();

    View* view_ = nullptr;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
    unsigned frames_ = 0;
    unsigned drawn_ = 0;
    bool needsDraw_ = true;
    // The renderer keeps the picture up to keptCover_; stale once one of its nodes changes.
    const Node* keptCover_ = nullptr;
    bool belowStale_ = true;
    std::vector<const Node*> drawnAbove_;
    int lastDrawCalls_ = 0;
    int coversOnStage_ = 0;
    std::vector<std::function<void()>> deferred_;
    Touch touch_;
    int touchId_ = 0;
    bool touchDown_ = false;
    int64_t lastFrameMs_ = -1;
};

}  // namespace stage
