// The Section B practice frame: steps through the paper's conversations and their questions; its menu
// panel offers one number per conversation.
#pragma once
#include "bank/ModeB_ques.h"
#include "pages/ModeB_page.h"
#include "practice/SequenceFrame.h"

class ModeB_frame : public SequenceFrame<ModeB_ques, ModeB_page> {
public:
    static constexpr Tag kSceneTag = Tag::SceneB;

    static stage::Scene* createScene(int testSet, const SectionKind& kind = kSectionB);
    // One item of the paper, by its number, as the wrong-answer book opens it: "Back" leads to `back`.
    static stage::Scene* createSceneForItem(int testSet, int number, stage::Scene* (*back)(),
                                            const SectionKind& kind = kSectionB);
    static ModeB_frame* create(const SectionKind& kind = kSectionB);

    const char* typeName() const override { return "ModeB_frame"; }

protected:
    explicit ModeB_frame(const SectionKind& kind);
    bool init() override { return initFrame(); }
    int numberButtonCount() const override;
};
