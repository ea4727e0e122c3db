/*
 * Deletes objects when their last reference goes, either at once or when the pool is drained.
 */
#include "base/Ref.h"

#include <cassert>

namespace stage {

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Swapping first keeps the loop valid when a destructor autoreleases something: it lands in
    // the now empty objects_.
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
}

}  // namespace stage
