// Intrusive reference count and the per-frame autorelease pool that owns freshly created objects.
#pragma once
#include <cstddef>
#include <vector>

namespace stage {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    void release();
    // Hands one reference to the current pool, which releases it when it is drained.
    Ref* autorelease();
    unsigned referenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

// The pool drained at the end of every frame: an object nobody retained by then dies there.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases everything added so far; objects added while draining wait for the next drain.
    void drain();
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Holds a reference for the lifetime of a scope (e.g. a node whose handler may remove it).
template <class T>
class RefGuard {
public:
    explicit RefGuard(T* object) : object_(object) {
        if (object_) object_->retain();
    }
    ~RefGuard() {
        if (object_) object_->release();
    }
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;

private:
    T* object_;
};

}  // namespace stage
