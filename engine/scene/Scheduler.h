// Per-frame steps of nodes and their actions. Steps of nodes that are not on the stage do not run.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace stage {

class Node;
class Action;

class Scheduler {
public:
    static Scheduler* getInstance();

    void schedule(Node* target, const std::string& key, std::function<void(float)> step);
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAll(Node* target);

    void addAction(Action* action, Node* target);
    void removeAllActions(Node* target);
    size_t actionCount(const Node* target) const;

    // One frame: every step of a running node, then every action.
    void update(float dt);
    // Whether a step or action of a node on the stage is waiting for the next frame.
    bool hasWork() const;

private:
    struct Entry {
        Node* target;
        std::string key;
        std::function<void(float)> step;
        bool dead = false;
    };
    struct ActionEntry {
        Node* target;
        Action* action;
        bool dead = false;
    };
    std::vector<Entry> entries_;
    std::vector<ActionEntry> actions_;
    bool updating_ = false;
};

}  // namespace stage
