// The Section A practice frame: steps through the paper's short dialogues, one question each; its menu
// panel always offers the numbers 1 to 5.
#pragma once
#include "bank/ModeA_ques.h"
#include "pages/ModeA_page.h"
#include "practice/SequenceFrame.h"

class ModeA_frame : public SequenceFrame<ModeA_ques, ModeA_page> {
public:
    static constexpr Tag kSceneTag = Tag::SceneA;

    static stage::Scene* createScene(int testSet);
    // One item of the paper, by its number, as the wrong-answer book opens it: "Back" leads to `back`.
    static stage::Scene* createSceneForItem(int testSet, int number, stage::Scene* (*back)());
    static ModeA_frame* create();

    const char* typeName() const override { return "ModeA_frame"; }

protected:
    ModeA_frame();
    bool init() override { return initFrame(); }
    int numberButtonCount() const override;
};
