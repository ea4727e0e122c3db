// A seeded stream of random user events over the running app — taps (mostly on things that can be
// tapped), drags, typing of random and broken UTF-8, return keys, trips to the background, waits —
// with the app's invariants checked after every frame.
#pragma once
#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <string>

#include "bank/ScoreCounters.h"
#include "robust/RunningApp.h"

namespace monkey {

class Monkey {
public:
    Monkey(robust::RunningApp& app, uint32_t seed);

    // One event, with the invariants checked after each of its frames; false (with failure()
    // saying why) when one is broken.
    bool step();
    const std::string& failure() const { return failure_; }
    // The latest events, oldest first, for a failure report.
    const std::deque<std::string>& recent() const { return recent_; }
    const std::set<std::string>& screensSeen() const { return screens_; }
    const std::set<std::string>& pagesSeen() const { return pages_; }
    int clears() const { return clears_; }
    long answersCounted() const { return answers_; }
    // The keys pressed (by their script names) and "wheel" once the wheel turned.
    const std::set<std::string>& keysPressed() const { return keys_; }
    // Frames on which the intensive-listening panel was open.
    long panelFrames() const { return panelFrames_; }
    // Times the store was damaged under the app, and frames on which the notice about it showed.
    int storeDamages() const { return storeDamages_; }
    long noticeFrames() const { return noticeFrames_; }

private:
    void act();
    // Frames one at a time, each followed by the checks; stops at a broken invariant.
    void frames(int count);
    void wait(double seconds);
    void tap(stage::Vec2 at);
    void tapSomething();
    void drag();
    void pressKey();
    void wheel();
    void damageStore();
    void type();
    std::string randomText();
    bool check();
    bool fail(const std::string& why);
    void note(const std::string& event);

    robust::RunningApp& app_;
    std::mt19937 random_;
    bool background_ = false;
    ScoreCounters::Counts last_{};
    std::deque<std::string> recent_;
    std::set<std::string> screens_, pages_;
    std::string failure_;
    bool broken_ = false;
    int clears_ = 0;
    long answers_ = 0;
    std::set<std::string> keys_;
    long panelFrames_ = 0;
    int storeDamages_ = 0;
    long noticeFrames_ = 0;
};

}  // namespace monkey
