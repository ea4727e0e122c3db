/*
 * Builds one four-option listening question and marks it at the first completed tap. The layout
 * stores each row's height, position, button and mark under the same index 0 to 3, and the
 * button's tag carries that index, so the touch handler gets from the tapped button to its row
 * without a search. Taps read what the layout stored, so the rows are built before the audio item
 * is handed to the shell. The transcript and analysis are made together with the rows but revealed
 * only after the pick.
 */
#include "pages/ModeA_page.h"

#include <cstdio>
#include <string>

#include "base/Log.h"

using stage::ui::Widget;

namespace {
constexpr float kMinRowHeight = 100;
}  // namespace

ModeA_page* ModeA_page::createPage(ModeA_ques* ques, bool isTest, const SectionKind& kind) {
    return createPageFor<ModeA_page>(ques, isTest, kind);
}

ModeA_page* ModeA_page::create() {
    return createAutoreleased(new ModeA_page());
}

bool ModeA_page::init() {
    return initShell(true);
}

void ModeA_page::initWithQid(ModeA_ques* question) {
    if (!question) return;
    ques = question;
    // rightRow() reads ques, so the assignment above has to come first. A record with an answer
    // outside 1 to 4 still gets its page, and whichever row is picked then counts as wrong.
    if (rightRow() < 0)
        stage::log("ModeA_page: answer %d is not one of A to D; no row is marked right", ques->answer);
    initScrollView();
    initTingBtns();
}

int ModeA_page::rightRow() const {
    // Answer 3 gives row 2. Answers 0 and 5 give -1, which matches no row index.
    return ques->answer >= 1 && ques->answer <= 4 ? ques->answer - 1 : -1;
}

void ModeA_page::initScrollView() {
    stage::ui::ScrollView* scroll = addScrollView();
    if (!scroll) return;
    const float W = visibleW;

    std::array<stage::Label*, 4> labels{};
    float total = 0;
    for (int i = 0; i < 4; ++i) {
        labels[i] = makeText(ques->options[i], W - 200, kBlack);
        float measured = labels[i] ? labels[i]->getContentSize().height : 0;
        // A label 140 high keeps its 140; one 60 high, or one that could not be made, gets a row
        // of 100.
        optionHeights[i] = measured > kMinRowHeight ? measured : kMinRowHeight;
        total += optionHeights[i];
        stage::log("%f", total);
    }
    // Each row takes 10 above and 10 below its height, 80 for the four. The 100 covers that and
    // the 10 taken off the starting y.
    total += 100;
    makeRevealTexts(ques->transcript, ques->analysis, W - 100);
    total += 30 + transcriptHeight();
    total += 30 + analysisHeight();
    total += 160;
    float y = setContentHeight(scroll, total) - 10;

    for (int i = 0; i < 4; ++i) {
        float h = optionHeights[i];
        // y moves half a row before placing and half after, because nodes are placed by their
        // centre. With h = 100 and y = 1000 the centre is 940, y ends at 880 and the next row of
        // that height is centred at 820.
        y -= 10 + h / 2;
        optionYs[i] = y;
        if (labels[i]) {
            labels[i]->setPosition(W / 2 + 50, y);
            scroll->addChild(labels[i], 5);
        }
        addLetter(scroll, i, y, 5);
        // The frame is 2 wider and 2 higher than the button and lies one layer below it, so a thin
        // accent edge shows around the row.
        if (stage::Sprite* frame = makeRect(W - 100, h + 2, kAccent)) {
            frame->setPosition(W / 2, y);
            scroll->addChild(frame, 3);
        }
        if (stage::ui::Button* button = makeRowButton(W - 102, h)) {
            button->setColor(stage::Color3B::WHITE);
            button->setPosition(W / 2, y);
            button->setTag(i);
            button->addTouchEventListener(
                [this](stage::Ref* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
            scroll->addChild(button, 4);
            optionButtons[i] = button;
        }
        marks[i] = addMark(scroll, i == rightRow(), W - 70, y, 6);
        y -= 10 + h / 2;
    }

    // One selector serves all four rows, hidden until a tap supplies a row's position and height.
    selector = makeRect(100, 100, kAccent);
    if (selector) {
        selector->setVisible(false);
        scroll->addChild(selector, 2);
    }

    y -= 40;
    placeReveal(scroll, y,
                RevealStyle{
                    .barX = 150,
                    .barFromLeftEdge = false,
                    .barZ = 2,
                    .titleFont = screen::kSansFont,
                    .titleSize = 30,
                    .titleZ = 3,
                    .textX = originX + W / 2,
                    .transcriptZ = 5,
                    .analysisZ = 0,
                    .spacing = 15,
                });
}

void ModeA_page::initTingBtns() {
    setItem(ques->audioSet, ques->audioNo);
}

void ModeA_page::touchEvent(stage::Ref* sender, Widget::TouchEventType type) {
    logTouch(sender, type);
    if (type != Widget::TouchEventType::ENDED) return;
    auto* node = dynamic_cast<stage::Node*>(sender);
    int t = node ? node->getTag() : -1;
    // Keeps a sender without a row tag from indexing the four-element arrays.
    if (t < 0 || t > 3) return;
    int right = rightRow();

    showSelector(selector, optionYs[t], optionHeights[t]);
    if (marks[t]) marks[t]->setVisible(true);
    // With pick 0 and key 2, the marks of rows 0 and 2 both appear; a right pick shows just its
    // own.
    if (right >= 0 && right != t && marks[right]) marks[right]->setVisible(true);
    count({right == t});
    // Freezing all four rows after the first pick keeps the question from being counted again.
    for (stage::ui::Button* button : optionButtons)
        if (button) button->setEnabled(false);
    showAnswer();
}

void ModeA_page::showAnswer() {
    revealTexts();
}
