// The real app on a headless 640 × 960 stage with a chosen draw seed, and a replica of the daily
// test's draw rules over the same lrand48 sequence, so tests can say which item each draw must show.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "automation/Driver.h"
#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "scene/Director.h"
#include "scene/Node.h"
#include "shell/Tags.h"

// The values lrand48 gives after srand48(seed), as the draws turn them into shares and indices. It
// keeps a state of its own, so it never moves the app's generator.
class DrawReplica {
public:
    explicit DrawReplica(long seed)
        : state_{0x330E, static_cast<unsigned short>(seed & 0xFFFF),
                 static_cast<unsigned short>((seed >> 16) & 0xFFFF)} {}
    float next() { return static_cast<float>(nrand48(state_)) / 2147483648.0f; }
    int over(int n) { return static_cast<int>(next() * static_cast<float>(n)); }

private:
    unsigned short state_[3];
};

// One draw as the rules make it, before any index is held inside its list.
struct ExpectedDraw {
    char section = 0;  // 'A', 'B', 'C', or 0 for the random test's error path
    int paper = 0;     // drawn over the catalogue's papers
    int item = 0;      // Section A question over 5, Section B conversation over 2
};

enum class Mode { A = 0, B = 1, C = 2, Random = 3 };

// `papers`: how many papers the catalogue holds (ten with the shipped database).
ExpectedDraw replicateDraw(DrawReplica& replica, Mode mode, int papers = 10);
// The records a Section A or B draw must show, indices past the end held at the last; null when the
// drawn paper has none.
std::unique_ptr<ModeA_ques> drawnQuestion(const ExpectedDraw& draw);
std::unique_ptr<ModeB_ques> drawnConversation(const ExpectedDraw& draw);
// The audio name of the item a draw shows, with indices past the end held at the last entry; empty
// when the drawn list is empty or the draw shows nothing.
std::string expectedAudio(const ExpectedDraw& draw);

class TestModeFixture : public ::testing::Test {
protected:
    void TearDown() override { session.reset(); }

    // Launches the app with `seed` (and `assetsDir`, empty: the build's; `dataDir`, empty: a fresh
    // one), on the main page.
    void launch(long seed, const std::string& assetsDir = "", const std::string& dataDir = "");

    static stage::Director* director() { return stage::Director::getInstance(); }
    // Taps the first visible node showing `text`; fails the test when there is none.
    void tapText(const std::string& text);
    // From the main page: the test list, then the entry of `mode`.
    void openTest(Mode mode);
    void retry();

    // The running scene's child under tag 20001, as T (null when absent or of another kind).
    template <class T>
    static T* screenAs() {
        return dynamic_cast<T*>(director()->getRunningChildByTag(tagOf(Tag::SceneB)));
    }
    // The audio name of the page now on the test frame, or empty without one.
    static std::string shownAudio();
    static std::string shotPath(const std::string& name);

    stage::automation::Driver driver;
    std::unique_ptr<stage::automation::Session> session;
};
