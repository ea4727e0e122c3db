// The frame every question page is built on: a white layer read against the visible area, the
// content scroll view between the bars, the listening player above it, the transcript and analysis
// block revealed after answering, the music stopped when the page leaves, and test-only counting.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "bank/CueLoader.h"
#include "bank/MarkingEvent.h"
#include "bank/ScoreCounters.h"
#include "base/Log.h"
#include "pages/AudioPlayer.h"
#include "scene/Label.h"
#include "scene/Node.h"
#include "scene/Sprite.h"
#include "shell/Theme.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

class PageShell : public stage::Layer {
public:
    // The page's listening player; the frames pause it from outside. Null if it could not be built.
    AudioPlayer* audioPlayer = nullptr;

    // Which item of which paper the page shows: the section's question (A), conversation (B), or 1 (C).
    using Item = MarkingEvent::Item;
    const Item& item() const { return item_; }
    // The kind of section the page shows (Section A for a page made without one).
    const SectionKind& kind() const { return *kind_; }
    // Told once, when the page has marked its answer: how many questions (or blanks) it marked and
    // how many of them were right.
    std::function<void(int marked, int right)> onMarked;
    // Opened from the wrong-answer book: answered right, the item leaves the book.
    bool fromBook = false;

    // Leaving the stage: no listening audio outlives its page.
    void onExit() override;
    // Space plays, pauses and resumes the page's player, as its buttons would.
    bool onKeyPressed(const stage::KeyEvent& event) override;
    // The dump tells a test page from a practice one.
    void describe(stage::NodeInfo& info) const override;

protected:
    // How the transcript and analysis block is drawn on a page (the pages differ in these only).
    struct RevealStyle {
        float barX;
        bool barFromLeftEdge;  // anchored at its left edge instead of centred on barX
        int barZ;
        const char* titleFont;
        float titleSize;
        int titleZ;
        float textX;
        int transcriptZ;
        int analysisZ;
        float spacing;  // above and below each text
    };
    // The block of the Section B and C pages: bars from the left edge, Times titles, text at `textX`.
    static RevealStyle passageReveal(float textX) {
        return {
            .barX = 50,
            .barFromLeftEdge = true,
            .barZ = 1,
            .titleFont = screen::kPlainFont,
            .titleSize = 40,
            .titleZ = 2,
            .textX = textX,
            .transcriptZ = 1,
            .analysisZ = 1,
            .spacing = 10,
        };
    }

    static const stage::Color3B kAccent;
    static const stage::Color4B kBlack;
    static const stage::Color4B kBlue;
    static const stage::Color4B kWhite;

    // The creation step: the layer, the visible geometry and the white background.
    bool initShell(bool purgeTextures);
    // The vertical scroll view between the bottom bar and the player, added to the page.
    stage::ui::ScrollView* addScrollView();
    // Sets the inner container to (W, total), never lower than the scroll view; returns that height.
    float setContentHeight(stage::ui::ScrollView* scroll, float total) const;
    // initTingBtns: the player for `audioName`, at the top of the visible area.
    void addPlayer(const std::string& audioName);

    // A "TimesNewRomanPSMT" 30 text wrapped to `wrapWidth`.
    static stage::Label* makeText(const std::string& text, float wrapWidth, const stage::Color4B& color);
    // A "p100.png" rectangle of w × h, tinted.
    static stage::Sprite* makeRect(float w, float h, const stage::Color3B& color);
    // A "p100.png" button scaled to w × h.
    static stage::ui::Button* makeRowButton(float w, float h);
    // The accent badge with a white title, anchored at its left edge at (50, y): section headers.
    static void addBadge(stage::ui::ScrollView* scroll, const std::string& title, float y,
                         stage::Sprite** bar = nullptr, stage::Label** label = nullptr);
    // The option letter 'A' + k of a row centred at y.
    static void addLetter(stage::ui::ScrollView* scroll, int k, float y, int z);
    static stage::Sprite* addMark(stage::ui::ScrollView* scroll, bool right, float x, float y, int z);
    // Moves a hidden accent rectangle behind a picked row of height `rowHeight` and shows it.
    void showSelector(stage::Sprite* selector, float y, float rowHeight) const;

    // Measurement: the two reveal texts (transcript in blue, analysis in black), hidden until shown.
    void makeRevealTexts(const std::string& transcript, const std::string& analysis, float wrapWidth);
    float transcriptHeight() const { return transcriptText ? transcriptText->getContentSize().height : 0; }
    float analysisHeight() const { return analysisText ? analysisText->getContentSize().height : 0; }
    // Places the reveal block, its transcript bar at `y`, everything hidden.
    void placeReveal(stage::ui::ScrollView* scroll, float y, const RevealStyle& style);
    // showAnswer's common part: bar, title and text of the transcript, then of the analysis; then
    // the "逐句精听" button beside the transcript bar, when the listening file has cues.
    void revealTexts();
    // Opens the intensive-listening panel over the page's frame.
    void openStudyPanel();

    // Reports one marking event (an answer per question or blank, right or not, in order) to the
    // item's outcome, which stores it whole: the kind's counters on a test page, the wrong-answer
    // book on every page. Every page tallies it for onMarked.
    void count(const std::vector<bool>& rights);
    // The item the page shows, of the page's kind, and the player for its listening file.
    void setItem(int paper, int number);

    void logTouch(stage::Ref* sender, stage::ui::Widget::TouchEventType type) const;

    float visibleW = 0, visibleH = 0;
    float originX = 0, originY = 0;
    stage::Label* transcriptTitle = nullptr;
    stage::Label* analysisTitle = nullptr;
    stage::Label* transcriptText = nullptr;
    stage::Label* analysisText = nullptr;
    stage::Sprite* transcriptBar = nullptr;
    stage::Sprite* analysisBar = nullptr;
    bool isTest = false;
    stage::ui::Button* studyButton = nullptr;
    std::vector<Cue> studyCues;

    // createPage's contract: create, fill from the record as the kind's page, then remember whether
    // it is a test page.
    template <class Page, class Ques>
    static Page* createPageFor(Ques* ques, bool test, const SectionKind& kind) {
        Page* page = Page::create();
        if (!page) return nullptr;
        page->kind_ = &kind;
        if (!ques) {
            // Shown as a page without content rather than failing the frame that asked for it.
            static Ques empty;
            stage::log("%s: no record, showing an empty page", page->typeName());
            ques = &empty;
        }
        page->initWithQid(ques);
        page->isTest = test;
        return page;
    }

private:
    static constexpr float kStudyButtonW = 180;
    void reportMarked();
    Item item_;
    const SectionKind* kind_ = &kSectionA;
    int marked_ = 0, markedRight_ = 0;
    bool reported_ = false;
    void addStudyButton();
    std::string audioName_;
    void placeTitle(stage::ui::ScrollView* scroll, stage::Sprite*& bar, stage::Label*& title,
                    const char* text, float y, const RevealStyle& style);
};
