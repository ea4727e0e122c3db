#include "runner/Runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestApp.h"
#include "automation/Driver.h"
#include "platform/Application.h"
#include "platform/AudioEngine.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Node.h"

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

// One frame per round while the loop runs; a frame with nothing left to do is followed by a sleep
// until the next event, and so is every round while the app is in the background (no frame then);
// a quit from the source ends the run.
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
    EXPECT_EQ(events.waits, (std::vector<int>{1000, 1000, 1000, 1000, 1000}));
    EXPECT_EQ(events.syncs, 5);
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

// The loop keeps ticking without a sleep while a step or an action of a node on the stage waits for
// the next frame, or music plays, and sleeps again once it is gone (paused music lets it sleep). A step of a
// node off the stage never runs, so it keeps nothing awake.
TEST(Runner, SleepsOnlyWhileNothingIsScheduled) {
    testapp::TestApp& app = testapp::freshApp();
    Node* onStage = nullptr;
    app.makeScene = [&] {
        Scene* scene = Scene::create();
        onStage = Node::create();
        scene->addChild(onStage);
        return scene;
    };
    automation::Session session;
    ASSERT_TRUE(session.launch());
    Node* offStage = Node::create();
    offStage->retain();
    offStage->schedule([](float) {}, "never");

    struct Case {
        const char* what;
        std::function<void()> start, stop;
    };
    const Case cases[] = {
        {"a step", [&] { onStage->schedule([](float) {}, "tick"); }, [&] { onStage->unschedule("tick"); }},
        {"an action", [&] { onStage->runAction(ScaleTo::create(10.0f, 2.0f)); },
         [&] { onStage->stopAllActions(); }},
        {"music playing",
         [] { AudioEngine::getInstance()->playBackgroundMusic(QUORVEL_ASSETS_DIR "/200912a1.mp3", false); },
         [] { AudioEngine::getInstance()->pauseBackgroundMusic(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedEvents events({c.start, [] {}, c.stop, [] {}});
        session.runner().run(events);
        EXPECT_EQ(events.waits, (std::vector<int>{1000, 1000}))
            << "a sleep after the third and fourth rounds only";
    }
    offStage->release();
}

// step() is one frame: the source's events, then the director's frame; at a quit nothing runs.
TEST(Runner, StepRunsOneFrameAndNoneAfterAQuit) {
    testapp::freshApp();
    automation::Session session;
    ASSERT_TRUE(session.launch());
    ScriptedEvents events({[] {}});
    const unsigned before = Director::getInstance()->frameCount();
    EXPECT_TRUE(session.runner().step(events));
    EXPECT_EQ(Director::getInstance()->frameCount(), before + 1);
    EXPECT_EQ(events.syncs, 1);
    EXPECT_FALSE(session.runner().step(events));
    EXPECT_EQ(Director::getInstance()->frameCount(), before + 1);
    EXPECT_EQ(events.syncs, 1);
    EXPECT_TRUE(events.waits.empty()) << "a host that owns its loop does its own waiting";
}
