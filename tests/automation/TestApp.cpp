/*
 * Counts lifecycle calls while passing them on to the engine's director, which gets a view, a
 * frame interval and a first scene at launch; freshApp() clears the record between tests.
 */
#include "TestApp.h"

#include "platform/View.h"
#include "scene/Director.h"

namespace testapp {

bool TestApp::applicationDidFinishLaunching() {
    ++launches;
    stage::Director* director = stage::Director::getInstance();
    // A view that is already set is kept and not replaced.
    if (!director->getOpenGLView()) director->setOpenGLView(stage::View::create("test"));
    director->getOpenGLView()->setDesignResolutionSize(640, 960, stage::ResolutionPolicy::FixedWidth);
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(makeScene ? makeScene() : stage::Scene::create());
    return true;
}

void TestApp::applicationDidEnterBackground() {
    ++backgrounds;
    stage::Director::getInstance()->stopAnimation();
}

void TestApp::applicationWillEnterForeground() {
    ++foregrounds;
    stage::Director::getInstance()->startAnimation();
}

TestApp& freshApp() {
    // The static makes one object serve every call, so counts and a scene builder from an earlier
    // test would carry over without the reset below.
    static TestApp app;
    app.makeScene = nullptr;
    app.glAttrCalls = app.launches = app.backgrounds = app.foregrounds = 0;
    return app;
}

}  // namespace testapp
