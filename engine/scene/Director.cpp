#include "scene/Director.h"

#include <algorithm>

#include "base/Clock.h"
#include "base/Ref.h"
#include "platform/AudioEngine.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/Scheduler.h"

namespace stage {

Director* Director::getInstance() {
    static Director director;
    return &director;
}

void Director::setOpenGLView(View* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) {
        Renderer::getInstance()->detach();
        view_->release();
    }
    view_ = view;
    syncRenderer();
}

void Director::syncRenderer() {
    Renderer& renderer = *Renderer::getInstance();
    if (!view_) return;
    // A view that draws nothing has nothing to attach, and the renderer let go of the last one when
    // it came: checking its size at every frame would attach nothing again and again.
    if (!view_->sdlRenderer() && !renderer.attached()) return;
    if (renderer.sdl() != view_->sdlRenderer() || renderer.pixelWidth() != view_->pixelWidth() ||
        renderer.pixelHeight() != view_->pixelHeight() || renderer.pointScale() != view_->pointScale()) {
        renderer.attach(view_->sdlRenderer(), view_->pixelWidth(), view_->pixelHeight(), view_->pointScale(),
                        view_->surface());
        needsDraw_ = true;
        belowStale_ = true;
    }
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size(640, 960);
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2(0, 0);
}

void Director::startAnimation() {
    animating_ = true;
    lastFrameMs_ = -1;  // the pause does not count as frame time
    needsDraw_ = true;  // a window may have lost its pixels meanwhile
}

void Director::runWithScene(Scene* scene) {
    if (!scene || running_) {
        if (scene) replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    needsDraw_ = true;
    belowStale_ = true;
    running_->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
}

Node* Director::getRunningChildByTag(int tag) const {
    return running_ ? running_->getChildByTag(tag) : nullptr;
}

void Director::applyPendingScene() {
    if (!next_) return;
    Scene* old = running_;
    running_ = next_;
    next_ = nullptr;
    // Any touch in progress belonged to the old scene.
    EventDispatcher::getInstance()->resetClaims();
    touchDown_ = false;
    needsDraw_ = true;
    belowStale_ = true;  // nothing kept belongs to the new scene
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    running_->onEnter();
}

void Director::defer(std::function<void()> work) {
    deferred_.push_back(std::move(work));
}

bool Director::hasWork() const {
    if (next_ || !deferred_.empty()) return true;
    if (!animating_) return false;
    return needsDraw_ || Scheduler::getInstance()->hasWork() ||
           AudioEngine::getInstance()->musicState() == MusicState::Playing;
}

void Director::mainLoop() {
    applyPendingScene();
    std::vector<std::function<void()>> work;
    work.swap(deferred_);
    for (auto& w : work) w();

    if (animating_) {
        int64_t now = clock::nowMs();
        float dt = lastFrameMs_ < 0 ? float(interval_) : float(now - lastFrameMs_) / 1000.0f;
        lastFrameMs_ = now;
        Scheduler::getInstance()->update(dt);
        AudioEngine::getInstance()->update();
        // Without an attached view nothing is drawn, and the frame stays owed.
        if (needsDraw_ && drawScene()) {
            ++drawn_;
            needsDraw_ = false;
        }
        ++frames_;
    }
    AutoreleasePool::current().drain();
}

void Director::noteChange(const Node* node) {
    needsDraw_ = true;
    if (!keptCover_ || belowStale_) return;
    // Only a node on the stage changes the picture; one being built joins it by an addChild, which
    // its new parent notes.
    for (const Node* n = node; n; n = n->getParent()) {
        if (std::find(drawnAbove_.begin(), drawnAbove_.end(), n) != drawnAbove_.end()) return;
        if (n == running_) {
            belowStale_ = true;
            return;
        }
    }
}

static void findCover(Node* node, Node*& found) {
    if (!node->isVisible()) return;
    if (node->coversScreen()) found = node;
    for (Node* child : node->childrenInOrder()) findCover(child, found);
}

// The last full-screen cover in the drawing order: everything drawn before it lies under it.
Node* Director::topCover() const {
    Node* found = nullptr;
    if (running_ && coversOnStage_ > 0) findCover(running_, found);
    return found;
}

bool Director::drawScene() {
    if (!view_) return false;
    syncRenderer();
    Renderer& renderer = *Renderer::getInstance();
    if (!renderer.attached()) return false;
    renderer.resetStats();
    Node* cover = topCover();
    if (cover != keptCover_) belowStale_ = true;
    keptCover_ = nullptr;
    drawnAbove_.clear();
    if (!cover) {
        renderer.dropKept();
        renderer.clear(Color4B(0, 0, 0, 255));
        if (running_) running_->visit(renderer, DrawState());
    } else {
        // The page under a cover and the cover's dim are drawn once and then put back as each
        // frame's start (the dim is the dearest draw of such a frame: a blend of every pixel); the
        // panel and all drawn after the cover are drawn over it as they would be over the page.
        CoverPass pass;
        pass.cover = cover;
        DrawState state;
        state.pass = &pass;
        // The clear reaches the window's bars around the frame, which the kept picture does not.
        renderer.clear(Color4B(0, 0, 0, 255));
        bool kept = !belowStale_ && renderer.restoreKept();
        if (!kept) {
            renderer.beginKept();
            renderer.clear(Color4B(0, 0, 0, 255));
            running_->visit(renderer, state);
            renderer.endKept();
        }
        pass.below = false;
        pass.reached = false;
        pass.drawnAbove = &drawnAbove_;
        running_->visit(renderer, state);
        keptCover_ = cover;
        belowStale_ = false;
    }
    renderer.present();
    lastDrawCalls_ = renderer.drawCalls();
    return true;
}

static void collectOwners(Node* node, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    const std::vector<Node*>& sorted = node->childrenInOrder();
    const Node::ChildCulling culling(*node);
    size_t i = 0;
    for (; i < sorted.size() && sorted[i]->getLocalZOrder() < 0; ++i)
        if (!culling.skips(sorted[i])) collectOwners(sorted[i], out);
    // The flag first: most nodes never had a listener, and the dispatcher's lookup is the dearer test.
    if (node->mayHaveTouchListeners() && EventDispatcher::getInstance()->hasListeners(node))
        out.push_back(node);
    for (; i < sorted.size(); ++i)
        if (!culling.skips(sorted[i])) collectOwners(sorted[i], out);
}

std::vector<const void*> Director::touchOwnersTopmostFirst() const {
    std::vector<Node*> nodes;
    if (running_) collectOwners(running_, nodes);
    return std::vector<const void*>(nodes.rbegin(), nodes.rend());
}

void Director::handleTouch(TouchPhase phase, Vec2 at) {
    if (!running_) return;
    needsDraw_ = true;
    if (phase == TouchPhase::Began) {
        touch_.begin(++touchId_, at);
        touchDown_ = true;
    } else {
        if (!touchDown_) return;
        touch_.moveTo(at);
        if (phase != TouchPhase::Moved) touchDown_ = false;
    }
    // Every node that may receive the touch stays alive until dispatch is done, even if a handler
    // removes it. Only a began touch is offered down the drawing order; the later phases go to the
    // listeners that claimed it, so their owners are all that needs holding, and the scene is not
    // walked again for every move.
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    std::vector<Node*> owners;
    if (phase == TouchPhase::Began) {
        collectOwners(running_, owners);
    } else {
        for (const void* owner : dispatcher->claimingOwners())
            owners.push_back(static_cast<Node*>(const_cast<void*>(owner)));
    }
    for (Node* n : owners) n->retain();
    RefGuard<Scene> holdScene(running_);
    std::vector<const void*> keys;
    if (phase == TouchPhase::Began) keys.assign(owners.rbegin(), owners.rend());
    dispatcher->dispatch(phase, touch_, keys);
    for (Node* n : owners) n->release();
}

bool Director::handleWheel(Vec2 at, float notches) {
    if (!running_ || notches == 0) return false;
    std::vector<Node*> owners;
    collectOwners(running_, owners);
    for (Node* n : owners) n->retain();
    RefGuard<Scene> holdScene(running_);
    std::vector<const void*> keys(owners.rbegin(), owners.rend());
    bool taken = EventDispatcher::getInstance()->dispatchWheel(at, notches, keys);
    for (Node* n : owners) n->release();
    return taken;
}

static void collectVisible(Node* node, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    const std::vector<Node*>& sorted = node->childrenInOrder();
    size_t i = 0;
    for (; i < sorted.size() && sorted[i]->getLocalZOrder() < 0; ++i) collectVisible(sorted[i], out);
    out.push_back(node);
    for (; i < sorted.size(); ++i) collectVisible(sorted[i], out);
}

bool Director::handleKey(const KeyEvent& event) {
    if (TextInput::getInstance()->keyPressed(event)) return true;
    if (!running_) return false;
    std::vector<Node*> nodes;
    collectVisible(running_, nodes);
    for (Node* n : nodes) n->retain();
    RefGuard<Scene> holdScene(running_);
    bool taken = false;
    for (auto it = nodes.rbegin(); it != nodes.rend() && !taken; ++it) taken = (*it)->onKeyPressed(event);
    for (Node* n : nodes) n->release();
    return taken;
}

void Director::reset() {
    EventDispatcher::getInstance()->resetClaims();
    touchDown_ = false;
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (running_) {
        running_->onExit();
        running_->cleanup();
        running_->release();
        running_ = nullptr;
    }
    deferred_.clear();
    AutoreleasePool::current().drain();
    setOpenGLView(nullptr);
    interval_ = 1.0 / 60.0;
    animating_ = true;
    frames_ = 0;
    drawn_ = 0;
    needsDraw_ = true;
    keptCover_ = nullptr;
    belowStale_ = true;
    drawnAbove_.clear();
    lastDrawCalls_ = 0;
    coversOnStage_ = 0;
    lastFrameMs_ = -1;
}

}  // namespace stage
