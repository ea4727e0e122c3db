// The Section C page: a passage's blanks, each with its text and a box to type the missing words;
// "提交" marks every blank, shows the accepted answers, freezes the boxes and reveals the explanations.
#pragma once
#include <string>
#include <vector>

#include "bank/ModeC_ques.h"
#include "pages/PageShell.h"
#include "ui/EditBox.h"

class ModeC_page : public PageShell, public stage::ui::EditBoxDelegate {
public:
    // The page for `ques` (borrowed, not owned), autoreleased; null if the layer cannot be built.
    static ModeC_page* createPage(ModeC_ques* ques, bool isTest, const SectionKind& kind = kSectionC);
    static ModeC_page* create();

    void initWithQid(ModeC_ques* ques);
    void initNewScrollView();
    void initTingBtns();
    void touchEvent(stage::Ref* sender, stage::ui::Widget::TouchEventType type);
    void showAnswer();

    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;
    void editBoxEditingDidEnd(stage::ui::EditBox* box) override;
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

    // Tab and Shift-Tab move the focus to the next and the previous box; Space is the player's
    // unless a box has the focus.
    bool onKeyPressed(const stage::KeyEvent& event) override;

    const char* typeName() const override { return "ModeC_page"; }

protected:
    ModeC_page() = default;
    bool init() override;

private:
    // A record may hold fewer answers or alternatives than blanks: a missing answer accepts nothing,
    // a missing alternative counts as "#".
    const std::string* answerOf(size_t i) const;
    const std::string& alternativeOf(size_t i) const;
    bool accepts(size_t i, const std::string& typed) const;
    void addBlank(stage::ui::ScrollView* scroll, size_t i, float& y);

    ModeC_ques* ques = nullptr;
    std::vector<float> blankHeights;
    std::vector<stage::Label*> blankLabels;
    std::vector<stage::Sprite*> marks;
    std::vector<stage::Label*> answerLabels;
    stage::ui::Button* submitButton = nullptr;
    std::vector<stage::ui::EditBox*> editBoxes;
};
