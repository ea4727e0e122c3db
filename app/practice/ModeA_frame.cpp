/*
 * Builds Section A scenes, whole paper or single item, around a frame whose stepping comes from
 * SequenceFrame.
 */
#include "practice/ModeA_frame.h"

stage::Scene* ModeA_frame::createScene(int testSet, const SectionKind& kind) {
    return makeScene(create(kind), testSet);
}

stage::Scene* ModeA_frame::createSceneForItem(int testSet, int number, stage::Scene* (*back)(),
                                              const SectionKind& kind) {
    return makeItemScene(create(kind), testSet, number, back);
}

ModeA_frame* ModeA_frame::create(const SectionKind& kind) {
    return createAutoreleased(new ModeA_frame(kind));
}

ModeA_frame::ModeA_frame(const SectionKind& kind) : SequenceFrame(sequenceVariant(kind)) {}

// A fixed 5, however many questions the paper has loaded, unlike ModeB_frame, which counts them.
int ModeA_frame::numberButtonCount() const {
    return 5;
}
