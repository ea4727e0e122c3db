/*
 * Runs the per-frame work of nodes: keyed step callbacks first, then actions, both walked by index
 * in update. Removal only marks an entry dead; the lists are compacted outside the walk or at its
 * end, so indexes stay valid while callbacks add and remove work. Targets are plain pointers that
 * are not retained between frames, while an action is retained from addAction until its entry is
 * marked dead.
 */
#include "scene/Scheduler.h"

#include <algorithm>

#include "scene/Action.h"
#include "scene/Node.h"

namespace stage {

Scheduler* Scheduler::getInstance() {
    static Scheduler scheduler;
    return &scheduler;
}

// At most one live entry exists per target and key: scheduling again swaps the callback and keeps
// its place. Dead entries do not match, so unscheduling and rescheduling within a frame appends a
// new entry.
void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> step) {
    for (auto& e : entries_) {
        if (e.target == target && e.key == key && !e.dead) {
            e.step = std::move(step);
            return;
        }
    }
    entries_.push_back({target, key, std::move(step), false});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto& e : entries_)
        if (e.target == target && e.key == key) e.dead = true;
    // During update the dead entry waits for the sweep at its end, since erasing here would shift
    // the indexes in use.
    if (!updating_) std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.target == target && e.key == key && !e.dead; });
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.dead = true;
    if (!updating_) std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

void Scheduler::addAction(Action* action, Node* target) {
    // The scheduler's own reference, released once, when the entry turns dead.
    action->retain();
    action->startWithTarget(target);
    actions_.push_back({target, action, false});
}

void Scheduler::removeAllActions(Node* target) {
    for (auto& a : actions_) {
        if (a.target == target && !a.dead) {
            a.dead = true;
            a.action->release();
        }
    }
    if (!updating_) std::erase_if(actions_, [](const ActionEntry& a) { return a.dead; });
}

size_t Scheduler::actionCount(const Node* target) const {
    return size_t(std::count_if(actions_.begin(), actions_.end(),
                                [&](const ActionEntry& a) { return a.target == target && !a.dead; }));
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Steps and actions added during this frame start with the next one.
    size_t stepCount = entries_.size();
    for (size_t i = 0; i < stepCount; ++i) {
        // An entry whose node is off the stage is skipped but kept, so it resumes later. The dead
        // test comes first so that a dead entry's target is not touched.
        if (entries_[i].dead || !entries_[i].target->isRunning()) continue;
        Node* target = entries_[i].target;
        RefGuard<Node> hold(target);
        std::function<void(float)> step = entries_[i].step;  // entries_ may grow while it runs
        step(dt);
    }
    size_t actionTotal = actions_.size();
    for (size_t i = 0; i < actionTotal; ++i) {
        if (actions_[i].dead || !actions_[i].target->isRunning()) continue;
        RefGuard<Node> hold(actions_[i].target);
        Action* action = actions_[i].action;
        // The step may itself have removed this node's actions, which already released the
        // reference; the second dead test prevents a double release.
        if (action->step(dt) && !actions_[i].dead) {
            actions_[i].dead = true;
            action->release();
        }
    }
    updating_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    std::erase_if(actions_, [](const ActionEntry& a) { return a.dead; });
}

bool Scheduler::hasWork() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return !e.dead && e.target->isRunning(); }) ||
           std::any_of(actions_.begin(), actions_.end(),
                       [](const ActionEntry& a) { return !a.dead && a.target->isRunning(); });
}

}  // namespace stage
