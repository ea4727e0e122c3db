/*
 * Shows a paper's single passage on one page, opened either from the practice list or as an item
 * with its own way back. Both routes load the passage by paper and then build the page from it.
 */
#include "practice/ModeC_frame.h"

#include "pages/ModeC_page.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"

namespace {
using screen::kOrange;
using screen::kRed;

// One page, no "Next"; a one-line menu panel.
FrameShell::Variant passageVariant(const SectionKind& kind) {
    return {
        .kind = &kind,
        .hasNext = false,
        .menuBandHeight = 100,
        .menuFontSize = 40,
        .menuEntries = {{"Cancel", kRed, 0.25f, 50, &FrameShell::closeMenuPlane},
                        {"Back", kOrange, 0.75f, 50, &FrameShell::gotoBack}},
        .back = &navigation::practiceList,
    };
}
}  // namespace

stage::Scene* ModeC_frame::createScene(int testSet, const SectionKind& kind) {
    return makeScene(create(kind), testSet);
}

stage::Scene* ModeC_frame::createSceneForItem(int testSet, stage::Scene* (*back)(), const SectionKind& kind) {
    // The 1 only fills the number's place; initForItem() ignores it.
    return makeItemScene(create(kind), testSet, 1, back);
}

ModeC_frame* ModeC_frame::create(const SectionKind& kind) {
    return createAutoreleased(new ModeC_frame(kind));
}

ModeC_frame::ModeC_frame(const SectionKind& kind) : FrameShell(passageVariant(kind)) {}

void ModeC_frame::initForItem(int testSet, int) {
    // Set before loading, because the page is given this flag as it is created.
    fromBook = true;
    initDataWithSet(testSet);
}

void ModeC_frame::initDataWithSet(int testSet) {
    ques = ModeC_ques::getQuesBySet(testSet);
    // Without a passage the frame never leaves its loading state and no page is made.
    if (!ques) return;
    leaveLoading(testSet, "");
    initWithQuesLayer();
}

void ModeC_frame::initWithQuesLayer() {
    if (!ques) return;
    showPage([this] {
        // The page gets a plain pointer; the frame goes on owning the passage.
        ModeC_page* page = ModeC_page::createPage(ques.get(), false, *variant.kind);
        if (page) page->fromBook = fromBook;
        return page;
    });
}
