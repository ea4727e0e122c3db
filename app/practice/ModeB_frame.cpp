/*
 * Builds Section B scenes, whole paper or single item, around a frame whose stepping comes from
 * SequenceFrame.
 */
#include "practice/ModeB_frame.h"

stage::Scene* ModeB_frame::createScene(int testSet, const SectionKind& kind) {
    return makeScene(create(kind), testSet);
}

stage::Scene* ModeB_frame::createSceneForItem(int testSet, int number, stage::Scene* (*back)(),
                                              const SectionKind& kind) {
    return makeItemScene(create(kind), testSet, number, back);
}

ModeB_frame* ModeB_frame::create(const SectionKind& kind) {
    return createAutoreleased(new ModeB_frame(kind));
}

ModeB_frame::ModeB_frame(const SectionKind& kind) : SequenceFrame(sequenceVariant(kind)) {}

// Follows the loaded list, so it is right only once the questions are in; an empty list gives 0.
int ModeB_frame::numberButtonCount() const {
    return static_cast<int>(questions.size());
}
