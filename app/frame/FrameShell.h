// What the practice frames and the test frame share: the white screen between orange bars with
// "Menu", "Tip" and (practice Sections A and B) "Next", the loading layer, the label in the bottom
// bar, the direction and menu panels, the way back to the list and the pause of the page's listening
// audio. Each frame's Variant says how it differs from the others.
#pragma once
#include <string>
#include <vector>

#include "bank/SectionKind.h"
#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Node.h"
#include "shell/Tags.h"

class FrameShell : public stage::Layer {
public:
    // One entry of the menu panel, at (xShare × W, y).
    struct MenuEntry {
        const char* text;
        stage::Color3B color;
        float xShare;
        float y;
        void (FrameShell::*handler)(stage::Ref*);
    };

    struct Variant {
        // A practice frame's kind: the direction panel's title and text, the progress text's mark
        // (the test frame has none: its directions follow the item drawn).
        const SectionKind* kind = nullptr;
        bool hasNext = false;  // a "Next" button in the bottom bar, first in the tag-100 menu
        float titleSize = 30;  // the label in the middle of the bottom bar
        int titleZ = 6;
        bool keepsLoading = false;   // the loading layer stays under the pages
        float menuBandHeight = 320;  // the white band of the menu panel, and its entries
        float menuFontSize = 50;
        std::vector<MenuEntry> menuEntries;  // in the menu's order
        stage::Scene* (*back)() = nullptr;   // the list that "Back" returns to
    };

    void showDirection(stage::Ref* sender);
    void closeDirection(stage::Ref* sender);
    void showMenuPlane(stage::Ref* sender);
    void closeMenuPlane(stage::Ref* sender);
    void gotoBack(stage::Ref* sender);
    // The test frame's "Retry"; a practice frame offers none.
    virtual void retry(stage::Ref* sender) { (void)sender; }
    // Pauses the listening audio of the page now shown (the app leaving the foreground).
    void pauseTing();
    // Esc is "Back" (an open panel's cover takes Esc before the frame sees it).
    bool onKeyPressed(const stage::KeyEvent& event) override;

    // Where "Back" leads instead of the variant's list: the frame of an item opened from the
    // wrong-answer book returns to the book.
    void setBackTo(stage::Scene* (*back)()) { backTo = back; }

    // The kind a practice frame shows; null on the test frame, which shares a tag with one.
    const SectionKind* practiceKind() const { return variant.kind; }
    const std::string& getTestName() const { return testName; }
    stage::Label* getInfoLab() const { return infoLab; }

protected:
    explicit FrameShell(Variant variant) : variant(std::move(variant)) {}

    // The creation step: the layer, the visible geometry and the fixed children up to the loading layer.
    bool initFrame();
    // The label in the middle of the bottom bar, in the variant's size and z.
    stage::Label* addTitle(const std::string& text);
    // A finished load: the paper's name is taken and the progress label shows it, the section's mark
    // and `number`.
    void leaveLoading(int testSet, const std::string& number);
    // The name of paper `testSet` as the progress label shows it.
    virtual std::string paperName(int testSet) const;
    // The page now shown leaves first (its audio stops as it goes), and the loading layer unless the
    // variant keeps it; then `makePage` builds the next one, so two pages never live side by side.
    template <class MakePage>
    void showPage(MakePage makePage) {
        removeChildByTag(tagOf(Tag::Page));
        if (!variant.keepsLoading) removeChildByTag(tagOf(Tag::Loading));
        if (stage::Node* page = makePage()) addChild(page, 1, tagOf(Tag::Page));
    }
    // The bottom bar's "Next" button; null on a frame without one.
    stage::MenuItem* nextItem() const;

    // What only the frames that step through items have: "Next" and the menu panel's numbers.
    virtual void gotoNext(stage::Ref* sender) { (void)sender; }
    virtual void addNumberButtons(stage::Node* panel) { (void)panel; }
    virtual void placePositionMark(stage::Node* panel) { (void)panel; }
    // The test frame's directions follow the item drawn.
    virtual std::string directionTitle() const { return variant.kind ? variant.kind->label : ""; }
    virtual std::string directionBody() const { return variant.kind ? variant.kind->directions : ""; }
    const char* progressMark() const { return variant.kind ? variant.kind->progressMark : ""; }

    // A practice frame's scene, under its kind's tag: the paper's items from the first, or (from
    // the wrong-answer book, `back` given) the item `number` alone, "Back" leading to `back`.
    template <class Frame>
    static stage::Scene* makeScene(Frame* frame, int testSet) {
        stage::Scene* scene = stage::Scene::create();
        if (frame) {
            frame->initDataWithSet(testSet);
            scene->addChild(frame, 1, frame->variant.kind->sceneTag);
        }
        return scene;
    }
    template <class Frame>
    static stage::Scene* makeItemScene(Frame* frame, int testSet, int number, stage::Scene* (*back)()) {
        stage::Scene* scene = stage::Scene::create();
        if (frame) {
            frame->setBackTo(back);
            frame->initForItem(testSet, number);
            scene->addChild(frame, 1, frame->variant.kind->sceneTag);
        }
        return scene;
    }

    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
    std::string testName;
    stage::Label* infoLab = nullptr;
    const Variant variant;
    stage::Scene* (*backTo)() = nullptr;

private:
    void buildMenuPlane();
};
