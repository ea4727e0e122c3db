// The application object the host drives: launch, background and foreground. Exactly one exists;
// constructing it registers it.
#pragma once

namespace stage {

class Application {
public:
    static Application* getInstance();
    Application();
    virtual ~Application();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace stage
