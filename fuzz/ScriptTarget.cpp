// libFuzzer target over the headless script language: each input is a script. It is parsed, and a
// script that parses is played on an empty stage without a renderer (shots fail there, which is the
// runner's other exit). A bad line must give exit code 2 with a message naming it that a terminal
// shows as text; nothing may crash or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FuzzStage.h"
#include "SqliteHeap.h"
#include "automation/ScriptRunner.h"
#include "base/Calendar.h"
#include "platform/SettingsStore.h"

using namespace stage::automation;

namespace {

// Frames a script may ask for and still be played: "wait 86400" is a valid line, and a day of
// frames per input would be a hang as far as fuzzing goes. Longer scripts are only parsed.
constexpr double kMaxFrames = 30;
// A dump (a file written) and a setting (a transaction) take the time of dozens of frames of an
// empty stage, and libFuzzer keeps any input that runs a command more often than before: counted
// as one frame each, they filled a grown corpus with scripts of up to thirty dumps, each script as
// slow as a thousand frames. Counted so, a played script holds at most three dumps.
constexpr double kDumpFrames = 10;
constexpr double kSettingFrames = 3;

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
            case CommandKind::Dump:
                frames += kDumpFrames;
                break;
            case CommandKind::Setting:
                frames += kSettingFrames;
                break;
            default:
                frames += 1;
        }
    }
    return frames;
}

// Shots and dumps stay inside the run's own directory; `mic` gets bare names only, read from the
// working directory, which holds no recording, so no input leaves one fed for the next.
bool staysInside(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands)
        if ((c.kind == CommandKind::Shot || c.kind == CommandKind::Dump || c.kind == CommandKind::Mic) &&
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
    if (!runStage) {
        fuzzing::sqliteheap::install();
        runStage = new fuzzing::Stage(64, 96);
        // The store kept in memory for the whole run: on disk, every stored key is a transaction
        // synced to a file, and every input after one that stored must open (and check) a new file.
        stage::SettingsStore::getInstance()->setPath(":memory:");
    }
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
    stage::calendar::reset();  // a calendar line moves the day only for its own input
    check(code == ScriptRunner::kOk || code == ScriptRunner::kFailed, "a parsed script was refused");
    // Nothing an input leaves may slow the next one down: the files it wrote, the keys it stored.
    // A file is removed once however often the script wrote it.
    std::set<std::string> written;
    bool stored = false;
    for (const ScriptCommand& c : commands) {
        if ((c.kind == CommandKind::Shot || c.kind == CommandKind::Dump) && written.insert(c.text).second)
            std::remove(runner.outputPath(c.text).c_str());
        stored = stored || c.kind == CommandKind::Setting;
    }
    // Emptied rather than reopened: opening runs the store's checks and creates its tables anew.
    if (stored) {
        bool emptied = stage::SettingsStore::getInstance()->transaction([](sqlite3* db) {
            return sqlite3_exec(db, "delete from settings", nullptr, nullptr, nullptr) == SQLITE_OK;
        });
        check(emptied, "the stored keys could not be removed");
    }
    return 0;
}
