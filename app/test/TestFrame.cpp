#include "test/TestFrame.h"

#include <cstdlib>
#include <string>

#include "bank/TestSet.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "pages/ModeA_page.h"
#include "pages/ModeB_page.h"
#include "pages/ModeC_page.h"
#include "scene/Director.h"
#include "scene/Menu.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"

using namespace stage;
using screen::kOrange;

namespace {
// The frame's title sits in the bottom bar from the start, larger than a practice frame's progress
// text and above it; the loading layer stays under the pages; the menu panel offers "Retry" where a
// practice frame has its numbers.
const FrameShell::Variant kTest = {
    .titleSize = 48,
    .titleZ = 7,
    .keepsLoading = true,
    .menuBandHeight = 300,
    .menuFontSize = 40,
    .menuEntries = {{"Cancel", screen::kRed, 0.5f, 50, &FrameShell::closeMenuPlane},
                    {"Back", kOrange, 0.5f, 150, &FrameShell::gotoBack},
                    {"Retry", kOrange, 0.5f, 250, &FrameShell::retry}},
    .back = &navigation::testList,
};

// One generator value as a single-precision share of 2^31: the 64 largest values round to 1.0.
float nextRandom() {
    return static_cast<float>(lrand48()) / 2147483648.0f;
}

// r × n truncated toward zero, in single precision; equals n when r is 1.0.
int indexOver(float r, int n) {
    return static_cast<int>(r * static_cast<float>(n));
}

// A drawn index past the end of what was loaded (r = 1.0, or a paper with fewer items than the
// draw chooses among) takes the last item instead.
size_t holdInside(int index, size_t size, const char* what, const std::string& where) {
    if (index >= 0 && static_cast<size_t>(index) < size) return static_cast<size_t>(index);
    log("TestFrame: %s index %d lies past the %zu of %s; the last one is drawn", what, index, size,
        where.c_str());
    return size - 1;
}

// The drawn record out of its list; the rest of the list is released with it. Null for an empty list.
template <class Ques>
std::unique_ptr<Ques> takeDrawn(std::vector<std::unique_ptr<Ques>> list, int index, const char* what,
                                int paperId) {
    if (list.empty()) {
        logWarning("TestFrame: paper %d has no %s to draw", paperId, what);
        return nullptr;
    }
    return std::move(list[holdInside(index, list.size(), what, "paper " + std::to_string(paperId))]);
}
}  // namespace

Scene* TestFrame::createTest(const SectionKind* kind) {
    Scene* scene = Scene::create();
    TestFrame* frame = create();
    if (!frame) return scene;
    frame->testKind = kind;
    frame->draw();
    frame->titleLabel->setString(kind ? kind->testTitle : "Random Test");
    scene->addChild(frame, 1, tagOf(Tag::SceneB));
    return scene;
}

int TestFrame::getTestType() const {
    const int index = testKind ? sectionKinds::indexOf(*testKind) : -1;
    return index >= 0 ? index : static_cast<int>(sectionKinds::classic().size());
}

TestFrame* TestFrame::create() {
    return createAutoreleased(new TestFrame());
}

TestFrame::TestFrame() : FrameShell(kTest) {}

// The page borrows the drawn record: it goes first.
TestFrame::~TestFrame() {
    removeChildByTag(tagOf(Tag::Page));
}

bool TestFrame::init() {
    if (!initFrame()) return false;
    titleLabel = addTitle("Type");
    return true;
}

void TestFrame::beginDraw() {
    removeChildByTag(tagOf(Tag::Page));
    drawnA.reset();
    drawnB.reset();
    drawnC.reset();
    nextRandom();
}

int TestFrame::drawPaper() {
    int count = TestSet::getTestSetNum();
    // Every paper of the catalogue can be drawn; with the ten shipped ones the sequence is unchanged.
    size_t p =
        holdInside(indexOver(nextRandom(), count), static_cast<size_t>(count), "paper", "the catalogue");
    return TestSet::getTests()[p].id;
}

void TestFrame::addPage(Node* page) {
    if (!page) logWarning("TestFrame: the page for the drawn item could not be built");
    showPage([page] { return page; });
}

void TestFrame::drawQuestion(const SectionKind& kind, int paperId) {
    int q = indexOver(nextRandom(), 5);
    drawnA = takeDrawn(ModeA_ques::getQuesBySet(paperId), q, "Section A question", paperId);
    if (drawnA) addPage(ModeA_page::createPage(drawnA.get(), true, kind));
}

void TestFrame::drawConversation(const SectionKind& kind, int paperId) {
    float r = nextRandom();
    int g = static_cast<int>(r + r);
    drawnB = takeDrawn(ModeB_ques::getQuesBySet(paperId), g, "Section B conversation", paperId);
    if (drawnB) addPage(ModeB_page::createPage(drawnB.get(), true, kind));
}

void TestFrame::showPassage(const SectionKind& kind, int paperId) {
    drawnC = ModeC_ques::getQuesBySet(paperId);
    if (!drawnC) return;
    addPage(ModeC_page::createPage(drawnC.get(), true, kind));
}

void TestFrame::drawItem(const SectionKind& kind, int paperId) {
    sectionName = kind.label;
    directionText = kind.directions;
    switch (kind.shape) {
        case SectionShape::Question:
            drawQuestion(kind, paperId);
            break;
        case SectionShape::Conversation:
            drawConversation(kind, paperId);
            break;
        case SectionShape::Passage:
            showPassage(kind, paperId);
            break;
        case SectionShape::Recording:
            break;  // the daily test draws the shipped papers only
    }
}

void TestFrame::draw() {
    beginDraw();
    const int paperId = drawPaper();
    if (testKind) {
        drawItem(*testKind, paperId);
        return;
    }
    // The random test draws its kind over the classic ones.
    const auto kinds = sectionKinds::classic();
    const int k = indexOver(nextRandom(), static_cast<int>(kinds.size()));
    if (k >= 0 && k < static_cast<int>(kinds.size()))
        drawItem(*kinds[static_cast<size_t>(k)], paperId);
    else
        log("RANDOM ERROR");
}

void TestFrame::retry(Ref* sender) {
    draw();
    closeMenuPlane(sender);
}

void pauseTestFrame(Director* director) {
    if (!director) return;
    if (auto* frame = dynamic_cast<TestFrame*>(director->getRunningChildByTag(tagOf(Tag::SceneB))))
        frame->pauseTing();
}
