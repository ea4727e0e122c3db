// The Section C practice frame: the paper's one passage on a single page; no "Next", and a menu panel
// with only "Cancel" and "Back".
#pragma once
#include <memory>

#include "bank/ModeC_ques.h"
#include "frame/FrameShell.h"

class ModeC_frame : public FrameShell {
public:
    static constexpr Tag kSceneTag = Tag::SceneC;

    static stage::Scene* createScene(int testSet, const SectionKind& kind = kSectionC);
    // The paper's passage as the wrong-answer book opens it: "Back" leads to `back`.
    static stage::Scene* createSceneForItem(int testSet, stage::Scene* (*back)(),
                                            const SectionKind& kind = kSectionC);
    static ModeC_frame* create(const SectionKind& kind = kSectionC);

    void initDataWithSet(int testSet);
    // The passage is the paper's one item: `number` names no other.
    void initForItem(int testSet, int number);
    void initWithQuesLayer();

    const ModeC_ques* getQues() const { return ques.get(); }
    const char* typeName() const override { return "ModeC_frame"; }

protected:
    explicit ModeC_frame(const SectionKind& kind);
    bool init() override { return initFrame(); }

private:
    std::unique_ptr<ModeC_ques> ques;
    bool fromBook = false;
};
