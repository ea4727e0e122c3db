/*
 * Chooses the frame class for a section by the shape of its kind, once for a whole paper and once
 * for a single item. Both switches give nullptr for a value outside the four cases, so a new shape
 * needs a case in each. Pausing goes the other way: it looks under the tags of the known kinds for
 * a frame in the running scene.
 */
#include "practice/PracticeFrames.h"

#include "practice/CurrentFrame.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "scene/Director.h"

stage::Scene* practiceScene(const SectionKind& kind, int paperId) {
    switch (kind.shape) {
        case SectionShape::Question:
            return ModeA_frame::createScene(paperId, kind);
        case SectionShape::Conversation:
            return ModeB_frame::createScene(paperId, kind);
        case SectionShape::Passage:
            return ModeC_frame::createScene(paperId, kind);
        case SectionShape::Recording:
            return CurrentFrame::createScene(paperId, kind);
    }
    return nullptr;
}

stage::Scene* practiceItemScene(const SectionKind& kind, int paperId, int number, stage::Scene* (*back)()) {
    switch (kind.shape) {
        case SectionShape::Question:
            return ModeA_frame::createSceneForItem(paperId, number, back, kind);
        case SectionShape::Conversation:
            return ModeB_frame::createSceneForItem(paperId, number, back, kind);
        // This creator takes no item number, so `number` has no effect for a passage.
        case SectionShape::Passage:
            return ModeC_frame::createSceneForItem(paperId, back, kind);
        case SectionShape::Recording:
            return CurrentFrame::createSceneForItem(paperId, number, back, kind);
    }
    return nullptr;
}

void pausePracticeFrames(stage::Director* director) {
    if (!director) return;
    // The test frame and the records screen share tag 20001: only a practice frame of that very
    // kind is paused.
    for (const auto& kinds : {sectionKinds::classic(), sectionKinds::current()}) {
        for (const SectionKind* kind : kinds) {
            // A null child or one that is not a FrameShell comes out of the cast as null. Kinds
            // are compared by address, so a frame must hold the listed kind object itself, not a
            // copy.
            auto* frame = dynamic_cast<FrameShell*>(director->getRunningChildByTag(kind->sceneTag));
            if (frame && frame->practiceKind() == kind) frame->pauseTing();
        }
    }
}
