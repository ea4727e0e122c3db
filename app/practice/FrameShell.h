// What the three practice frames share: the white screen between orange bars with "Menu", "Tip" and
// (Sections A and B) "Next", the loading layer, the progress label, the direction and menu panels,
// the way back to the list and the pause of the page's listening audio.
#pragma once
#include <string>

#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Node.h"

// Child tags of a frame.
enum FrameTag {
    kButtonMenuTag = 100,
    kCoverTag = 101,
    kDirectionTag = 102,
    kLoadingTag = 103,
    kPageTag = 104,
    kMenuPanelTag = 105,
    kPositionMarkTag = 106
};

class FrameShell : public stage::Layer {
public:
    // How one section's frame differs from the others.
    struct Variant {
        const char* title;         // the direction panel's title
        std::string (*tip)();      // the direction text
        const char* progressMark;  // after the paper's name in the progress text
        bool hasNext;              // a "Next" button in the bottom bar
        bool lowMenuBand;          // the menu panel is the 100-point band with the entries side by side
    };

    void showDirection(stage::Ref* sender);
    void closeDirection(stage::Ref* sender);
    void showMenuPlane(stage::Ref* sender);
    void closeMenuPlane(stage::Ref* sender);
    void gotoBack(stage::Ref* sender);
    // Pauses the listening audio of the page now shown (the app leaving the foreground).
    void pauseTing();
    // Esc closes the open panel as its "I see." or "Cancel" would; with none open it is "Back".
    bool onKeyPressed(const stage::KeyEvent& event) override;

    const std::string& getTestName() const { return testName; }
    stage::Label* getInfoLab() const { return infoLab; }

protected:
    explicit FrameShell(const Variant& variant) : variant(variant) {}

    // The creation step: the layer, the visible geometry and the fixed children up to the loading layer.
    bool initFrame();
    // A finished load: the loading layer goes, the paper's name is taken and the progress label shows
    // it, the section's mark and `number`.
    void leaveLoading(int testSet, const std::string& number);
    // The page now shown leaves first (its audio stops as it goes), then `makePage` builds the next
    // one, so two pages never live side by side.
    template <class MakePage>
    void showPage(MakePage makePage) {
        removeChildByTag(kPageTag);
        if (stage::Node* page = makePage()) addChild(page, 1, kPageTag);
    }
    // The bottom bar's "Next" button; null on a frame without one.
    stage::MenuItem* nextItem() const;

    // What only the frames that step through items have: "Next" and the menu panel's numbers.
    virtual void gotoNext(stage::Ref* sender) { (void)sender; }
    virtual void addNumberButtons(stage::Node* panel) { (void)panel; }
    virtual void placePositionMark(stage::Node* panel) { (void)panel; }

    template <class Frame>
    static stage::Scene* makeScene(int testSet, int tag) {
        stage::Scene* scene = stage::Scene::create();
        if (Frame* frame = Frame::create()) {
            frame->initDataWithSet(testSet);
            scene->addChild(frame, 1, tag);
        }
        return scene;
    }

    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
    std::string testName;
    stage::Label* infoLab = nullptr;
    const Variant& variant;

private:
    void buildMenuPlane();
};
