#include "practice/ModeC_frame.h"

#include "pages/ModeC_page.h"
#include "practice/ListVek.h"
#include "shell/ScreenParts.h"
#include "shell/TipManage.h"

namespace {
using screen::kOrange;
using screen::kRed;

const FrameShell::Variant kSectionC = {
    .title = "Section C",
    .tip = &TipManage::TipC,
    .progressMark = "-C",
    .hasNext = false,
    .menuBandHeight = 100,
    .menuFontSize = 40,
    .menuEntries = {{"Cancel", kRed, 0.25f, 50, &FrameShell::closeMenuPlane},
                    {"Back", kOrange, 0.75f, 50, &FrameShell::gotoBack}},
    .back = &ListVek::createScene,
};
}  // namespace

stage::Scene* ModeC_frame::createScene(int testSet) {
    return makeScene<ModeC_frame>(testSet, kSceneTag);
}

stage::Scene* ModeC_frame::createSceneForItem(int testSet, stage::Scene* (*back)()) {
    stage::Scene* scene = stage::Scene::create();
    if (ModeC_frame* frame = ModeC_frame::create()) {
        frame->setBackTo(back);
        frame->fromBook = true;
        frame->initDataWithSet(testSet);
        scene->addChild(frame, 1, tagOf(kSceneTag));
    }
    return scene;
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
    if (!ques) return;
    showPage([this] {
        ModeC_page* page = ModeC_page::createPage(ques.get(), false);
        if (page) page->fromBook = fromBook;
        return page;
    });
}
