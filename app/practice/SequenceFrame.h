// A practice frame that steps through a section's records one page at a time (Sections A and B):
// "Next", the progress text with the item number, and the menu panel's number buttons and mark.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bank/ReviewWalk.h"
#include "base/Log.h"
#include "frame/FrameShell.h"
#include "pages/PageShell.h"
#include "scene/Sprite.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "ui/Button.h"

// The frame of a section stepped through item by item: "Next", and the 320-point menu panel with
// "Back" above "Cancel" and the item numbers above them.
inline FrameShell::Variant sequenceVariant(const SectionKind& kind) {
    return {
        .kind = &kind,
        .hasNext = true,
        .menuBandHeight = 320,
        .menuFontSize = 50,
        .menuEntries = {{"Cancel", screen::kRed, 0.5f, 50, &FrameShell::closeMenuPlane},
                        {"Back", screen::kOrange, 0.5f, 150, &FrameShell::gotoBack}},
        .back = &navigation::practiceList,
    };
}

template <class Ques, class Page>
class SequenceFrame : public FrameShell {
public:
    void initDataWithSet(int testSet) {
        index = 0;
        questions = load(testSet);
        if (questions.empty()) return;
        leaveLoading(testSet, std::to_string(index + 1));
        initWithQuesLayer();
    }

    // Opens on the item whose audio number is `number` (the first item when there is none), and
    // tells that item's pages that they come from the wrong-answer book.
    void initForItem(int testSet, int number) {
        index = 0;
        questions = load(testSet);
        if (questions.empty()) return;
        for (size_t i = 0; i < questions.size(); ++i)
            if (questions[i]->audioNo == number) bookIndex = index = static_cast<int32_t>(i);
        if (bookIndex < 0)
            stage::logWarning("错题本: paper %d has no item %d; showing its first", testSet, number);
        leaveLoading(testSet, std::to_string(index + 1));
        initWithQuesLayer();
    }

    void initWithQuesLayer() {
        if (index < 0 || index >= static_cast<int32_t>(questions.size())) return;
        showPage([this] {
            stage::Node* page = Page::createPage(questions[index].get(), false, *variant.kind);
            if (auto* shell = dynamic_cast<PageShell*>(page)) {
                shell->onMarked = [this, item = index](int marked, int right) {
                    noteResult(item, marked, right);
                };
                shell->fromBook = index == bookIndex;
            }
            return page;
        });
        if (stage::MenuItem* next = nextItem()) {
            // An item from the book stands alone: there is no next one, but in today's review the
            // next due item.
            const bool last =
                bookIndex >= 0 ? !ReviewWalk::isOn() : index == static_cast<int32_t>(questions.size()) - 1;
            next->setEnabled(!last);
            next->setColor(last ? screen::kPaleOrange : screen::kOrange);
        }
        updateInfoLab();
    }

    void gotoNext(stage::Ref* sender) override {
        if (bookIndex >= 0) return gotoBack(sender);  // today's review: its back is the next item
        ++index;
        initWithQuesLayer();
    }

    // The item number is written in decimal: a single character from '1' on would show ':' and worse
    // from the tenth item.
    void updateInfoLab() {
        if (infoLab) infoLab->setString(testName + progressMark() + std::to_string(index + 1));
    }

    void touchEvent(stage::Ref* sender, stage::ui::Widget::TouchEventType type) {
        const int tag = static_cast<stage::Node*>(sender)->getTag();
        switch (type) {
            case stage::ui::Widget::TouchEventType::BEGAN:
                stage::log("%d  Touch Began", tag);
                break;
            case stage::ui::Widget::TouchEventType::MOVED:
                stage::log("%d  Touch Move", tag);
                break;
            case stage::ui::Widget::TouchEventType::ENDED:
                stage::log("%d  Touch Ended", tag);
                closeMenuPlane(nullptr);
                index = tag;
                initWithQuesLayer();
                break;
            case stage::ui::Widget::TouchEventType::CANCELED:
                stage::log("%d  Touch Cancelled", tag);
                break;
        }
    }

    const std::vector<std::unique_ptr<Ques>>& getQuestions() const { return questions; }
    int32_t getIndex() const { return index; }

    // This sitting's latest answer to each item: how many questions it marked, how many right.
    struct Result {
        int marked = 0;
        int right = 0;
    };
    const std::vector<Result>& getResults() const { return results; }

protected:
    explicit SequenceFrame(Variant variant) : FrameShell(std::move(variant)) {}

    // The paper's records of the frame's kind.
    virtual std::vector<std::unique_ptr<Ques>> load(int testSet) { return Ques::getQuesBySet(testSet); }

    // Section A always offers five numbers, Section B one per conversation.
    virtual int numberButtonCount() const = 0;

    // From the book, only the item opened is offered.
    void addNumberButtons(stage::Node* panel) override {
        for (int i = 0; i < numberButtonCount(); ++i) {
            if (bookIndex >= 0 && i != bookIndex) continue;
            const float x = numberX(i);
            stage::ui::Button* button = stage::ui::Button::create(screen::kSquare, "", "");
            button->setPosition(x, 270);
            button->setScale(0.8f);
            button->setTitleText(std::to_string(i + 1));
            button->setTitleColor(screen::kOrange);
            button->setTitleFontSize(30);
            button->setTag(i);
            button->addTouchEventListener(
                [this](stage::Ref* s, stage::ui::Widget::TouchEventType t) { touchEvent(s, t); });
            panel->addChild(button, 3);
            stage::Sprite* outline = screen::rect(0.82f, 0.82f, screen::kOrange);
            outline->setPosition(x, 270);
            panel->addChild(outline, 2);
        }
    }

    void placePositionMark(stage::Node* panel) override {
        stage::Node* positionMark = panel->getChildByTag(tagOf(Tag::PositionMark));
        if (!positionMark) {
            positionMark = stage::Sprite::create("mark_position.png");
            panel->addChild(positionMark, 3, tagOf(Tag::PositionMark));
        }
        positionMark->setPosition(numberX(index) - 20, 270);
        placeProgress(panel);
    }

    // Above each answered number, inside its square and clear of the position mark (which stands
    // left of the number's centre at its height), a small right or wrong mark; right of "Back", the
    // sitting's score. They lie on a layer of the frame just over the panel, redrawn at each opening
    // and shown only while the panel is, so nothing of the panel itself changes.
    void placeProgress(stage::Node* panel) {
        stage::Node* progress = getChildByTag(tagOf(Tag::Progress));
        if (!progress) {
            progress = stage::Node::create();
            addChild(progress, zOf(Z::Progress), tagOf(Tag::Progress));
            progress->schedule([progress, panel](float) { progress->setVisible(panel->isVisible()); },
                               "follow the menu panel");
        }
        progress->setVisible(true);
        progress->removeAllChildren();
        int marked = 0, right = 0;
        for (size_t i = 0; i < results.size(); ++i) {
            const Result& r = results[i];
            if (r.marked == 0 || (bookIndex >= 0 && static_cast<int32_t>(i) != bookIndex)) continue;
            marked += r.marked;
            right += r.right;
            if (static_cast<int>(i) >= numberButtonCount()) continue;
            const bool allRight = r.right == r.marked;
            if (stage::Sprite* mark = stage::Sprite::create(allRight ? "mark_right.png" : "mark_wrong.png")) {
                mark->setScale(0.4f);
                mark->setPosition(numberX(static_cast<int>(i)), 298);
                progress->addChild(mark, 0, static_cast<int>(i));
            }
        }
        stage::Label* score =
            screen::label("本次 " + std::to_string(right) + " / " + std::to_string(marked), screen::kSansFont,
                          30, stage::Vec2(visibleSize.width - 30, 150), screen::opaque(screen::kOrange));
        if (score) {
            score->setAnchorPoint(stage::Vec2(1, 0.5f));
            progress->addChild(score, 1);
        }
    }

    std::vector<std::unique_ptr<Ques>> questions;
    int32_t index = 0;
    std::vector<Result> results;
    int32_t bookIndex = -1;  // the item opened from the wrong-answer book

private:
    void noteResult(int item, int marked, int right) {
        if (item < 0) return;
        if (results.size() <= static_cast<size_t>(item)) results.resize(static_cast<size_t>(item) + 1);
        results[static_cast<size_t>(item)] = Result{marked, right};
    }

    // Five places across the panel; from the sixth number on they repeat.
    float numberX(int i) const { return visibleSize.width / 2 + 110 * ((i % 5) - 2); }
};
