/*
 * Tests the script language in two stages, reading it and playing it. Tables of good and bad lines
 * go through ScriptRunner::parse, which yields commands or an error with its line. Tests of
 * refused scripts compare the director's frame count before and after, since a script that had
 * started would have moved it. The ScriptRun fixture then launches an app whose scene writes down
 * its touches and plays short scripts against it, checking frames, the clock, typed text, settings
 * and written files.
 */
#include "automation/ScriptRunner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestApp.h"
#include "base/Calendar.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "platform/SettingsStore.h"
#include "scene/Director.h"

using namespace stage;
using namespace stage::automation;

namespace {

// ---- Parsing -------------------------------------------------------------------------------------

struct GoodLine {
    // The rest of the struct is what this line must parse to.
    const char* line;
    CommandKind kind;
    // Pairs of x and y; a drag has two, its start and its end.
    std::vector<float> points;
    // What follows the command as words: typed text, a key name, a file name or a settings key.
    std::string text;
    // The length of a wait, but for a wheel line the number of notches, which may be negative.
    double seconds;
    // Frames to run, steps of a drag or the value of a setting.
    int count;
};

class ParseGood : public testing::TestWithParam<GoodLine> {};

TEST_P(ParseGood, ReadsTheCommandAndItsArguments) {
    const GoodLine& g = GetParam();
    std::vector<ScriptCommand> commands;
    ScriptError error;
    ASSERT_TRUE(ScriptRunner::parse(std::string("# heading\n\n") + g.line + "\n", commands, error))
        << error.message;
    ASSERT_EQ(commands.size(), 1u);
    const ScriptCommand& c = commands[0];
    EXPECT_EQ(c.kind, g.kind);
    EXPECT_EQ(c.line, 3);
    EXPECT_EQ(c.points, g.points);
    EXPECT_EQ(c.text, g.text);
    EXPECT_DOUBLE_EQ(c.seconds, g.seconds);
    // For other kinds the count has no meaning and is not compared.
    if (g.kind == CommandKind::Frames || g.kind == CommandKind::Drag || g.kind == CommandKind::Setting) {
        EXPECT_EQ(c.count, g.count);
    }
}

// Tabs, vertical tabs, form feeds and a carriage return count as blanks between or after
// arguments. Typed text is the exception: just one blank after the word is dropped, the others are
// kept, and a # in it starts no comment. A drag without a step count takes 10 steps. File names
// may contain blanks, and their ending may be in capitals.
INSTANTIATE_TEST_SUITE_P(
    Commands, ParseGood,
    testing::Values(GoodLine{"tap 320 480", CommandKind::Tap, {320, 480}, "", 0, 0},
                    GoodLine{"  tap\t10.5  -3  ", CommandKind::Tap, {10.5f, -3}, "", 0, 0},
                    GoodLine{"tap 1\v2\f", CommandKind::Tap, {1, 2}, "", 0, 0},
                    GoodLine{"press 1 2\r", CommandKind::Press, {1, 2}, "", 0, 0},
                    GoodLine{"move 3 4", CommandKind::Move, {3, 4}, "", 0, 0},
                    GoodLine{"release 5 6", CommandKind::Release, {5, 6}, "", 0, 0},
                    GoodLine{"drag 0 0 100 50", CommandKind::Drag, {0, 0, 100, 50}, "", 0, 10},
                    GoodLine{"drag 0 0 100 50 4", CommandKind::Drag, {0, 0, 100, 50}, "", 0, 4},
                    GoodLine{"type hello world", CommandKind::Type, {}, "hello world", 0, 0},
                    GoodLine{"type  两个 spaces  ", CommandKind::Type, {}, " 两个 spaces  ", 0, 0},
                    GoodLine{"type # not a comment", CommandKind::Type, {}, "# not a comment", 0, 0},
                    GoodLine{"key return", CommandKind::Key, {}, "return", 0, 0},
                    GoodLine{"key backspace", CommandKind::Key, {}, "backspace", 0, 0},
                    GoodLine{"key escape", CommandKind::Key, {}, "escape", 0, 0},
                    GoodLine{"key shift+tab", CommandKind::Key, {}, "shift+tab", 0, 0},
                    GoodLine{"key ctrl+v", CommandKind::Key, {}, "ctrl+v", 0, 0},
                    GoodLine{"wheel 320 500 -2.5", CommandKind::Wheel, {320, 500}, "", -2.5, 0},
                    GoodLine{"wait 1.5", CommandKind::Wait, {}, "", 1.5, 0},
                    GoodLine{"wait 0", CommandKind::Wait, {}, "", 0, 0},
                    GoodLine{"frames 12", CommandKind::Frames, {}, "", 0, 12},
                    GoodLine{"shot main.png", CommandKind::Shot, {}, "main.png", 0, 0},
                    GoodLine{
                        "shot sub dir/Main Page.PNG ", CommandKind::Shot, {}, "sub dir/Main Page.PNG", 0, 0},
                    GoodLine{"dump state.json", CommandKind::Dump, {}, "state.json", 0, 0},
                    GoodLine{"background", CommandKind::Background, {}, "", 0, 0},
                    GoodLine{"foreground", CommandKind::Foreground, {}, "", 0, 0},
                    GoodLine{"setting DO_A 7", CommandKind::Setting, {}, "DO_A", 0, 7},
                    GoodLine{"setting RIGHT_C -2", CommandKind::Setting, {}, "RIGHT_C", 0, -2},
                    GoodLine{"mic read back.WAV", CommandKind::Mic, {}, "read back.WAV", 0, 0}));

TEST(ScriptRunner, LinesAreNumberedAsAnEditorShowsThem) {
    struct Case {
        const char* script;
        std::vector<int> lines;  // of the commands read
    } cases[] = {
        {"", {}},
        {"\n\n", {}},
        {"frames 1", {1}},
        {"frames 1\n", {1}},
        {"frames 1\r\n\r\n# note\r\nframes 2", {1, 4}},
        {"\n  \t\nframes 1\n\nframes 2\n\n", {3, 5}},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> commands;
        ScriptError error;
        ASSERT_TRUE(ScriptRunner::parse(c.script, commands, error)) << c.script << ": " << error.message;
        std::vector<int> lines;
        for (const ScriptCommand& command : commands) lines.push_back(command.line);
        EXPECT_EQ(lines, c.lines) << c.script;
    }
}

// A line the parser must refuse, with the reason it must give.
struct BadLine {
    const char* line;
    const char* reason;  // a piece of the message
};

class ParseBad : public testing::TestWithParam<BadLine> {};

TEST_P(ParseBad, StopsBeforeAnythingRunsAndNamesTheLine) {
    const BadLine& b = GetParam();
    // Good commands stand before and after the bad line, which is the fourth.
    std::string script = std::string("# heading\n\ntap 1 1\n") + b.line + "\nframes 1\n";

    std::vector<ScriptCommand> commands;
    ScriptError error;
    EXPECT_FALSE(ScriptRunner::parse(script, commands, error));
    EXPECT_EQ(error.line, 4);
    // The error carries the line as it was written.
    EXPECT_EQ(error.text, b.line);
    EXPECT_NE(error.message.find(b.reason), std::string::npos) << error.message;

    // The runner refuses the whole script: not even the good first command is played.
    Driver driver;
    ScriptRunner runner(driver);
    LogCapture log;
    unsigned before = Director::getInstance()->frameCount();
    EXPECT_EQ(runner.runSource(script, "tour.txt"), ScriptRunner::kBadScript);
    // A played tap runs two frames, so an unchanged count shows that the first command was held
    // back.
    EXPECT_EQ(Director::getInstance()->frameCount(), before);
    // rfind with position 0 only looks at the start of the string, so this tests for a prefix in
    // the form file, line, message.
    EXPECT_EQ(runner.lastError().rfind("tour.txt:4: ", 0), 0u) << runner.lastError();
    EXPECT_NE(runner.lastError().find(b.line), std::string::npos);
    EXPECT_TRUE(log.contains(runner.lastError()));
}

// Commands and key names are case sensitive, and a # inside a line starts no comment. Some values
// are refused although they look like numbers or dates: nan as a coordinate, 0 wheel notches,
// 99999999999, which is too large for a 32-bit integer, and February 30, which does not exist.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseBad,
    testing::Values(
        BadLine{"tpa 1 2", "unknown command \"tpa\""}, BadLine{"TAP 1 2", "unknown command"},
        BadLine{"tap 1", "wrong number of arguments"}, BadLine{"tap 1 2 3", "wrong number of arguments"},
        BadLine{"tap x 2", "not a coordinate: \"x\""}, BadLine{"tap 1 nan", "not a coordinate"},
        BadLine{"tap 1 2#", "not a coordinate: \"2#\""}, BadLine{"press 1", "usage: press X Y"},
        BadLine{"drag 0 0 1", "wrong number of arguments"}, BadLine{"drag 0 0 1 1 0", "STEPS"},
        BadLine{"drag 0 0 1 1 2.5", "STEPS"}, BadLine{"type", "nothing to type"},
        BadLine{"key enter", "unknown key \"enter\""}, BadLine{"key", "wrong number of arguments"},
        BadLine{"key Escape", "unknown key"}, BadLine{"wheel 1 2", "wrong number of arguments"},
        BadLine{"wheel x 2 1", "not a coordinate"}, BadLine{"wheel 1 2 0", "not a number of wheel notches"},
        BadLine{"wheel 1 2 up", "not a number of wheel notches"},
        BadLine{"wait -1", "not a number of seconds"}, BadLine{"wait soon", "not a number of seconds"},
        BadLine{"wait 1 2", "wrong number of arguments"}, BadLine{"frames -2", "not a number of frames"},
        BadLine{"frames 1.5", "not a number of frames"}, BadLine{"shot", "missing file name"},
        BadLine{"shot main.jpg", "must end in .png"}, BadLine{"dump state.txt", "must end in .json"},
        BadLine{"mic", "missing file name"}, BadLine{"mic take.mp3", "must end in .wav"},
        BadLine{"background now", "takes no arguments"}, BadLine{"setting DO_A", "wrong number of arguments"},
        BadLine{"setting DO_A many", "not an integer"}, BadLine{"setting DO_A 99999999999", "not an integer"},
        BadLine{"setting DO\"A 1", "not a settings key"}, BadLine{"calendar", "wrong number of arguments"},
        BadLine{"calendar 2026-02-30", "not a date or a number of days"},
        BadLine{"calendar tomorrow", "not a date"}, BadLine{"calendar +x", "not a date"},
        BadLine{"calendar +1.5", "not a date"},
        BadLine{"calendar 2026-03-01 +1", "wrong number of arguments"}));

// The calendar lines set the day the schedule reads, or move it; nothing else runs a frame.
TEST(ScriptRunner, CalendarSetsAndMovesTheDay) {
    Driver driver;
    ScriptRunner runner(driver);
    unsigned before = Director::getInstance()->frameCount();
    // March 1 plus 30 days is March 31, and 2 days back is March 29. The moves add up because each
    // starts from the day set before it.
    ASSERT_EQ(runner.runSource("calendar 2026-03-01\ncalendar +30\ncalendar -2\n", "days.txt"),
              ScriptRunner::kOk);
    int64_t day = 0;
    ASSERT_TRUE(stage::calendar::parseDate("2026-03-29", day));
    EXPECT_EQ(stage::calendar::today(), day);
    EXPECT_EQ(Director::getInstance()->frameCount(), before);
    // The day is kept outside the runner, so it would still be in force for the tests that follow.
    stage::calendar::reset();
}

TEST(ScriptRunner, UnreadableScriptIsABadScript) {
    Driver driver;
    ScriptRunner runner(driver);
    LogCapture log;
    EXPECT_EQ(runner.runFile("/nonexistent/tour.txt"), ScriptRunner::kBadScript);
    EXPECT_NE(runner.lastError().find("/nonexistent/tour.txt"), std::string::npos);
}

// A directory opens as a stream that reads nothing; run as a script it would pass as empty.
TEST(ScriptRunner, ADirectoryIsABadScript) {
    Driver driver;
    ScriptRunner runner(driver);
    LogCapture log;
    unsigned before = Director::getInstance()->frameCount();
    // The root, an absolute path and a relative one.
    for (const char* dir : {"/", "/tmp", "."}) {
        EXPECT_EQ(runner.runFile(dir), ScriptRunner::kBadScript) << dir;
        EXPECT_NE(runner.lastError().find("is a directory"), std::string::npos) << runner.lastError();
    }
    EXPECT_EQ(Director::getInstance()->frameCount(), before);
}

// Files that are not scripts end the run before anything of it starts, at once: a FIFO nobody
// writes to, a device that never ends, a file past the size limit.
TEST(ScriptRunner, AFileThatIsNoRegularScriptOrTooLargeIsRefusedAtOnce) {
    Driver driver;
    ScriptRunner runner(driver);
    LogCapture log;
    // The process id keeps test processes that run side by side out of each other's folder.
    const std::string dir =
        std::filesystem::temp_directory_path() / ("script-odd-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = dir + "/fifo.txt", big = dir + "/big.txt", limit = dir + "/limit.txt";
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, so a runner
    // that opened it before checking the kind of file would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    {
        // The inner block closes the stream, which flushes the file before the runner looks at its
        // size.
        std::ofstream out(big, std::ios::binary);
        std::string line = "frames 1\n";
        // Each line is 9 bytes and the loop stops only once n is past the limit. For 1 MiB,
        // 1048576 bytes, that takes 116509 lines or 1048581 bytes, 5 too many.
        for (long long n = 0; n <= ScriptRunner::kMaxScriptBytes; n += static_cast<long long>(line.size()))
            out << line;
        // One long comment line, then a line break and "frames 1", which are the 9 bytes taken off
        // before, so the file has exactly the permitted size.
        std::ofstream(limit, std::ios::binary)
            << std::string(ScriptRunner::kMaxScriptBytes - 9, '#') << "\nframes 1";
    }
    unsigned before = Director::getInstance()->frameCount();
    const struct {
        std::string file;
        const char* says;
    } cases[] = {
        {fifo, "is not a regular file"}, {"/dev/zero", "is not a regular file"}, {big, "larger than 1 MiB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(runner.runFile(c.file), ScriptRunner::kBadScript) << c.file;
        EXPECT_NE(runner.lastError().find(c.says), std::string::npos) << runner.lastError();
    }
    EXPECT_EQ(Director::getInstance()->frameCount(), before) << "nothing of them ran";
    // Comes after the frame count was compared, because this script does run a frame.
    EXPECT_EQ(runner.runFile(limit), ScriptRunner::kOk) << "a script of exactly the limit runs";
    std::filesystem::remove_all(dir);
}

// The message about a bad line reaches the terminal: what could drive the terminal (escape
// sequences, control characters, bytes that are not UTF-8) is shown as \xNN, text stays as it is.
TEST(ScriptRunner, AJunkLineIsShownEscaped) {
    struct Case {
        std::string line, shown;
    };
    // The C1 literal is written in two parts because a \x escape takes all hex digits that follow
    // it, so the 31 would become part of it. Its bytes are valid UTF-8 for U+009B, yet they have
    // to be escaped as a control character.
    const Case cases[] = {
        {"\x1b[2Jtap 1 2", "\\x1b[2Jtap 1 2"},
        {"tap\x07 1", "tap\\x07 1"},
        {"t\xFF\xFEp 1 2", "t\\xff\\xfep 1 2"},
        {"\xC2\x9B"
         "31m",
         "\\xc2\\x9b31m"},  // the one-character CSI of C1
        {"听 1 2", "听 1 2"},
    };
    Driver driver;
    ScriptRunner runner(driver);
    for (const Case& c : cases) {
        // A new capture for each case, so that a message logged for an earlier one cannot satisfy
        // the check.
        LogCapture log;
        EXPECT_EQ(runner.runSource(c.line + "\n", "junk.txt"), ScriptRunner::kBadScript);
        const std::string& message = runner.lastError();
        EXPECT_NE(message.find(c.shown), std::string::npos) << message;
        // Bytes from 0x80 up are allowed, as readable Chinese text stays in the message. The
        // unsigned type keeps them from comparing as negative.
        for (unsigned char ch : message) EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << message;
        EXPECT_TRUE(log.contains(message));
    }
}

TEST(ScriptRunner, OutputPathsFollowTheShotsDir) {
    Driver driver;
    EXPECT_EQ(ScriptRunner(driver).outputPath("a.png"), "a.png");
    // The folder is joined with exactly one slash whether or not it ends in one, and an absolute
    // path ignores it.
    EXPECT_EQ(ScriptRunner(driver, "out").outputPath("a.png"), "out/a.png");
    EXPECT_EQ(ScriptRunner(driver, "out/").outputPath("x/a.png"), "out/x/a.png");
    EXPECT_EQ(ScriptRunner(driver, "out").outputPath("/tmp/a.png"), "/tmp/a.png");
}

// ---- Running against a live scene ----------------------------------------------------------------

// Claims every touch and writes down what reached it.
Scene* recordingScene(std::vector<std::string>& touches) {
    Scene* scene = Scene::create();
    Node* pad = Node::create();
    scene->addChild(pad);
    TouchListener* listener = TouchListener::create();
    // Holds a reference to the caller's vector, and the listeners below each keep a copy of this
    // lambda, so the vector must outlive the scene.
    auto note = [&touches](const char* phase, Touch* t) {
        // The cast cuts off the fraction: a touch at 37.5 is written down as 37.
        touches.push_back(std::string(phase) + " " + std::to_string(int(t->getLocation().x)) + "," +
                          std::to_string(int(t->getLocation().y)));
    };
    listener->onTouchBegan = [note](Touch* t) {
        note("began", t);
        // Returning true claims the touch; the moves and the end are delivered only to a listener
        // that did.
        return true;
    };
    listener->onTouchMoved = [note](Touch* t) { note("moved", t); };
    listener->onTouchEnded = [note](Touch* t) { note("ended", t); };
    pad->addTouchListener(listener);
    return scene;
}

// Writes text and keys into one string, so their order can be compared. A backspace is recorded as
// a mark and removes nothing.
class TypingTarget : public TextInputTarget {
public:
    void insertText(const std::string& utf8) override { text += utf8; }
    void deleteBackward() override { text += "<bs>"; }
    void returnKey() override { text += "<ret>"; }
    void focusLost() override {}
    std::string text;
};

class ScriptRun : public testing::Test {
protected:
    void SetUp() override {
        // Must be set before the launch, which builds the first scene with it.
        app_.makeScene = [this] { return recordingScene(touches_); };
        ASSERT_TRUE(session_.launch());
        out_ = session_.dataDir() + "/out";
    }
    // Keeps the error text in the fixture because the runner is gone when the caller prints it.
    // Each call has a new runner, but the app and its scene carry over.
    int run(const std::string& script) {
        ScriptRunner runner(driver_, out_);
        int code = runner.runSource(script);
        error_ = runner.lastError();
        return code;
    }
    unsigned frames() const { return Director::getInstance()->frameCount(); }

    // Members are built from top to bottom and destroyed in reverse, so the app exists before the
    // session and the session ends before the list of touches does.
    testapp::TestApp& app_ = testapp::freshApp();
    std::vector<std::string> touches_;  // outlives the scene that writes to it
    Session session_;
    Driver driver_;
    std::string out_, error_;
};

TEST_F(ScriptRun, TouchesArriveInDesignPointsWithAFrameAfterEachStep) {
    unsigned start = frames();
    ASSERT_EQ(run("tap 100 200\n"), 0) << error_;
    EXPECT_EQ(touches_, (std::vector<std::string>{"began 100,200", "ended 100,200"}));
    // One frame after the touch begins and one after it ends.
    EXPECT_EQ(frames() - start, 2u);

    touches_.clear();
    start = frames();
    ASSERT_EQ(run("drag 0 0 100 50 4\n"), 0) << error_;
    // Step i of 4 is at 100 * i / 4, 50 * i / 4. The first is 25,12.5, written down as 25,12.
    EXPECT_EQ(touches_, (std::vector<std::string>{"began 0,0", "moved 25,12", "moved 50,25", "moved 75,37",
                                                  "moved 100,50", "ended 100,50"}));
    // One for the press, four for the steps and one for the release.
    EXPECT_EQ(frames() - start, 6u);

    touches_.clear();
    start = frames();
    ASSERT_EQ(run("press 10 10\nmove 20 20\nrelease 30 30\n"), 0) << error_;
    EXPECT_EQ(touches_, (std::vector<std::string>{"began 10,10", "moved 20,20", "ended 30,30"}));
    // The single touch commands run no frame themselves; a script has to ask for them.
    EXPECT_EQ(frames(), start);
}

TEST_F(ScriptRun, WaitAndFramesMoveTheVirtualClockOneIntervalAFrame) {
    unsigned start = frames();
    int64_t t0 = clock::nowMs();
    ASSERT_EQ(run("wait 1\n"), 0) << error_;
    // Frames are 1/60 second apart. That is no whole number of milliseconds, hence the tolerance
    // of 1 ms below.
    EXPECT_EQ(frames() - start, 60u);
    EXPECT_NEAR(double(clock::nowMs() - t0), 1000.0, 1.0);

    start = frames();
    ASSERT_EQ(run("frames 3\nwait 0.05\nwait 0\n"), 0) << error_;
    // Three frames as asked, 0.05 * 60 = 3 for the short wait and none for the wait of 0.
    EXPECT_EQ(frames() - start, 6u);
}

TEST_F(ScriptRun, TypedTextAndKeysReachTheFocusedTarget) {
    TypingTarget target;
    TextInput::getInstance()->focus(&target);
    ASSERT_EQ(run("type 你好 world \nkey backspace\nkey return\n"), 0) << error_;
    // The blank before the line end belongs to the typed text and arrives too.
    EXPECT_EQ(target.text, "你好 world <bs><ret>");
    // The input singleton was given the address of a local object, so the focus is taken away
    // before the object goes out of scope.
    TextInput::getInstance()->blur(&target);
}

TEST_F(ScriptRun, LifecycleAndSettingsGoThroughTheApplicationAndTheStore) {
    ASSERT_EQ(run("background\n"), 0) << error_;
    EXPECT_EQ(app_.backgrounds, 1);
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    ASSERT_EQ(run("foreground\nsetting DO_A 7\n"), 0) << error_;
    EXPECT_EQ(app_.foregrounds, 1);
    EXPECT_TRUE(Director::getInstance()->isAnimating());

    // Reads the store again, so the 7 found below must have been saved and not merely held in
    // memory.
    SettingsStore::getInstance()->reload();
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("DO_A", 0), 7);
    // The store lies in the session's own data folder, so the script leaves the user's settings
    // alone.
    EXPECT_EQ(SettingsStore::getInstance()->path().rfind(session_.dataDir(), 0), 0u);
}

TEST_F(ScriptRun, ShotsAndDumpsLandInTheOutputDir) {
    // Nothing has created the output folder or the nested one yet; the run has to do it.
    ASSERT_EQ(run("shot first.png\ndump nested/state.json\n"), 0) << error_;
    EXPECT_GT(std::filesystem::file_size(out_ + "/first.png"), 0u);
    std::ifstream dump(out_ + "/nested/state.json");
    std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    // The session was launched without a view size, and the visible area is then the design size
    // of 640 by 960.
    EXPECT_NE(text.find("\"visibleSize\": [640, 960]"), std::string::npos);
}

TEST_F(ScriptRun, AShotOrDumpThatCannotBeWrittenFailsTheRunAtItsLine) {
    // A file where the output dir should be.
    std::ofstream(session_.dataDir() + "/blocker") << "x";
    for (const char* line : {"shot a.png", "dump a.json"}) {
        // The output folder is the path of a plain file, so nothing can be created under it.
        ScriptRunner runner(driver_, session_.dataDir() + "/blocker");
        LogCapture log;
        EXPECT_EQ(runner.runSource(std::string("frames 1\n") + line + "\nframes 1\n", "s.txt"),
                  ScriptRunner::kFailed);
        EXPECT_EQ(runner.lastError().rfind("s.txt:2: ", 0), 0u) << runner.lastError();
    }
}

TEST_F(ScriptRun, ADumpReplacesAnOlderLongerFileWhole) {
    std::filesystem::create_directories(out_);
    // 65536 bytes; if the new dump were written over them without cutting the file, a tail of x
    // would remain after the JSON.
    std::ofstream(out_ + "/state.json") << std::string(1 << 16, 'x');
    ASSERT_EQ(run("dump state.json\n"), 0) << error_;
    std::ifstream dump(out_ + "/state.json", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    // No frame runs between the two dumps, so they can be compared byte for byte.
    EXPECT_EQ(text, driver_.dump());
}

}  // namespace
