// The daily-test screen: draws one item at random from the ten papers in its mode (one section, or
// a random section), shows it on a test-mode page that counts the answers, and draws again on
// "Retry". A direction panel and a menu panel (Retry, Back, Cancel) open over it.
#pragma once
#include <memory>
#include <string>

#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "scene/Label.h"
#include "scene/Node.h"
#include "shell/FrameShell.h"

namespace stage {
class Director;
}

class TestFrame : public FrameShell {
public:
    enum TestType { kTestA = 0, kTestB = 1, kTestC = 2, kRandom = 3 };

    static stage::Scene* createTestA();
    static stage::Scene* createTestB();
    static stage::Scene* createTestC();
    static stage::Scene* createRandom();
    static TestFrame* create();
    ~TestFrame() override;

    void initTestA();
    void initTestB();
    void initTestC();
    void initRandom();

    // showDirection, closeDirection, showMenuPlane, closeMenuPlane, gotoBack and pauseTing are the
    // frame's (FrameShell).
    void retry(stage::Ref* sender) override;

    int getTestType() const { return testType; }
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
    static stage::Scene* makeScene(void (TestFrame::*firstDraw)(), TestType type, const char* title);
    // Steps shared by every draw: the old page goes, its record with it, and one value is spent.
    void beginDraw();
    // The catalogue id of a paper drawn over ten.
    int drawPaper();
    void drawQuestionA(int paperId);
    void drawConversationB(int paperId);
    void showSectionC(int paperId);
    void setSection(const char* name, std::string text);
    void addPage(stage::Node* page);

    int testType = 0;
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
