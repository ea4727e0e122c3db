/*
 * Lays out several four-option questions on one scrolling page and marks them together once each
 * has a pick. Data per option lies in flat vectors, option k of question q at 4 * q + k, while
 * selectors and picks have one entry per question. A button's tag is the flat index, which the
 * touch handler divides back into a question. The last pick and review() both end in showMarks()
 * and the reveal, but only the pick path counts results. review() needs the layout done first,
 * since the layout sizes the list of picks.
 */
#include "pages/ModeB_page.h"

#include <cstdio>
#include <string>

#include "base/Log.h"

using stage::ui::Widget;

namespace {
constexpr float kMinRowHeight = 80;
}  // namespace

ModeB_page* ModeB_page::createPage(ModeB_ques* ques, bool isTest, const SectionKind& kind) {
    return createPageFor<ModeB_page>(ques, isTest, kind);
}

ModeB_page* ModeB_page::create() {
    return createAutoreleased(new ModeB_page());
}

bool ModeB_page::init() {
    return initShell(false);
}

void ModeB_page::initWithQid(ModeB_ques* question) {
    if (!question) return;
    ques = question;
    // The number of questions comes from the options; the answers may be fewer. A question without
    // a usable answer is logged and still shown.
    for (size_t q = 0; q < ques->options.size(); ++q)
        if (rightOption(q) < 0)
            stage::log("ModeB_page: question %d of set %d has no answer in A to D; no option is marked right",
                       int(q + 1), ques->setid);
    initNewScrollView();
    initTingBtns();
}

int ModeB_page::rightOption(size_t q) const {
    if (q >= ques->answers.size()) return -1;
    int a = ques->answers[q];
    // No option index equals -1, so a question without a key counts as wrong whatever is picked.
    return a >= 1 && a <= 4 ? a - 1 : -1;
}

void ModeB_page::initNewScrollView() {
    stage::ui::ScrollView* scroll = addScrollView();
    if (!scroll) return;
    const float W = visibleW;
    const size_t n = ques->options.size();

    std::vector<stage::Label*> labels;
    float total = 0;
    for (size_t q = 0; q < n; ++q) {
        for (int k = 0; k < 4; ++k) {
            stage::Label* label = makeText(ques->options[q][k], W - 200, kBlack);
            float measured = label ? label->getContentSize().height : 0;
            float h = measured > kMinRowHeight ? measured : kMinRowHeight;
            // A null label is stored too, so labels and heights stay in step with the flat index.
            labels.push_back(label);
            optionHeights.push_back(h);
            total += h;
        }
    }
    makeRevealTexts(ques->transcript, ques->analysis, W - 100);
    total += 20 + transcriptHeight();
    total += analysisHeight();
    // The 160 per question is 80 for the two steps around its header and 20 of spacing for each of
    // its four rows. A new gap in the loop below has to be added here as well.
    total += 160 * float(n) + 200;
    float y = setContentHeight(scroll, total);

    for (size_t q = 0; q < n; ++q) {
        y -= 40;
        addBadge(scroll, "No." + std::to_string(q + 1), y);
        y -= 40;
        for (int k = 0; k < 4; ++k) {
            // Option 2 of question 1, both counted from zero, gets index 4 * 1 + 2 = 6.
            size_t t = 4 * q + k;
            float h = optionHeights[t];
            y -= 10 + h / 2;
            stage::ui::Button* button = makeRowButton(W - 100, h);
            if (button) {
                button->setPosition(W / 2, y);
                button->setTag(int(t));
                button->addTouchEventListener(
                    [this](stage::Ref* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
                scroll->addChild(button, 3);
            }
            // Pushed even when null: skipping an entry would shift the index of each later option.
            // Code that uses these buttons checks for null.
            optionButtons.push_back(button);
            if (stage::Sprite* frame = makeRect(W - 96, h + 4, kAccent)) {
                frame->setPosition(W / 2, y);
                scroll->addChild(frame, 2);
            }
            addLetter(scroll, k, y, 4);
            if (labels[t]) {
                labels[t]->setPosition(W / 2 + 50, y);
                scroll->addChild(labels[t], 4);
            }
            marks.push_back(addMark(scroll, rightOption(q) == k, W - 70, y, 6));
            optionYs.push_back(y);
            y -= 10 + h / 2;
        }
        // A selector per question lets a changed pick move its own highlight and leave those of
        // the other questions alone.
        stage::Sprite* selector = makeRect(100, 100, kAccent);
        if (selector) {
            selector->setVisible(false);
            scroll->addChild(selector, 1);
        }
        selectors.push_back(selector);
    }

    y -= 40;
    placeReveal(scroll, y, passageReveal(W / 2));
    // -1 stands for no pick yet. One entry per question makes touchEvent() wait for them all.
    chosen.assign(n, -1);
}

void ModeB_page::initTingBtns() {
    setItem(ques->audioSet, ques->audioNo);
}

void ModeB_page::touchEvent(stage::Ref* sender, Widget::TouchEventType type) {
    logTouch(sender, type);
    if (type != Widget::TouchEventType::ENDED) return;
    auto* node = dynamic_cast<stage::Node*>(sender);
    int t = node ? node->getTag() : -1;
    if (t < 0 || size_t(t) >= optionYs.size()) return;
    size_t q = size_t(t) / 4;

    showSelector(selectors[q], optionYs[t], optionHeights[t]);
    // A later tap on the same question overwrites its pick. With three questions, taps 1 and 6
    // leave {1, 6, -1} and the handler returns below; tap 8 completes {1, 6, 8} and the page is
    // marked.
    chosen[q] = t;
    for (int pick : chosen)
        if (pick == -1) return;
    markAll();
    showAnswer();
}

void ModeB_page::markAll() {
    showMarks(chosen);
    std::vector<bool> rights;
    // Picks are flat indices and keys are 0 to 3, so the remainder makes them comparable: pick 6
    // is option 2 of question 1.
    for (size_t p = 0; p < chosen.size(); ++p) rights.push_back(chosen[p] % 4 == rightOption(p));
    count(rights);
}

void ModeB_page::showMarks(const std::vector<int>& picks) {
    // The second condition makes sure all four entries of question p exist before any is indexed.
    for (size_t p = 0; p < picks.size() && 4 * p + 3 < marks.size(); ++p) {
        const int c = picks[p];
        const int right = rightOption(p);
        for (size_t k = 0; k < 4; ++k)
            if (optionButtons[4 * p + k]) optionButtons[4 * p + k]->setEnabled(false);
        if (c >= 0 && marks[c]) marks[c]->setVisible(true);
        // An unanswered question has c = -1, and -1 % 4 is -1 in C++, which differs from every
        // valid key, so the key's mark is still shown.
        if (right >= 0 && c % 4 != right && marks[4 * p + right]) marks[4 * p + right]->setVisible(true);
    }
}

void ModeB_page::review(const std::vector<int>& given) {
    if (!ques) return;
    reviewing = true;
    for (size_t q = 0; q < chosen.size(); ++q) {
        const int g = q < given.size() ? given[q] : 0;
        // Turns a given answer into the flat index that touchEvent() stores: question 1 with
        // answer 3 (C) becomes 4 + 3 - 1 = 6. Missing entries, 0 and values above 4 all become -1,
        // and no selector is shown for them.
        chosen[q] = g >= 1 && g <= 4 ? static_cast<int>(4 * q) + g - 1 : -1;
        if (chosen[q] >= 0) showSelector(selectors[q], optionYs[chosen[q]], optionHeights[chosen[q]]);
    }
    // Calls showMarks() rather than markAll(), because markAll() would also count the results.
    showMarks(chosen);
    showAnswer();
}

void ModeB_page::describe(stage::NodeInfo& info) const {
    PageShell::describe(info);
    // The entry appears only in a review, after whatever the shell describes.
    if (reviewing) info.extra.emplace_back("review", "true");
}

void ModeB_page::showAnswer() {
    revealTexts();
}
