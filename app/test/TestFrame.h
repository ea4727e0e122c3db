// The daily-test screen: draws one item at random from the ten papers in its mode (one section, or
// a random section), shows it on a test-mode page that counts the answers, and draws again on
// "Retry". A direction panel and a menu panel (Retry, Back, Cancel) open over it.
#pragma once
#include <memory>
#include <string>

#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "frame/FrameShell.h"
#include "scene/Label.h"
#include "scene/Node.h"

namespace stage {
class Director;
}

class TestFrame : public FrameShell {
public:
    // The test of one kind of section, or (null) the random test, which draws its kind too.
    static stage::Scene* createTest(const SectionKind* kind);
    static stage::Scene* createTestA() { return createTest(&kSectionA); }
    static stage::Scene* createTestB() { return createTest(&kSectionB); }
    static stage::Scene* createTestC() { return createTest(&kSectionC); }
    static stage::Scene* createRandom() { return createTest(nullptr); }
    static TestFrame* create();
    ~TestFrame() override;

    // A fresh draw in the frame's mode.
    void draw();

    // showDirection, closeDirection, showMenuPlane, closeMenuPlane, gotoBack and pauseTing are the
    // frame's (FrameShell).
    void retry(stage::Ref* sender) override;

    // The mode's place in the test list: the kind's among the classic kinds, the random test last.
    int getTestType() const;
    const SectionKind* getTestKind() const { return testKind; }
    const std::string& getSectionName() const { return sectionName; }
    const std::string& getDirectionText() const { return directionText; }
    stage::Label* getTitleLabel() const { return titleLabel; }

    const char* typeName() const override { return "TestFrame"; }

protected:
    TestFrame();
    bool init() override;
    std::string directionTitle() const override { return sectionName; }
    std::string directionBody() const override { return directionText; }

private:
    // Steps shared by every draw: the old page goes, its record with it, and one value is spent.
    void beginDraw();
    // The catalogue id of a paper drawn over ten.
    int drawPaper();
    // An item of `kind` from paper `paperId`, drawn as the kind's shape draws.
    void drawItem(const SectionKind& kind, int paperId);
    void drawQuestion(const SectionKind& kind, int paperId);
    void drawConversation(const SectionKind& kind, int paperId);
    void showPassage(const SectionKind& kind, int paperId);
    void addPage(stage::Node* page);

    const SectionKind* testKind = nullptr;
    std::string sectionName;
    std::string directionText;
    stage::Label* titleLabel = nullptr;
    // The drawn record, kept for as long as its page is on the frame; the other records of its list
    // are released as soon as the draw is made.
    std::unique_ptr<ModeA_ques> drawnA;
    std::unique_ptr<ModeB_ques> drawnB;
    std::unique_ptr<ModeC_ques> drawnC;
};

// The background step's part for the daily test: pauses the page of a test frame found under tag
// 20001 on the running scene; any other node there is left alone.
void pauseTestFrame(stage::Director* director);
