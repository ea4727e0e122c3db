/*
 * Builds a passage's blanks, each with a box to type in, and marks them all on submission. Labels
 * are made and measured first, because the content height must be set before anything is placed;
 * addBlank() then places one blank at a time down the page. Heights and marks hold two entries per
 * blank: at 2 * i the text's height and the right mark, at 2 * i + 1 the answer's height and the
 * wrong mark. Submitting judges each box through accepts(), counts the results, then shows the
 * answers and freezes the boxes.
 */
#include "pages/ModeC_page.h"

#include <cstdio>

#include "base/Log.h"
#include "input/Touch.h"
#include "scene/Sprite.h"

using stage::ui::EditBox;
using stage::ui::Widget;

namespace {
constexpr float kMinRowHeight = 100;
// Stands for "no alternative" in a record and for an entry the record lacks. It lives at file
// scope, so alternativeOf() can return a reference to it.
const std::string kNoAlternative = "#";

// Strips only the space character, at both ends: "  a b " gives "a b", with the inner space kept.
// Text of nothing but spaces gives an empty string.
std::string trimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}
}  // namespace

ModeC_page* ModeC_page::createPage(ModeC_ques* ques, bool isTest, const SectionKind& kind) {
    return createPageFor<ModeC_page>(ques, isTest, kind);
}

ModeC_page* ModeC_page::create() {
    return createAutoreleased(new ModeC_page());
}

bool ModeC_page::init() {
    return initShell(false);
}

void ModeC_page::initWithQid(ModeC_ques* question) {
    if (!question) return;
    ques = question;
    // The blank texts set how many blanks the page has. Shorter answer lists are logged and the
    // page is built all the same, so the lists are read through answerOf() and alternativeOf(),
    // which check the index.
    size_t n = ques->blankTexts.size();
    if (ques->answers.size() < n || ques->altAnswers.size() < n)
        stage::log(
            "ModeC_page: passage %d has %d blanks but %d answers and %d alternatives; a blank without an "
            "answer accepts nothing",
            ques->audioSet, int(n), int(ques->answers.size()), int(ques->altAnswers.size()));
    initNewScrollView();
    initTingBtns();
}

const std::string* ModeC_page::answerOf(size_t i) const {
    // Points into the record, so it is valid only as long as the record is. Null means there is no
    // entry, which differs from an entry that is empty.
    return i < ques->answers.size() ? &ques->answers[i] : nullptr;
}

const std::string& ModeC_page::alternativeOf(size_t i) const {
    return i < ques->altAnswers.size() ? ques->altAnswers[i] : kNoAlternative;
}

bool ModeC_page::accepts(size_t i, const std::string& typed) const {
    const std::string* answer = answerOf(i);
    if (!answer) return false;
    const std::string& alternative = alternativeOf(i);
    // The comparison is exact, so letter case and inner spaces matter: "Paris" does not match
    // "paris". The test against "#" keeps a typed "#" from passing as the alternative.
    return typed == *answer || (alternative != kNoAlternative && typed == alternative);
}

void ModeC_page::initNewScrollView() {
    stage::ui::ScrollView* scroll = addScrollView();
    if (!scroll) return;
    const float W = visibleW;
    const size_t n = ques->blankTexts.size();

    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        stage::Label* text = makeText(ques->blankTexts[i], W - 100, kBlack);
        const std::string* answer = answerOf(i);
        const std::string& alternative = alternativeOf(i);
        std::string shown = answer ? *answer : std::string();
        // Answer "a" with alternative "b" is shown as "a/b"; with "#" it is shown as "a".
        if (alternative != kNoAlternative) shown += "/" + alternative;
        stage::Label* answerLabel = makeText(shown, W - 100, kBlue);
        float h1 = text ? text->getContentSize().height : 0;
        float h2 = answerLabel ? answerLabel->getContentSize().height : 0;
        h1 = h1 > kMinRowHeight ? h1 : kMinRowHeight;
        h2 = h2 > kMinRowHeight ? h2 : kMinRowHeight;
        blankLabels.push_back(text);
        answerLabels.push_back(answerLabel);
        blankHeights.push_back(h1);
        blankHeights.push_back(h2);
        total += h1 + h2;
    }
    makeRevealTexts(ques->transcript, ques->analysis, W - 100);
    total += 20 + transcriptHeight();
    total += analysisHeight();
    // The 170 is what addBlank() steps down besides the two heights: 40 to the badge, 40 to the
    // text, 10 + 40 to the box and 40 to the answer. A changed step there needs the same change
    // here.
    total += 170 * float(n) + 280;
    float y = setContentHeight(scroll, total);

    // y goes in by reference, so each blank starts where the one before it ended, and the submit
    // button follows the last.
    for (size_t i = 0; i < n; ++i) addBlank(scroll, i, y);

    y -= 40;
    submitButton = makeRowButton(W - 100, 80);
    if (submitButton) {
        submitButton->setColor(kAccent);
        submitButton->setPosition(W / 2, y);
        submitButton->addTouchEventListener(
            [this](stage::Ref* sender, Widget::TouchEventType type) { touchEvent(sender, type); });
        scroll->addChild(submitButton, 2);
    }
    if (stage::Label* caption = stage::Label::createWithSystemFont("提交", screen::kPlainFont, 40)) {
        caption->setPosition(W / 2, y);
        scroll->addChild(caption, 3);
    }

    y -= 80;
    placeReveal(scroll, y, passageReveal(W / 2));
}

void ModeC_page::addBlank(stage::ui::ScrollView* scroll, size_t i, float& y) {
    const float W = visibleW;
    float h1 = blankHeights[2 * i];
    float h2 = blankHeights[2 * i + 1];

    y -= 40;
    addBadge(scroll, "No." + std::to_string(i + 1), y);
    y -= 40 + h1 / 2;
    if (blankLabels[i]) {
        blankLabels[i]->setPosition(W / 2, y);
        scroll->addChild(blankLabels[i], 3);
    }
    y -= 10 + h1 / 2 + 40;

    // The frame is 4 larger than the box each way and one layer below it, which leaves an edge of
    // 2 on every side.
    if (stage::Sprite* frame = makeRect(W - 96, 84, kAccent)) {
        frame->setPosition(W / 2, y);
        scroll->addChild(frame, 1);
    }
    stage::NineSliceSprite* background =
        stage::NineSliceSprite::create(screen::kSquare, stage::Rect(10, 10, 80, 80));
    EditBox* box = EditBox::create(stage::Size(W - 100, 80), background);
    if (box) {
        box->setPosition(W / 2, y);
        box->setFontColor(stage::Color3B::BLACK);
        box->setInputMode(EditBox::InputMode::SINGLE_LINE);
        box->setReturnType(EditBox::KeyboardReturnType::DONE);
        // Makes the page receive the editBox callbacks below.
        box->setDelegate(this);
        box->setFont(screen::kPlainFont, 30);
        box->setMaxLength(50);
        box->setTag(int(i));
        box->setPlaceHolder("请在这里输入NO." + std::to_string(i + 1) + "的答案");
        box->setPlaceholderFont(screen::kPlainFont, 30);
        scroll->addChild(box, 2);
    }
    // Pushed even when null, so the index stays that of the blank; touchEvent() reads a null box
    // as empty text.
    editBoxes.push_back(box);

    // The order matters: touchEvent() takes the first of the pair for a right answer and the
    // second for a wrong one.
    marks.push_back(addMark(scroll, true, W - 200, y, 3));
    marks.push_back(addMark(scroll, false, W - 100, y, 3));

    // The answer's room is reserved now although the label is hidden, so nothing has to move when
    // showAnswer() makes it visible.
    y -= 40 + h2 / 2;
    if (answerLabels[i]) {
        answerLabels[i]->setPosition(W / 2, y);
        answerLabels[i]->setVisible(false);
        scroll->addChild(answerLabels[i], 2);
    }
    y -= h2 / 2;
}

void ModeC_page::initTingBtns() {
    // The item number is fixed at 1; only the set comes from the record.
    setItem(ques->audioSet, 1);
}

void ModeC_page::touchEvent(stage::Ref* sender, Widget::TouchEventType type) {
    logTouch(sender, type);
    if (type != Widget::TouchEventType::ENDED) return;
    std::vector<bool> rights;
    for (size_t i = 0; i < editBoxes.size(); ++i) {
        std::string typed = editBoxes[i] ? editBoxes[i]->getText() : std::string();
        const std::string* answer = answerOf(i);
        std::string accepted = (answer ? *answer : std::string()) + "/" + alternativeOf(i);
        stage::log("%s--%s", typed.c_str(), accepted.c_str());
        bool right = accepts(i, typed);
        // For blank 1, a right answer shows marks[2] and a wrong one marks[3].
        if (stage::Sprite* mark = marks[2 * i + (right ? 0 : 1)]) mark->setVisible(true);
        rights.push_back(right);
    }
    // Passes one result per blank, in page order, with an empty box judged like any other text.
    count(rights);
    showAnswer();
}

void ModeC_page::showAnswer() {
    revealTexts();
    for (size_t i = 0; i < editBoxes.size(); ++i) {
        // Answer labels and boxes were pushed once per blank, so one index serves both.
        if (answerLabels[i]) answerLabels[i]->setVisible(true);
        if (editBoxes[i]) editBoxes[i]->setEnabled(false);
    }
    // Hiding the button after the first submission keeps the passage from being counted twice.
    if (submitButton) submitButton->setVisible(false);
}

void ModeC_page::editBoxEditingDidBegin(EditBox*) {
    stage::log("begin");
}

void ModeC_page::editBoxEditingDidEnd(EditBox*) {
    stage::log("end");
}

void ModeC_page::editBoxTextChanged(EditBox*, const std::string&) {
    stage::log("change");
}

void ModeC_page::editBoxReturn(EditBox* box) {
    if (!box) return;
    stage::log("return %d %s", box->getTag(), box->getText().c_str());
    // accepts() compares exactly, so a stray space at either end would make a correct word wrong.
    box->setText(trimSpaces(box->getText()));
}

bool ModeC_page::onKeyPressed(const stage::KeyEvent& event) {
    // Every key but Tab goes to the shell, which has its own shortcuts.
    if (event.key != stage::Key::Tab) return PageShell::onKeyPressed(event);
    int n = static_cast<int>(editBoxes.size());
    // Tab counts as handled even when there is no box to move to.
    if (n == 0) return true;
    int current = -1;
    for (int i = 0; i < n; ++i)
        if (editBoxes[i]->isEditing()) current = i;
    // Stepping back is done by adding n - 1, which keeps the remainder from going negative. With
    // five boxes, Shift-Tab from box 0 gives 4 % 5 = 4, and Tab from box 4 gives 5 % 5 = 0. With
    // no box being edited, Tab starts at the first and Shift-Tab at the last.
    int next = current < 0 ? (event.shift ? n - 1 : 0) : (current + (event.shift ? n - 1 : 1)) % n;
    editBoxes[next]->openKeyboard();
    // The box the focus went to is where the user looks next.
    for (stage::Node* p = editBoxes[next]->getParent(); p; p = p->getParent())
        if (auto* scroll = dynamic_cast<stage::ui::ScrollView*>(p)) {
            scroll->scrollToShow(editBoxes[next]);
            // Stops at the nearest enclosing scroll view; any further out are left where they are.
            break;
        }
    return true;
}
