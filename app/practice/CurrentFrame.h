// The practice frame of a section of today's exam format (news reports, long conversations or
// passages): steps through the section's recordings of one paper, each on a page built like the
// Section B page (player, the recording's questions, marking with transcript and analysis).
#pragma once
#include "bank/ModeB_ques.h"
#include "pages/ModeB_page.h"
#include "practice/SequenceFrame.h"

class CurrentFrame : public SequenceFrame<ModeB_ques, ModeB_page> {
public:
    static stage::Scene* createScene(int paperId, const SectionKind& kind);
    // One recording, by its number in the section, as the wrong-answer book opens it.
    static stage::Scene* createSceneForItem(int paperId, int number, stage::Scene* (*back)(),
                                            const SectionKind& kind);
    static CurrentFrame* create(const SectionKind& kind);

    // The section's recordings of paper `paperId` as the page reads them: the options and keys of
    // its questions, the transcript, and the questions' analyses one after the other.
    static std::vector<std::unique_ptr<ModeB_ques>> recordings(int paperId, const SectionKind& kind);

    const char* typeName() const override { return "CurrentFrame"; }

protected:
    explicit CurrentFrame(const SectionKind& kind);
    bool init() override { return initFrame(); }
    int numberButtonCount() const override;
    std::vector<std::unique_ptr<ModeB_ques>> load(int paperId) override;
    std::string paperName(int paperId) const override;
};
