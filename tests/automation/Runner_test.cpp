#include "runner/Runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestApp.h"
#include "automation/Driver.h"
#include "platform/Application.h"
#include "scene/Director.h"

using namespace stage;

namespace {

// An event source that plays one step per poll and records what the runner asked of it.
class ScriptedEvents : public EventSource {
public:
    explicit ScriptedEvents(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}
    bool poll() override {
        framesAtPoll.push_back(Director::getInstance()->frameCount());
        if (next_ == steps_.size()) return false;
        steps_[next_++]();
        return true;
    }
    void waitForEvent(int ms) override { waits.push_back(ms); }
    void syncTextInput() override { ++syncs; }

    std::vector<unsigned> framesAtPoll;
    std::vector<int> waits;
    int syncs = 0;

private:
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

}  // namespace

// One frame per round while the loop runs; while the app is in the background the runner draws
// nothing and waits for events instead; a quit from the source ends the run.
TEST(Runner, FramesFollowTheLifecycleAndEndAtQuit) {
    testapp::TestApp& app = testapp::freshApp();
    automation::Session session;
    ASSERT_TRUE(session.launch());
    const unsigned launched = Director::getInstance()->frameCount();
    EXPECT_EQ(launched, 1u) << "launch ends with the first frame";

    auto nothing = [] {};
    auto background = [] { Application::getInstance()->applicationDidEnterBackground(); };
    auto foreground = [] { Application::getInstance()->applicationWillEnterForeground(); };
    ScriptedEvents events({nothing, background, nothing, foreground, nothing});
    session.runner().run(events);

    EXPECT_EQ(events.framesAtPoll, (std::vector<unsigned>{1, 2, 2, 2, 3, 4}));
    EXPECT_EQ(events.waits, (std::vector<int>{100, 100}));
    EXPECT_EQ(events.syncs, 5);
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

// A host that owns the loop (a browser's animation frame) calls step() once a frame: it hands the
// events over, keeps the text input in step and runs one frame, never waiting; false at a quit.
TEST(Runner, AStepIsOneFrameThatNeverWaits) {
    testapp::freshApp();
    automation::Session session;
    ASSERT_TRUE(session.launch());
    auto nothing = [] {};
    auto background = [] { Application::getInstance()->applicationDidEnterBackground(); };
    ScriptedEvents events({nothing, background, nothing});
    EXPECT_TRUE(session.runner().step(events));
    EXPECT_TRUE(session.runner().step(events));
    EXPECT_TRUE(session.runner().step(events)) << "the background does not end the steps";
    EXPECT_FALSE(session.runner().step(events));
    EXPECT_EQ(events.framesAtPoll, (std::vector<unsigned>{1, 2, 2, 2}));
    EXPECT_TRUE(events.waits.empty()) << "the host paces the frames";
    EXPECT_EQ(events.syncs, 3);
    Application::getInstance()->applicationWillEnterForeground();
}
