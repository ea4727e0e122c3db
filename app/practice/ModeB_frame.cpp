#include "practice/ModeB_frame.h"

#include "practice/ListVek.h"
#include "shell/ScreenParts.h"
#include "shell/TipManage.h"

namespace {
using screen::kOrange;
using screen::kRed;

const FrameShell::Variant kSectionB = {
    .title = "Section B",
    .tip = &TipManage::TipB,
    .progressMark = "-B",
    .hasNext = true,
    .menuBandHeight = 320,
    .menuFontSize = 50,
    .menuEntries = {{"Cancel", kRed, 0.5f, 50, &FrameShell::closeMenuPlane},
                    {"Back", kOrange, 0.5f, 150, &FrameShell::gotoBack}},
    .back = &ListVek::createScene,
};
}  // namespace

stage::Scene* ModeB_frame::createScene(int testSet) {
    return makeScene<ModeB_frame>(testSet, kSceneTag);
}

ModeB_frame* ModeB_frame::create() {
    return createAutoreleased(new ModeB_frame());
}

ModeB_frame::ModeB_frame() : SequenceFrame(kSectionB) {}

int ModeB_frame::numberButtonCount() const {
    return static_cast<int>(questions.size());
}
