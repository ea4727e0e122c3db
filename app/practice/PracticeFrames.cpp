#include "practice/PracticeFrames.h"

#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "scene/Director.h"

namespace {
// The test frame and the records screen share tag 20001: only a frame of the expected kind is paused.
template <class Frame>
void pauseFrame(stage::Director* director) {
    if (auto* frame = dynamic_cast<Frame*>(director->getRunningChildByTag(tagOf(Frame::kSceneTag))))
        frame->pauseTing();
}
}  // namespace

void pausePracticeFrames(stage::Director* director) {
    if (!director) return;
    pauseFrame<ModeA_frame>(director);
    pauseFrame<ModeB_frame>(director);
    pauseFrame<ModeC_frame>(director);
}
