#include "practice/ModeB_frame.h"

#include "shell/TipManage.h"

namespace {
const FrameShell::Variant kSectionB = sequenceVariant("Section B", &TipManage::TipB, "-B");
}  // namespace

stage::Scene* ModeB_frame::createScene(int testSet) {
    return makeScene<ModeB_frame>(testSet, kSceneTag);
}

stage::Scene* ModeB_frame::createSceneForItem(int testSet, int number, stage::Scene* (*back)()) {
    return makeItemScene<ModeB_frame>(testSet, number, kSceneTag, back);
}

ModeB_frame* ModeB_frame::create() {
    return createAutoreleased(new ModeB_frame());
}

ModeB_frame::ModeB_frame() : SequenceFrame(kSectionB) {}

int ModeB_frame::numberButtonCount() const {
    return static_cast<int>(questions.size());
}
