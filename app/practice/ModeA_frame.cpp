#include "practice/ModeA_frame.h"

#include "shell/TipManage.h"

namespace {
const FrameShell::Variant kSectionA = sequenceVariant("Section A", &TipManage::TipA, "-A");
}  // namespace

stage::Scene* ModeA_frame::createScene(int testSet) {
    return makeScene<ModeA_frame>(testSet, kSceneTag);
}

stage::Scene* ModeA_frame::createSceneForItem(int testSet, int number, stage::Scene* (*back)()) {
    return makeItemScene<ModeA_frame>(testSet, number, kSceneTag, back);
}

ModeA_frame* ModeA_frame::create() {
    return createAutoreleased(new ModeA_frame());
}

ModeA_frame::ModeA_frame() : SequenceFrame(kSectionA) {}

int ModeA_frame::numberButtonCount() const {
    return 5;
}
