// The Section A page: one short-dialogue question as four tappable rows under the listening player;
// the first pick marks the rows, freezes them and reveals the transcript and the analysis.
#pragma once
#include <array>

#include "bank/ModeA_ques.h"
#include "pages/PageShell.h"

class ModeA_page : public PageShell {
public:
    // The page for `ques` (borrowed, not owned), autoreleased; null if the layer cannot be built.
    static ModeA_page* createPage(ModeA_ques* ques, bool isTest, const SectionKind& kind = kSectionA);
    static ModeA_page* create();

    void initWithQid(ModeA_ques* ques);
    void initScrollView();
    void initTingBtns();
    void touchEvent(stage::Ref* sender, stage::ui::Widget::TouchEventType type);
    void showAnswer();

    const char* typeName() const override { return "ModeA_page"; }

protected:
    ModeA_page() = default;
    bool init() override;

private:
    // The correct row (0 … 3), or -1 when the record's answer lies outside A … D.
    int rightRow() const;

    ModeA_ques* ques = nullptr;
    std::array<float, 4> optionYs{};
    std::array<float, 4> optionHeights{};
    stage::Sprite* selector = nullptr;
    std::array<stage::ui::Button*, 4> optionButtons{};
    std::array<stage::Sprite*, 4> marks{};
};
