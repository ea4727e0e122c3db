// The Section B practice frame: steps through the paper's conversations and their questions; its menu
// panel offers one number per conversation.
#pragma once
#include "bank/ModeB_ques.h"
#include "pages/ModeB_page.h"
#include "practice/SequenceFrame.h"

class ModeB_frame : public SequenceFrame<ModeB_ques, ModeB_page> {
public:
    static constexpr Tag kSceneTag = Tag::SceneB;

    static stage::Scene* createScene(int testSet);
    // One item of the paper, by its number, as the wrong-answer book opens it: "Back" leads to `back`.
    static stage::Scene* createSceneForItem(int testSet, int number, stage::Scene* (*back)());
    static ModeB_frame* create();

    const char* typeName() const override { return "ModeB_frame"; }

protected:
    ModeB_frame();
    bool init() override { return initFrame(); }
    int numberButtonCount() const override;
};
