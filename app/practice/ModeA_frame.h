// The Section A practice frame: steps through the paper's short dialogues, one question each; its menu
// panel always offers the numbers 1 to 5.
#pragma once
#include "bank/ModeA_ques.h"
#include "pages/ModeA_page.h"
#include "practice/SequenceFrame.h"

class ModeA_frame : public SequenceFrame<ModeA_ques, ModeA_page> {
public:
    static constexpr Tag kSceneTag = Tag::SceneA;

    static stage::Scene* createScene(int testSet, const SectionKind& kind = kSectionA);
    // One item of the paper, by its number, as the wrong-answer book opens it: "Back" leads to `back`.
    static stage::Scene* createSceneForItem(int testSet, int number, stage::Scene* (*back)(),
                                            const SectionKind& kind = kSectionA);
    static ModeA_frame* create(const SectionKind& kind = kSectionA);

    const char* typeName() const override { return "ModeA_frame"; }

protected:
    explicit ModeA_frame(const SectionKind& kind);
    bool init() override { return initFrame(); }
    int numberButtonCount() const override;
};
