// The full mock exam (全真模考) of a paper in today's format: the sections' directions and each
// recording heard once, in exam order, through a player of its own that has no pause and no seek
// (going to the background pauses it; "继续" goes on); all 25 questions on one scrolling answer
// sheet, answerable and changeable while the audio runs; "交卷" hands in early after a
// confirmation, the end of the audio hands in by itself. The result is stored and shown.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bank/CurrentPaper.h"
#include "bank/MockExam.h"
#include "shell/ScreenShell.h"
#include "ui/Button.h"

class MockExamScreen : public ScreenShell {
public:
    static constexpr int kSceneTag = 70001;
    // Children of the screen that tests and scripts find it by.
    enum : int {
        kSheetTag = 1,
        kStatusTag = 2,
        kGoOnTag = 3,
        kHandInTag = 4,
        kConfirmTag = 5,
        kGoOnLabelTag = 6
    };

    static stage::Scene* createScene(int paperId);
    static MockExamScreen* create(int paperId);
    // The exam running in the director's scene, or null.
    static MockExamScreen* running();

    // What going to the background does: the audio pauses and "继续" appears.
    void pauseExam();
    void goOn();
    // Picks option `option` (1..4) of question `number` (1..25).
    void choose(int number, int option);
    void askHandIn();
    // Marks, stores and shows the result.
    void handIn();

    bool isPaused() const { return paused; }
    const std::vector<int>& answers() const { return chosen; }
    // The file now heard ("xdirA", "x01A1", ...), "" once the audio has ended.
    std::string nowPlaying() const;

    const char* typeName() const override { return "MockExamScreen"; }
    void describe(stage::NodeInfo& info) const override;

protected:
    friend class ScreenShell;
    explicit MockExamScreen(int paperId);
    bool build() override;

private:
    void showGoOn(bool shown);  // the 继续 control and its label
    void addSheet();
    void playCurrent();
    void step();
    void updateStatus();
    void closeConfirm();

    int paperId;
    std::unique_ptr<CurrentPaper> paper;
    std::vector<CurrentDirections> directions;
    std::vector<std::string> playlist;  // in exam order
    std::vector<char> playlistSection;
    size_t playing = 0;
    int seconds = 0;  // of the file now heard
    int32_t startMs = 0, doneMs = 0;
    bool paused = false, ended = false, handedIn = false;
    std::vector<int> chosen;  // per question number - 1; 0 none
    std::vector<std::vector<stage::ui::Button*>> optionButtons;
};

// The result of a mock exam: "总分 X / 248.5", the three sections' points and right counts, each
// question with the answer given and the key, and each recording's way into its transcript,
// analysis and 逐句精听 (its practice page showing the answers given, for review; its "Back"
// returns here). "Back" leads to the 模考记录.
class MockResultScreen : public ScreenShell {
public:
    static constexpr int kSceneTag = 70002;
    static stage::Scene* createScene(const MockResult& result);
    // The result whose recording was last opened for review, shown again.
    static stage::Scene* again();
    static MockResultScreen* create(const MockResult& result);
    const char* typeName() const override { return "MockResultScreen"; }

protected:
    friend class ScreenShell;
    explicit MockResultScreen(const MockResult& result);
    bool build() override;

private:
    MockResult result;
    std::unique_ptr<CurrentPaper> paper;
};

// 模考记录: every stored mock result, newest first; a tapped one shows its result again.
class MockRecordsScreen : public ScreenShell {
public:
    static constexpr int kSceneTag = 70003;
    static stage::Scene* createScene();
    static MockRecordsScreen* create();
    const char* typeName() const override { return "MockRecordsScreen"; }

protected:
    friend class ScreenShell;
    MockRecordsScreen();
    bool build() override;
};
