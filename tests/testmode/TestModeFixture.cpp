/*
 * Drives the running app for the test-mode tests and works out, apart from the app, what a draw
 * should show. A draw is replayed from the seed into raw indices, which are held inside the
 * catalogue and record lists only when a record or audio name is looked up. Launch comes first,
 * and a replica must share its seed and replay the draws in order.
 */
#include "testmode/TestModeFixture.h"

#include <algorithm>
#include <cstdio>

#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "bank/TestSet.h"
#include "main/AppDelegate.h"
#include "pages/PageShell.h"
#include "shell/Tags.h"
#include "test/TestFrame.h"

using stage::automation::centreOf;
using stage::automation::findText;

// The order of calls matters: one value is thrown away, then come the paper, the section in Random
// mode only, and the item. Section C takes no item value.
ExpectedDraw replicateDraw(DrawReplica& replica, Mode mode, int papers) {
    ExpectedDraw draw;
    replica.next();
    draw.paper = replica.over(papers);
    int section = mode == Mode::Random ? replica.over(3) : static_cast<int>(mode);
    // Float rounding can turn the generator's largest values into exactly 1.0, so over(3) can give
    // 3; section then stays 0.
    if (section > 2) return draw;
    draw.section = static_cast<char>('A' + section);
    if (section == 0) draw.item = replica.over(5);
    if (section == 1) {
        float r = replica.next();
        // A share of 0.4 gives 0 and 0.7 gives 1; 1.0 gives 2, which heldItem brings back to the
        // last record.
        draw.item = static_cast<int>(r + r);
    }
    return draw;
}

namespace {
int paperId(const ExpectedDraw& draw) {
    return TestSet::getTests()[std::min(draw.paper, TestSet::getTestSetNum() - 1)].id;
}

// Takes the list by value and moves one record out; the others are freed with the list. Item 4 of
// three records becomes index 2.
template <class Ques>
std::unique_ptr<Ques> heldItem(std::vector<std::unique_ptr<Ques>> list, int item) {
    if (list.empty()) return nullptr;
    return std::move(list[std::min<size_t>(static_cast<size_t>(item), list.size() - 1)]);
}
}  // namespace

std::unique_ptr<ModeA_ques> drawnQuestion(const ExpectedDraw& draw) {
    return heldItem(ModeA_ques::getQuesBySet(paperId(draw)), draw.item);
}

std::unique_ptr<ModeB_ques> drawnConversation(const ExpectedDraw& draw) {
    return heldItem(ModeB_ques::getQuesBySet(paperId(draw)), draw.item);
}

std::string expectedAudio(const ExpectedDraw& draw) {
    char name[64] = "";
    if (draw.section == 'A') {
        if (auto q = drawnQuestion(draw)) snprintf(name, sizeof name, "%da%d", q->audioSet, q->audioNo);
    } else if (draw.section == 'B') {
        if (auto q = drawnConversation(draw)) snprintf(name, sizeof name, "%dB%d", q->audioSet, q->audioNo);
    } else if (draw.section == 'C') {
        snprintf(name, sizeof name, "%dC", ModeC_ques::getQuesBySet(paperId(draw))->audioSet);
    }
    return name[0] ? std::string(name) + ".mp3" : std::string();
}

void TestModeFixture::launch(long seed, const std::string& assetsDir, const std::string& dataDir) {
    static bool started = false;
    if (!started) quorvel_native_start();
    started = true;
    stage::automation::SessionOptions options;
    options.seed = seed;
    options.assetsDir = assetsDir;
    options.dataDir = dataDir;
    // The new Session is built before the assignment frees an old one, so a relaunch resets
    // `session` first.
    session = std::make_unique<stage::automation::Session>(options);
    AppDelegate::setRandomSeed(seed);
    ASSERT_TRUE(session->launch());
}

void TestModeFixture::tapText(const std::string& text) {
    stage::Node* node = findText(text);
    ASSERT_NE(node, nullptr) << "nothing shows \"" << text << "\"";
    driver.tap(centreOf(node));
    driver.frames(1);
}

void TestModeFixture::openTest(Mode mode) {
    // Indexed by the Mode values, so the order must follow the enum.
    static const char* const kEntries[] = {"Section A", "Section B", "Section C", "来一题"};
    tapText("每日一测");
    tapText(kEntries[static_cast<int>(mode)]);
    ASSERT_NE(screenAs<TestFrame>(), nullptr);
}

void TestModeFixture::retry() {
    tapText("Menu");
    tapText("Retry");
}

std::string TestModeFixture::shownAudio() {
    TestFrame* frame = screenAs<TestFrame>();
    auto* page = frame ? dynamic_cast<PageShell*>(frame->getChildByTag(tagOf(Tag::Page))) : nullptr;
    return page && page->audioPlayer ? page->audioPlayer->getFileName() : "";
}

std::string TestModeFixture::shotPath(const std::string& name) {
    return std::string(QUORVEL_SHOTS_DIR) + "/" + name + ".png";
}
