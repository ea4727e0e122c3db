// Touches, one-touch-at-a-time listeners and the dispatcher that ranks them by drawing order.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace stage {

class Touch {
public:
    int id() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void begin(int id, Vec2 at) {
        id_ = id;
        location_ = previous_ = start_ = at;
    }
    void moveTo(Vec2 at) {
        previous_ = location_;
        location_ = at;
    }

private:
    int id_ = 0;
    Vec2 location_, start_, previous_;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// The keys the app reacts to (a desktop keyboard; a device has none of them).
enum class Key { Escape, Space, Tab, Left, Right, Home, End, Delete, Backspace, Return, SelectAll, Paste };

struct KeyEvent {
    Key key;
    bool shift = false;
};

// A listener that claims a touch when its began callback returns true; a swallowing claim hides the
// touch from every listener below it.
class TouchListener : public Ref {
public:
    static TouchListener* create();

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    // A mouse wheel or touchpad scroll at a point, in notches (positive: away from the user, towards
    // the top of the content). True when the listener took it, which ends its way down.
    std::function<bool(Vec2 at, float notches)> onWheel;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    const void* owner() const { return owner_; }

private:
    friend class EventDispatcher;
    TouchListener() = default;
    bool swallow_ = false;
    bool enabled_ = true;
    bool removed_ = false;
    const void* owner_ = nullptr;
};

// Owners are scene nodes, seen here only as opaque keys; the scene supplies their drawing order.
class EventDispatcher {
public:
    static EventDispatcher* getInstance();

    void addListener(TouchListener* listener, const void* owner);
    void removeListener(TouchListener* listener);
    void removeListenersForOwner(const void* owner);
    bool hasListeners(const void* owner) const;

    // The owners of the live claims on the current touch, in claiming order: the only listeners a
    // move, end or cancel reaches. Owners whose listeners were removed are left out (they may be gone).
    std::vector<const void*> claimingOwners() const;

    // `ownersTopmostFirst`: the owners that may receive this touch, in reverse drawing order (only a
    // began touch reads it; the later phases go to the claims).
    void dispatch(TouchPhase phase, Touch& touch, const std::vector<const void*>& ownersTopmostFirst);
    // Offers a wheel to the listeners topmost first until one takes it; true if one did.
    bool dispatchWheel(Vec2 at, float notches, const std::vector<const void*>& ownersTopmostFirst);
    // Ends the current touch for one claimer (e.g. a scroll view taking over from a button).
    void cancelClaim(TouchListener* listener, Touch& touch);
    // Drops all claims without callbacks (scene replaced, host reset).
    void resetClaims();

    // Watchers see every touch as it begins, before any listener, and can claim nothing (an edit box
    // ends its editing when a touch begins elsewhere). Returns a key for removeBeganWatcher.
    int addBeganWatcher(std::function<void(const Touch&)> watcher);
    void removeBeganWatcher(int key);

private:
    // Offers an event to the live, enabled listeners of each owner, topmost first, until `offer`
    // says it stops there; true if it did. The lists are held: a callback may add or remove listeners.
    template <typename Offer>
    bool offerTopmostFirst(const std::vector<const void*>& ownersTopmostFirst, Offer offer);

    std::map<const void*, std::vector<TouchListener*>> byOwner_;
    std::vector<TouchListener*> claimed_;
    std::map<int, std::function<void(const Touch&)>> watchers_;
    int nextWatcher_ = 1;
};

// Keyboard text goes to the focused target (an edit box); the host starts the platform's text input
// (IME included) while a target is focused.
class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void returnKey() = 0;
    virtual void focusLost() = 0;
    // A key while focused; false leaves it to the screen. By default Backspace and Return are the
    // target's, the other keys the screen's.
    virtual bool keyPressed(const KeyEvent& event) {
        if (event.key == Key::Backspace) deleteBackward();
        if (event.key == Key::Return) returnKey();
        return event.key == Key::Backspace || event.key == Key::Return;
    }
};

class TextInput {
public:
    static TextInput* getInstance();
    void focus(TextInputTarget* target);
    void blur(TextInputTarget* target);
    TextInputTarget* focused() const { return focused_; }
    void insertText(const std::string& utf8);
    void deleteBackward();
    void returnKey();
    // Offers the key to the focused target; false if there is none or it left the key alone.
    bool keyPressed(const KeyEvent& event);

private:
    TextInputTarget* focused_ = nullptr;
};

}  // namespace stage
