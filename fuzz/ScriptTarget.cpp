// libFuzzer target over the headless script language: each input is a script. It is parsed, and a
// script that parses is played on an empty stage without a renderer (shots fail there, which is the
// runner's other exit). A bad line must give exit code 2 with a message naming it that a terminal
// shows as text; nothing may crash or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzStage.h"
#include "automation/ScriptRunner.h"
#include "platform/SettingsStore.h"

using namespace stage::automation;

namespace {

// Frames a script may ask for and still be played: "wait 86400" is a valid line, and a day of
// frames per input would be a hang as far as fuzzing goes. Longer scripts are only parsed.
constexpr double kMaxFrames = 30;

void check(bool ok, const char* what) {
    if (!ok) fuzzing::fail("script", what);
}

double framesOf(const std::vector<ScriptCommand>& commands) {
    double frames = 0;
    for (const ScriptCommand& c : commands) {
        switch (c.kind) {
            case CommandKind::Tap:
                frames += 2;
                break;
            case CommandKind::Drag:
                frames += c.count + 2;
                break;
            case CommandKind::Wait:
                frames += c.seconds * 60 + 1;
                break;
            case CommandKind::Frames:
                frames += c.count;
                break;
            default:
                frames += 1;
        }
    }
    return frames;
}

// Shots and dumps stay inside the run's own directory.
bool staysInside(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands)
        if ((c.kind == CommandKind::Shot || c.kind == CommandKind::Dump) &&
            (c.text.find('/') != std::string::npos || c.text.find("..") != std::string::npos))
            return false;
    return true;
}

}  // namespace

bool fuzzing::drawEveryInput = false;

namespace {
fuzzing::Stage* runStage = nullptr;
std::string outDir;  // where shots and dumps go; removed at exit
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!runStage) runStage = new fuzzing::Stage(64, 96);
    fuzzing::tearDownAtExit(runStage);
    if (outDir.empty()) {
        outDir =
            (std::filesystem::temp_directory_path() / ("quorvel-script-fuzz-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(outDir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(outDir, ec);
        });
    }
    // Parsed once: the runner is handed what the parse gave, as runSource would hand it on.
    std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    ScriptError error;
    bool parsed = ScriptRunner::parse(source, commands, error);
    ScriptRunner runner(runStage->driver, outDir);
    if (!parsed) {
        check(error.line >= 1, "a bad script without a line number");
        check(runner.refuse(error, "fuzz.txt") == ScriptRunner::kBadScript,
              "a bad line did not give exit code 2");
        const std::string& message = runner.lastError();
        check(message.rfind("fuzz.txt:" + std::to_string(error.line) + ": ", 0) == 0,
              "the message names no line");
        for (unsigned char c : message)
            check(c >= 0x20 && c != 0x7f, "the message holds a control character");
        return 0;
    }
    for (const ScriptCommand& c : commands) check(c.line >= 1, "a command without a line number");
    if (framesOf(commands) > kMaxFrames || !staysInside(commands)) return 0;
    int code = runner.run(commands, "fuzz.txt");
    check(code == ScriptRunner::kOk || code == ScriptRunner::kFailed, "a parsed script was refused");
    // Nothing an input leaves may slow the next one down: the files it wrote, the keys it stored.
    bool stored = false;
    for (const ScriptCommand& c : commands) {
        if (c.kind == CommandKind::Shot || c.kind == CommandKind::Dump)
            std::remove(runner.outputPath(c.text).c_str());
        stored = stored || c.kind == CommandKind::Setting;
    }
    if (stored) {
        stage::SettingsStore& store = *stage::SettingsStore::getInstance();
        store.reload();  // closed first, then its files go
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((store.path() + suffix).c_str());
    }
    return 0;
}
