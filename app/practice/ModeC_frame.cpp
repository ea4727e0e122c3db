#include "practice/ModeC_frame.h"

#include "pages/ModeC_page.h"
#include "shell/TipManage.h"

namespace {
const FrameShell::Variant kSectionC = {"Section C", &TipManage::TipC, "-C", false, true};
}

stage::Scene* ModeC_frame::createScene(int testSet) {
    return makeScene<ModeC_frame>(testSet, kSceneTag);
}

ModeC_frame* ModeC_frame::create() {
    return createAutoreleased(new ModeC_frame());
}

ModeC_frame::ModeC_frame() : FrameShell(kSectionC) {}

void ModeC_frame::initDataWithSet(int testSet) {
    ques = ModeC_ques::getQuesBySet(testSet);
    if (!ques) return;
    leaveLoading(testSet, "");
    initWithQuesLayer();
}

void ModeC_frame::initWithQuesLayer() {
    if (ques) showPage([this] { return ModeC_page::createPage(ques.get(), false); });
}
