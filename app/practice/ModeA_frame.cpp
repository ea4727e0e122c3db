#include "practice/ModeA_frame.h"

#include "practice/ListVek.h"
#include "shell/ScreenParts.h"
#include "shell/TipManage.h"

namespace {
using screen::kOrange;
using screen::kRed;

const FrameShell::Variant kSectionA = {
    .title = "Section A",
    .tip = &TipManage::TipA,
    .progressMark = "-A",
    .hasNext = true,
    .menuBandHeight = 320,
    .menuFontSize = 50,
    .menuEntries = {{"Cancel", kRed, 0.5f, 50, &FrameShell::closeMenuPlane},
                    {"Back", kOrange, 0.5f, 150, &FrameShell::gotoBack}},
    .back = &ListVek::createScene,
};
}  // namespace

stage::Scene* ModeA_frame::createScene(int testSet) {
    return makeScene<ModeA_frame>(testSet, kSceneTag);
}

ModeA_frame* ModeA_frame::create() {
    return createAutoreleased(new ModeA_frame());
}

ModeA_frame::ModeA_frame() : SequenceFrame(kSectionA) {}

int ModeA_frame::numberButtonCount() const {
    return 5;
}
