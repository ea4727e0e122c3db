// Reads a script of driver commands, one a line, checks all of it, then plays it through a Driver.
// Coordinates are design points; shot and dump paths are relative to the output dir when one is set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "automation/Driver.h"

namespace stage::automation {

enum class CommandKind {
    Tap,
    Press,
    Move,
    Release,
    Drag,
    Type,
    Key,
    Wheel,
    Wait,
    Frames,
    Shot,
    Dump,
    Background,
    Foreground,
    Setting,
    Calendar,
    Mic
};

struct ScriptCommand {
    CommandKind kind = CommandKind::Frames;
    int line = 0;               // 1-based line in the script
    std::vector<float> points;  // x y pairs of tap/press/move/release/drag
    std::string text;           // typed text, key name, file name or settings key
    double seconds = 0;         // wait; the notches of a wheel
    int count = 0;              // frames, drag steps, setting value
    int64_t day = 0;            // calendar: the day set, or the days moved by (text "+")
};

struct ScriptError {
    int line = 0;
    std::string text;     // the line as written
    std::string message;  // what is wrong with it
};

class ScriptRunner {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;     // a command could not be carried out (e.g. a shot not written)
    static constexpr int kBadScript = 2;  // unreadable script, unknown command or bad argument
    // A longer script is refused whole: every real one is a few KB, and a file this size is a mistake.
    static constexpr long long kMaxScriptBytes = 1 << 20;

    explicit ScriptRunner(Driver& driver, std::string outputDir = std::string());

    // The whole script, or false and the first bad line in `error`.
    static bool parse(const std::string& source, std::vector<ScriptCommand>& commands, ScriptError& error);

    // Parse, then run; returns one of the exit codes above and logs the reason of a failure.
    int runSource(const std::string& source, const std::string& name = "script");
    // What runSource does with its parse: refuse the bad line, or run the commands parsed.
    int refuse(const ScriptError& error, const std::string& name = "script");
    int run(const std::vector<ScriptCommand>& commands, const std::string& name = "script");
    int runFile(const std::string& path);
    // The logged reason of the last failed run, empty after success.
    const std::string& lastError() const { return lastError_; }

    // Where a shot or dump with this name goes.
    std::string outputPath(const std::string& file) const;

private:
    bool execute(const ScriptCommand& command);
    int fail(int code, const std::string& message);

    Driver& driver_;
    std::string outputDir_;
    std::string lastError_;
};

}  // namespace stage::automation
