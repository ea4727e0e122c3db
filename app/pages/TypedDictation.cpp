/*
 * Puts an edit box under each sentence of the panel's list and marks what was typed against that
 * sentence. TypedDictation makes the boxes when first switched on and keeps, row by row, a pointer
 * to the box and the height added for it. A DictationBox compares the text on return, lays out the
 * marked words and so changes its own height, then calls back so that grow can fit the row to it.
 * Switching off hides the boxes and takes the added height away, but keeps them for the next time.
 */
#include "pages/TypedDictation.h"

#include <algorithm>

#include "base/Log.h"
#include "pages/IntensivePanel.h"
#include "scene/Label.h"
#include "scene/Sprite.h"
#include "shell/Theme.h"
#include "ui/ListView.h"

using stage::Vec2;
using stage::ui::EditBox;

namespace {

const stage::Color3B kAccent = screen::kOrange;
const stage::Color3B kPale = screen::kPaleOrange;
const stage::Color4B kRight(0, 130, 60, 255);
const stage::Color4B kWrong = screen::opaque(screen::kRed);
const stage::Color4B kMissing = screen::opaque(screen::kOrange);
const stage::Color4B kExtra = screen::kQuietGrey;
const char* const kFont = screen::kPlainFont;
constexpr float kBoxHeight = 50;
constexpr float kWordSize = 24;
constexpr float kLineHeight = 30;
constexpr float kTextColumn = 85;  // where a row's sentence starts
constexpr float kScoreWidth = 70;

}  // namespace

TypedDictation* TypedDictation::attach(IntensivePanel* panel) {
    auto* typed = new TypedDictation();
    if (!panel || !typed->init() || !typed->build(panel)) {
        delete typed;
        stage::logWarning("逐句精听: typed dictation could not be set up");
        return nullptr;
    }
    typed->autorelease();
    return typed;
}

bool TypedDictation::build(IntensivePanel* panel) {
    panel_ = panel;
    panel->addChild(this, 4);
    button_ = panel->addButton("打字", 559, IntensivePanel::kDrillRowY, 82, [this] { setOn(!on_); });
    if (button_) button_->setColor(kPale);
    return true;
}

DictationBox* TypedDictation::box(long index) const {
    // Null while typing is off, even though the boxes still exist, so mark does nothing then.
    if (!on_ || index < 0 || index >= static_cast<long>(boxes_.size())) return nullptr;
    return boxes_[static_cast<size_t>(index)];
}

void TypedDictation::setOn(bool on) {
    stage::ui::ListView* list = panel_->getList();
    if (!list || on == on_) return;
    on_ = on;
    const long rows = static_cast<long>(list->getItems().size());
    // Rows already known keep their box and height; new ones start with no box and 0.
    boxes_.resize(static_cast<size_t>(rows), nullptr);
    extra_.resize(static_cast<size_t>(rows), 0);
    for (long i = 0; i < rows; ++i) {
        stage::Node* row = list->getItem(i);
        DictationBox*& box = boxes_[static_cast<size_t>(i)];
        if (on && !box && row) {
            float width = row->getContentSize().width - kTextColumn - 10;
            // The callback looks the box up in boxes_, where it is still null until create
            // returns. This works because build lays the box out without calling resized_; only
            // mark calls it.
            box = DictationBox::create(panel_->cue(i).text, width, [this, i] {
                grow(i, boxes_[static_cast<size_t>(i)]->getContentSize().height + 8);
            });
            if (box) {
                box->setPosition(kTextColumn, 4);
                row->addChild(box, 3);
            }
        }
        if (box) box->setVisible(on);
        // grow takes the whole extra height, not a change: an unmarked box of 50 asks for 58,
        // which leaves 4 below it and 4 above, and 0 puts the row back as it was.
        grow(i, on && box ? box->getContentSize().height + 8 : 0);
    }
    if (button_) button_->setColor(on ? kAccent : kPale);
    // Typing what is in view is no dictation: the sentences hide while it is on (a double tap on a
    // row still shows one), as they were once it is off.
    if (on) {
        hidWhenOn_ = !panel_->isDictation();
        if (hidWhenOn_) panel_->setDictation(true);
    } else if (hidWhenOn_) {
        panel_->setDictation(false);
    }
}

void TypedDictation::mark(long index) {
    if (DictationBox* b = box(index)) b->mark();
}

void TypedDictation::grow(long index, float extra) {
    stage::ui::ListView* list = panel_->getList();
    stage::Node* row = list ? list->getItem(index) : nullptr;
    if (!row) return;
    float& had = extra_[static_cast<size_t>(index)];
    // Going from 58 to 94 after one line of marks gives 36. Everything in the row but the box
    // moves up by that much, since y counts from the bottom and the box stays there. The same
    // height asked for twice moves nothing.
    float delta = extra - had;
    if (delta == 0) return;
    had = extra;
    for (stage::Node* child : row->getChildren())
        if (!dynamic_cast<DictationBox*>(child))
            child->setPosition(child->getPositionX(), child->getPositionY() + delta);
    stage::Size size = row->getContentSize();
    row->setContentSize(stage::Size(size.width, size.height + delta));
    // The list places its rows by their sizes, so it has to be laid out again after one changes.
    list->doLayout();
}

DictationBox* DictationBox::create(const std::string& sentence, float width, std::function<void()> resized) {
    auto* box = new DictationBox();
    if (!box->init() || !box->build(sentence, width, std::move(resized))) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool DictationBox::build(const std::string& sentence, float width, std::function<void()> resized) {
    sentence_ = sentence;
    width_ = width;
    resized_ = std::move(resized);
    setAnchorPoint(Vec2(0, 0));
    stage::NineSliceSprite* background =
        stage::NineSliceSprite::create(screen::kSquare, stage::Rect(10, 10, 80, 80));
    edit_ = EditBox::create(stage::Size(width - kScoreWidth, kBoxHeight), background);
    if (!edit_) return false;
    edit_->setAnchorPoint(Vec2(0, 0));
    edit_->setFontColor(stage::Color3B::BLACK);
    edit_->setInputMode(EditBox::InputMode::SINGLE_LINE);
    edit_->setReturnType(EditBox::KeyboardReturnType::DONE);
    // Return in the edit box comes back through editBoxReturn, which marks the sentence.
    edit_->setDelegate(this);
    edit_->setFont(kFont, 26);
    edit_->setMaxLength(400);
    edit_->setPlaceHolder("听写这一句，回车核对");
    edit_->setPlaceholderFont(kFont, 26);
    addChild(edit_, 1);
    if (auto* rim = stage::Sprite::create(screen::kSquare)) {
        rim->setAnchorPoint(Vec2(0, 0));
        // The rim is 4 larger than the edit box both ways and starts 2 before it, so 2 units show
        // on every side. Dividing by 100 takes the square's image to be 100 units wide.
        rim->setScale((width - kScoreWidth + 4) / 100, (kBoxHeight + 4) / 100);
        rim->setColor(kAccent);
        addChild(rim, 0);
        rim->setPosition(-2, -2);
    }
    score_ = stage::Label::createWithSystemFont("", screen::kSansFont, 26);
    if (score_) {
        score_->setTextColor(screen::kBlack);
        score_->setAnchorPoint(Vec2(1, 0.5f));
        addChild(score_, 1);
    }
    words_ = stage::Node::create();
    addChild(words_, 1);
    layOut();
    return true;
}

void DictationBox::editBoxReturn(EditBox*) {
    mark();
}

void DictationBox::mark() {
    // Each marking compares the whole text afresh and replaces the last result.
    match_ = matchDictation(sentence_, edit_ ? edit_->getText() : std::string());
    marked_ = true;
    stage::log("逐句精听: dictation %s %s", match_.scoreText().c_str(), match_.code().c_str());
    layOut();
    // Comes after layOut, because the callback reads the content size that layOut sets.
    if (resized_) resized_();
}

// The marked words flow in lines under the box, the score beside it; the box stays on top.
void DictationBox::layOut() {
    float lines = 0;
    if (words_) {
        words_->removeAllChildren();
        float x = 0, top = 0;
        std::vector<stage::Label*> placed;
        for (const WordMark& m : match_.marks) {
            std::string shown;
            stage::Color4B color = kRight;
            switch (m.kind) {
                case WordMark::Kind::Right:
                    // A right word shows the sentence's own spelling, not the typed one.
                    shown = m.expected;
                    break;
                case WordMark::Kind::Wrong:
                    shown = m.typed + "→" + m.expected, color = kWrong;
                    break;
                case WordMark::Kind::Missing:
                    shown = "[" + m.expected + "]", color = kMissing;
                    break;
                case WordMark::Kind::Extra:
                    shown = "+" + m.typed, color = kExtra;
                    break;
            }
            stage::Label* word = stage::Label::createWithSystemFont(shown, kFont, kWordSize);
            if (!word) continue;
            word->setTextColor(color);
            word->setAnchorPoint(Vec2(0, 1));
            float w = word->getContentSize().width;
            // With a width of 545, a word of 60 at x = 500 would end at 560, so it goes to the
            // next line, 30 lower. The test on x keeps a word wider than the whole line from
            // leaving an empty line before it.
            if (x > 0 && x + w > width_) {
                x = 0;
                top -= kLineHeight;
            }
            word->setPosition(x, top);
            words_->addChild(word);
            x += w + 8;
        }
        // top is 0 on the first line and falls by 30 a line, so -60 means three lines.
        if (!match_.marks.empty()) lines = -top / kLineHeight + 1;
    }
    // Three lines take 3 × 30 + 6 = 96, which makes the box 146 high with the edit box at y = 96.
    // The words hang from 3 below that, so the spare 6 is split above and below them.
    float marksHeight = lines * kLineHeight + (lines > 0 ? 6 : 0);
    setContentSize(stage::Size(width_, kBoxHeight + marksHeight));
    if (edit_) edit_->setPosition(0, marksHeight);
    // Whatever is not one of the three known children is taken for the rim, so another child added
    // to the box would be moved along with it.
    for (stage::Node* child : getChildren())
        if (child != edit_ && child != words_ && child != score_) child->setPosition(-2, marksHeight - 2);
    if (words_) words_->setPosition(0, marksHeight - 3);
    if (score_) {
        // Tells a box not yet marked, which shows no score, from one marked with nothing typed.
        score_->setString(marked_ ? match_.scoreText() : "");
        score_->setPosition(width_, marksHeight + kBoxHeight / 2);
    }
}

void DictationBox::describe(stage::NodeInfo& info) const {
    Layout::describe(info);
    // Before the first marking both entries are left out rather than given empty.
    if (!marked_) return;
    info.extra.emplace_back("marks", "\"" + match_.code() + "\"");
    info.extra.emplace_back("score", "\"" + match_.scoreText() + "\"");
}
