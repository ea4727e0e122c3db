// A stage with nothing on it: a session (by default headless, over a temporary data dir), a view
// of its own in the 640 × 960 design space and an empty running scene, without an application
// object. What tests, benchmarks and fuzz targets build pieces of the app on. No frame has run yet.
#pragma once
#include <memory>

#include "automation/Driver.h"

namespace stage {
class Scene;
class View;
}  // namespace stage

namespace stage::automation {

struct BareStageOptions {
    SessionOptions session;
    // The view's pixels; 0 takes the session's frame size. A small view keeps drawing cheap, the
    // design space stays the same.
    int viewWidth = 0, viewHeight = 0;
    // A software renderer, or (false) a view that draws nothing.
    bool drawn = true;
};

class BareStage {
public:
    explicit BareStage(const BareStageOptions& options = {});
    ~BareStage();
    BareStage(const BareStage&) = delete;
    BareStage& operator=(const BareStage&) = delete;

    Session& session() { return *session_; }
    Scene* scene() const { return scene_; }

    // `view` set to the design resolution every stage uses (640 × 960, fixed width).
    static View* inDesignSpace(View* view);

private:
    std::unique_ptr<Session> session_;
    Scene* scene_ = nullptr;
};

}  // namespace stage::automation
