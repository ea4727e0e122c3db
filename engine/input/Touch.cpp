/*
 * Routes touches and wheel scrolls to listeners in the owner order the caller passes in, and
 * keyboard input to one focused target. A beginning touch is offered down that order and its
 * takers are kept in claimed_; later phases go to those claims, and an end or cancel empties them.
 * Registration and claim each hold their own reference, so a listener removed in mid-touch stays
 * alive while claimed. Callbacks may change the lists, so the loops run over copies and check
 * removed_.
 */
#include "input/Touch.h"

#include <algorithm>

namespace stage {

TouchListener* TouchListener::create() {
    auto* listener = new TouchListener();
    // The first reference belongs to the pool, so the listener dies at the next drain unless
    // addListener or someone else has retained it.
    listener->autorelease();
    return listener;
}

EventDispatcher* EventDispatcher::getInstance() {
    static EventDispatcher dispatcher;
    return &dispatcher;
}

void EventDispatcher::addListener(TouchListener* listener, const void* owner) {
    // A listener that already has a non-null owner is ignored, which keeps it from being listed
    // and retained twice.
    if (!listener || listener->owner_) return;
    listener->retain();
    listener->owner_ = owner;
    listener->removed_ = false;
    byOwner_[owner].push_back(listener);
}

void EventDispatcher::removeListener(TouchListener* listener) {
    if (!listener) return;
    auto it = byOwner_.find(listener->owner_);
    if (it == byOwner_.end()) return;
    auto& list = it->second;
    auto found = std::find(list.begin(), list.end(), listener);
    if (found == list.end()) return;
    list.erase(found);
    // Empty lists are dropped so that hasListeners can be a plain key lookup.
    if (list.empty()) byOwner_.erase(it);
    // Marked before the release, which may delete the listener; a dispatch still holding it sees
    // the mark and skips it.
    listener->removed_ = true;
    listener->release();
}

void EventDispatcher::removeListenersForOwner(const void* owner) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    // The list leaves the map before any release, so code run by a dying listener finds the
    // registration already gone.
    std::vector<TouchListener*> list = std::move(it->second);
    byOwner_.erase(it);
    for (auto* listener : list) {
        listener->removed_ = true;
        listener->release();
    }
}

bool EventDispatcher::hasListeners(const void* owner) const {
    return byOwner_.count(owner) != 0;
}

std::vector<const void*> EventDispatcher::claimingOwners() const {
    std::vector<const void*> owners;
    for (const TouchListener* listener : claimed_)
        if (!listener->removed_) owners.push_back(listener->owner_);
    return owners;
}

void EventDispatcher::dispatch(TouchPhase phase, Touch& touch,
                               const std::vector<const void*>& ownersTopmostFirst) {
    if (phase == TouchPhase::Began) {
        // A began without an end of the previous touch: the old claims lapse.
        resetClaims();
        // Copy: a watcher may remove itself (or others) while it runs.
        std::vector<std::function<void(const Touch&)>> watchers;
        for (auto& [key, watcher] : watchers_) watchers.push_back(watcher);
        for (auto& watcher : watchers) watcher(touch);
        // A claim that swallows hides the touch from everything below it.
        offerTopmostFirst(ownersTopmostFirst, [&](TouchListener* listener) {
            if (!listener->onTouchBegan || !listener->onTouchBegan(&touch)) return false;
            // The claim's own reference, given back when the touch ends, is cancelled or is reset.
            // A claim that does not swallow lets the offer go on, so several listeners can hold
            // one touch.
            listener->retain();
            claimed_.push_back(listener);
            return listener->swallow_;
        });
        return;
    }
    std::vector<TouchListener*> claimed = claimed_;
    // For an end or cancel the claims are emptied before the callbacks, so a cancelClaim made from
    // one of them finds nothing and cannot release twice. Their references pass to the local copy
    // and are released after the loop.
    if (phase != TouchPhase::Moved) claimed_.clear();
    for (auto* listener : claimed) {
        if (listener->removed_) continue;
        // Skip a listener whose claim was cancelled by an earlier callback of this same phase.
        if (phase == TouchPhase::Moved &&
            std::find(claimed_.begin(), claimed_.end(), listener) == claimed_.end())
            continue;
        switch (phase) {
            case TouchPhase::Moved:
                if (listener->onTouchMoved) listener->onTouchMoved(&touch);
                break;
            case TouchPhase::Ended:
                if (listener->onTouchEnded) listener->onTouchEnded(&touch);
                break;
            case TouchPhase::Cancelled:
                if (listener->onTouchCancelled) listener->onTouchCancelled(&touch);
                break;
            case TouchPhase::Began:
                break;
        }
    }
    if (phase != TouchPhase::Moved) {
        for (auto* listener : claimed) listener->release();
    }
}

bool EventDispatcher::dispatchWheel(Vec2 at, float notches,
                                    const std::vector<const void*>& ownersTopmostFirst) {
    // A listener without a wheel handler, or whose handler returns false, lets the scroll go on to
    // the next one.
    return offerTopmostFirst(ownersTopmostFirst, [&](TouchListener* listener) {
        return listener->onWheel && listener->onWheel(at, notches);
    });
}

template <typename Offer>
bool EventDispatcher::offerTopmostFirst(const std::vector<const void*>& ownersTopmostFirst, Offer offer) {
    for (const void* owner : ownersTopmostFirst) {
        auto it = byOwner_.find(owner);
        if (it == byOwner_.end()) continue;
        std::vector<TouchListener*> list = it->second;
        // Retaining the whole copy keeps removed_ readable even after a callback has removed a
        // listener further along.
        for (auto* l : list) l->retain();
        bool stopped = false;
        for (auto* listener : list) {
            // Checked just before each offer, so a listener removed or disabled by an earlier
            // callback is passed over. One owner's listeners are asked in the order they were
            // added.
            if (stopped || listener->removed_ || !listener->enabled_) continue;
            stopped = offer(listener);
        }
        for (auto* l : list) l->release();
        if (stopped) return true;
    }
    return false;
}

void EventDispatcher::cancelClaim(TouchListener* listener, Touch& touch) {
    auto found = std::find(claimed_.begin(), claimed_.end(), listener);
    if (found == claimed_.end()) return;
    // Taken out before the callback, so a nested cancel of the same listener does nothing. The
    // claim's reference lasts until the callback has returned.
    claimed_.erase(found);
    if (!listener->removed_ && listener->onTouchCancelled) listener->onTouchCancelled(&touch);
    listener->release();
}

void EventDispatcher::resetClaims() {
    std::vector<TouchListener*> claimed = std::move(claimed_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    claimed_.clear();
    for (auto* listener : claimed) listener->release();
}

int EventDispatcher::addBeganWatcher(std::function<void(const Touch&)> watcher) {
    // Keys count up and are not reused on removal, so an old key cannot remove a newer watcher.
    // The map sorts by key, so watchers run in the order they were added.
    int key = nextWatcher_++;
    watchers_[key] = std::move(watcher);
    return key;
}

void EventDispatcher::removeBeganWatcher(int key) {
    watchers_.erase(key);
}

TextInput* TextInput::getInstance() {
    static TextInput input;
    return &input;
}

void TextInput::focus(TextInputTarget* target) {
    if (focused_ == target) return;
    TextInputTarget* previous = focused_;
    // Switched before the old target is told, so its focusLost already sees the new one, and a
    // blur it makes for itself there has no effect.
    focused_ = target;
    if (previous) previous->focusLost();
}

void TextInput::blur(TextInputTarget* target) {
    // Only the current holder can give up focus; a late blur from an earlier target does not take
    // it from its successor.
    if (focused_ != target || !target) return;
    focused_ = nullptr;
    target->focusLost();
}

void TextInput::insertText(const std::string& utf8) {
    if (focused_) focused_->insertText(utf8);
}

void TextInput::deleteBackward() {
    if (focused_) focused_->deleteBackward();
}

void TextInput::returnKey() {
    if (focused_) focused_->returnKey();
}

bool TextInput::keyPressed(const KeyEvent& event) {
    return focused_ && focused_->keyPressed(event);
}

}  // namespace stage
