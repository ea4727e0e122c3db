// The application object: GL surface format, design resolution and fit, frame rate and first screen
// at launch; the frame loop and a practice page's listening audio across background and foreground.
#pragma once
#include "main/NativeEntry.h"
#include "platform/Application.h"

class AppDelegate : public stage::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The seed of the daily test's random draws; without one, launch seeds from the time.
    static void setRandomSeed(long seed);
};
