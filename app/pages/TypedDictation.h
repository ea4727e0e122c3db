// Typed dictation (打字) in the intensive-listening panel: under every sentence's row an edit box
// for what the student hears; Return lines the words up with the sentence (WordMatch) and shows
// each word right, wrong or missing and the sentence's score ("7/9"). The rows grow to hold it and
// shrink back when it is switched off; what was typed stays while the panel is open.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "pages/WordMatch.h"
#include "scene/Node.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Layout.h"

class IntensivePanel;
class DictationBox;

class TypedDictation : public stage::Node {
public:
    // Adds the switch at the end of the panel's second row.
    static TypedDictation* attach(IntensivePanel* panel);

    void setOn(bool on);
    bool isOn() const { return on_; }
    // The box under row `index` (null while off).
    DictationBox* box(long index) const;
    // Marks row `index` as if its box's text had been confirmed.
    void mark(long index);

    const char* typeName() const override { return "TypedDictation"; }

protected:
    TypedDictation() = default;

private:
    bool build(IntensivePanel* panel);
    // Makes row `index` `extra` points taller than the row itself, its own content moved up.
    void grow(long index, float extra);

    IntensivePanel* panel_ = nullptr;
    bool on_ = false;
    bool hidWhenOn_ = false;  // the sentences were hidden by switching it on
    stage::ui::Button* button_ = nullptr;
    std::vector<DictationBox*> boxes_;  // by row, made once, kept while the panel stays
    std::vector<float> extra_;          // by row, the height given to its box
};

// One sentence's box and its marked words. It hears the touches of its box itself, so typing
// into it neither plays nor reveals the sentence.
class DictationBox : public stage::ui::Layout, public stage::ui::EditBoxDelegate {
public:
    static DictationBox* create(const std::string& sentence, float width, std::function<void()> resized);

    stage::ui::EditBox* editBox() const { return edit_; }
    // Lines the box's text up with the sentence and shows the result.
    void mark();
    const WordMatch* result() const { return marked_ ? &match_ : nullptr; }

    bool interceptsChildTouches() const override { return true; }
    void interceptTouchEvent(TouchEventType, stage::ui::Widget*, stage::Touch*) override {}
    void editBoxReturn(stage::ui::EditBox* box) override;
    const char* typeName() const override { return "DictationBox"; }
    void describe(stage::NodeInfo& info) const override;

private:
    bool build(const std::string& sentence, float width, std::function<void()> resized);
    void layOut();

    std::string sentence_;
    float width_ = 0;
    std::function<void()> resized_;
    stage::ui::EditBox* edit_ = nullptr;
    stage::Node* words_ = nullptr;
    stage::Label* score_ = nullptr;
    WordMatch match_;
    bool marked_ = false;
};
