// The Section B page: a conversation's two or three questions, each under a "No.n" header; picks can
// change until every question has one, and that pick marks them all and reveals the explanations.
#pragma once
#include <vector>

#include "bank/ModeB_ques.h"
#include "pages/PageShell.h"

class ModeB_page : public PageShell {
public:
    // The page for `ques` (borrowed, not owned), autoreleased; null if the layer cannot be built.
    static ModeB_page* createPage(ModeB_ques* ques, bool isTest, const SectionKind& kind = kSectionB);
    static ModeB_page* create();

    void initWithQid(ModeB_ques* ques);
    void initNewScrollView();
    void initTingBtns();
    void touchEvent(stage::Ref* sender, stage::ui::Widget::TouchEventType type);
    void showAnswer();
    // Answers given elsewhere (a mock exam's), one per question: 1 = A ... 4 = D, 0 unanswered. The
    // page shows them marked beside the key with the transcript and analysis, and counts nothing:
    // the sitting that gave them was counted already.
    void review(const std::vector<int>& given);
    bool isReview() const { return reviewing; }

    void describe(stage::NodeInfo& info) const override;

    const char* typeName() const override { return "ModeB_page"; }

protected:
    ModeB_page() = default;
    bool init() override;

private:
    // Question q's correct option (0 … 3), or -1 when the record has none in A … D for it.
    int rightOption(size_t q) const;
    void markAll();
    // Freezes the page's options and shows the mark of each pick (-1 none) and of each key.
    void showMarks(const std::vector<int>& picks);

    ModeB_ques* ques = nullptr;
    std::vector<float> optionYs;
    std::vector<float> optionHeights;
    std::vector<stage::Sprite*> selectors;
    std::vector<stage::ui::Button*> optionButtons;
    std::vector<stage::Sprite*> marks;
    std::vector<int> chosen;
    bool reviewing = false;
};
