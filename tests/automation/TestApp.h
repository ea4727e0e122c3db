// A stand-in application for driving the engine without the real app: it records the lifecycle
// calls and launches whatever scene a test hands it.
#pragma once
#include <functional>

#include "platform/Application.h"
#include "scene/Node.h"

namespace testapp {

class TestApp : public stage::Application {
public:
    void initGLContextAttrs() override { ++glAttrCalls; }
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Builds the first scene at launch (an empty scene when unset).
    std::function<stage::Scene*()> makeScene;
    int glAttrCalls = 0, launches = 0, backgrounds = 0, foregrounds = 0;
};

// The one application object of the test binary, reset to a fresh state.
TestApp& freshApp();

}  // namespace testapp
