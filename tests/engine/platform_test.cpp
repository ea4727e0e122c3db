/*
 * Exercises the settings store, the log outputs and the packaged-file lookup on real files in
 * temporary directories. All three are process-wide, so a path, handler, level or log file set in
 * one test lasts into the next unless it is put back; the store tests therefore clear the handlers
 * they set and reset the path before removing their directory. Results are read from outside: log
 * lines through LogCapture, notices through counting handlers, and the files left on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SettingsStore.h"

using namespace stage;

namespace {
// The process id keeps parallel test runs apart: "log-odd" in process 4711 becomes "log-odd-4711".
// Within one process the same name gives the same directory, emptied again, which the tests that
// loop over cases rely on.
std::filesystem::path freshDir(const char* name) {
    auto dir =
        std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

TEST(SettingsStore, ValuesSurviveARestart) {
    auto dir = freshDir("quorvel-settings");
    SettingsStore& store = *SettingsStore::getInstance();
    store.setPath((dir / "user.sqlite").string());
    EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 0);
    EXPECT_TRUE(store.getBoolForKey("Effect", true));
    store.setIntegerForKey("DO_A", 7);
    store.setIntegerForKey("RIGHT_A", -3);
    store.setBoolForKey("Effect", false);
    // The reads that follow use defaults unlike the stored values (0 against 7 and -3, true
    // against false), so a value lost in the reload cannot pass unnoticed.
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 7);
    EXPECT_EQ(store.getIntegerForKey("RIGHT_A", 0), -3);
    EXPECT_FALSE(store.getBoolForKey("Effect", true));
    EXPECT_EQ(store.entries(),
              (std::map<std::string, std::string>{{"DO_A", "7"}, {"Effect", "false"}, {"RIGHT_A", "-3"}}));
    store.setPath("");
    std::filesystem::remove_all(dir);
}

TEST(SettingsStore, ABatchIsStoredWholeOrNotAtAll) {
    auto dir = freshDir("quorvel-settings-batch");
    SettingsStore& store = *SettingsStore::getInstance();
    store.setPath((dir / "user.sqlite").string());
    store.setIntegerForKey("DO_B", 5);
    // DO_B goes from 5 to 8 inside the batch, and RIGHT_B, never stored before, counts up from 0
    // to 2.
    EXPECT_TRUE(store.batch([](SettingsStore::Batch& b) {
        b.addInteger("DO_B", 3);
        b.addInteger("RIGHT_B", 2);
        EXPECT_EQ(b.getInteger("DO_B"), 8) << "a batch reads its own writes";
    }));
    store.setIntegerForKey("BIG", INT_MAX - 1);
    // INT_MAX - 1 plus 5 lies 4 above the largest int; the sum is held at INT_MAX instead of
    // wrapping round.
    EXPECT_TRUE(store.batch([](SettingsStore::Batch& b) { b.addInteger("BIG", 5); }));
    EXPECT_EQ(store.getIntegerForKey("BIG"), INT_MAX) << "saturates";

    // A refused key fails the batch: the writes before it are rolled back.
    LogCapture capture;
    // The first write brings DO_B to 9 within the batch; the key with a space is then refused, so
    // 8 must be back after the reload.
    EXPECT_FALSE(store.batch([](SettingsStore::Batch& b) {
        b.addInteger("DO_B", 1);
        b.setInteger("bad key", 1);
    }));
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("DO_B"), 8);
    EXPECT_EQ(store.getIntegerForKey("RIGHT_B"), 2);
    store.setPath("");
    std::filesystem::remove_all(dir);
}

TEST(SettingsStore, ADamagedDatabaseIsSetAsideAndAFreshOneStarted) {
    // Not a database at all, and a database whose pages were overwritten.
    for (bool garbage : {true, false}) {
        auto dir = freshDir("quorvel-settings-corrupt");
        auto file = dir / "user.sqlite";
        SettingsStore& store = *SettingsStore::getInstance();
        if (garbage) {
            // These are 32 bytes: 2 control bytes, 24 of text, a newline and the 5 of DO_A=. The
            // size check further down depends on this count. The temporary stream closes with the
            // statement, before the store opens the file.
            std::ofstream(file, std::ios::binary) << "\x01\x02garbage without a header\nDO_A=";
        } else {
            store.setPath(file.string());
            for (int i = 0; i < 400; ++i) store.setIntegerForKey("K" + std::to_string(i), i);
            store.setPath("");
            // SQLite prefers page versions in the write-ahead log to those in the main file, so a
            // log left behind could mask the damage.
            std::filesystem::remove(dir / "user.sqlite-wal");
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            // Bytes 4104 to 4303 are overwritten. The start of the file with its SQLite header
            // stays intact, so unlike the garbage case it still looks like a database when opened.
            f.seekp(4096 + 8);
            for (int i = 0; i < 200; ++i) f.put(static_cast<char>(i * 37));
        }
        int troubles = 0;
        // The handler refers to a counter local to this round while the store outlives it, so it
        // is cleared before the round ends.
        store.setTroubleHandler([&] { ++troubles; });
        LogCapture capture;
        store.setPath(file.string());
        // Reading before the counts are checked makes the test independent of whether setPath or
        // the first read notices the damage.
        EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 0);
        EXPECT_EQ(troubles, 1) << "garbage " << garbage;
        int damageLines = 0;
        for (const auto& line : capture.lines()) damageLines += line.find("is damaged") != std::string::npos;
        EXPECT_EQ(damageLines, 1) << "garbage " << garbage;
        int asides = 0;
        for (auto& entry : std::filesystem::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            // rfind with position 0 matches only at the start of the name. Companion files with
            // -wal and -shm do not count as further copies.
            if (name.rfind("user.sqlite.damaged-", 0) != 0 || name.find("-wal") != std::string::npos ||
                name.find("-shm") != std::string::npos)
                continue;
            ++asides;
            // Kept as it was found, for whoever can still read something from it.
            if (garbage) {
                EXPECT_EQ(std::filesystem::file_size(entry.path()), 32u);
            }
        }
        EXPECT_EQ(asides, 1) << "garbage " << garbage;
        // The store works again after the damage.
        store.setIntegerForKey("DO_A", 2);
        store.reload();
        EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 2);
        EXPECT_EQ(troubles, 1);
        store.setTroubleHandler(nullptr);
        store.setPath("");
        std::filesystem::remove_all(dir);
    }
}

TEST(SettingsStore, AStoreThatCannotBeOpenedSaysSoOnceAndKeepsTheRunsValues) {
    auto dir = freshDir("quorvel-settings-unwritable");
    // A regular file in place of the parent directory makes the open fail for every user, root
    // included, which permission bits would not.
    auto blocker = dir / "plain-file";
    { std::ofstream(blocker) << "not a directory\n"; }
    SettingsStore& store = *SettingsStore::getInstance();
    int troubles = 0;
    store.setTroubleHandler([&] { ++troubles; });
    LogCapture capture;
    store.setPath((blocker / "user.sqlite").string());
    // Six writes without a usable file must add up to one report and one notice.
    for (const char* key : {"RIGHT_A", "RIGHT_B", "RIGHT_C", "DO_A", "DO_B", "DO_C"})
        store.setIntegerForKey(key, 0);
    int reports = 0;
    for (const auto& line : capture.lines()) reports += line.rfind("settings: cannot", 0) == 0;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(troubles, 1);
    // The values still hold for the rest of the run.
    store.setIntegerForKey("DO_A", 4);
    EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 4);
    store.setTroubleHandler(nullptr);
    store.setPath("");
    std::filesystem::remove_all(dir);
}

// A host that keeps the file elsewhere (a browser's IndexedDB) copies it after each committed
// write, and only then; its failures are told as write failures are, once per outage.
TEST(SettingsStore, TheCommitHandlerFollowsEveryCommittedWriteAndPersistFailuresAreToldOnce) {
    auto dir = freshDir("quorvel-settings-commits");
    SettingsStore& store = *SettingsStore::getInstance();
    int commits = 0, troubles = 0;
    store.setCommitHandler([&] { ++commits; });
    store.setTroubleHandler([&] { ++troubles; });
    store.setPath((dir / "user.sqlite").string());
    store.setIntegerForKey("DO_A", 1);
    EXPECT_TRUE(store.batch([](SettingsStore::Batch& b) {
        b.addInteger("DO_B", 1);
        b.addInteger("RIGHT_B", 1);
    }));
    EXPECT_EQ(commits, 2) << "one copy per marking event, not per key";
    EXPECT_EQ(store.getIntegerForKey("DO_B"), 1);
    EXPECT_EQ(commits, 2) << "reads copy nothing";
    {
        LogCapture capture;
        EXPECT_FALSE(store.batch([](SettingsStore::Batch& b) { b.setInteger("bad key", 1); }));
    }
    EXPECT_EQ(commits, 2) << "a rolled-back write copies nothing";
    store.setIntegerForKey("DO_A", 2);  // ends the write failure just told

    // Counted anew, so that notices from the refused batch above do not mix in.
    troubles = 0;
    LogCapture capture;
    store.reportPersistResult(false, "refused");
    store.reportPersistResult(false, "refused");
    EXPECT_EQ(troubles, 1) << "one notice per outage";
    store.reportPersistResult(true, "");
    store.reportPersistResult(false, "refused");
    EXPECT_EQ(troubles, 2) << "a new outage after a copy that worked is told again";
    // Ends the second outage, so that the shared store does not carry it into the next test.
    store.reportPersistResult(true, "");
    store.setCommitHandler(nullptr);
    store.setTroubleHandler(nullptr);
    store.setPath("");
    std::filesystem::remove_all(dir);
}

TEST(SettingsStore, AnOldSettingsFileIsImportedOnceKeepingItsValidLines) {
    struct Case {
        const char* name;
        const char* text;
        std::map<std::string, std::string> kept;
        int skipped;
    };
    // In the last case abc is no number and 99999999999 exceeds the largest int, 2147483647, so
    // two lines are skipped and only RIGHT_A remains. The leading # line is never counted as
    // skipped.
    const Case cases[] = {
        {"clean",
         "# quorvel settings v1\nDO_A=10\nRIGHT_A=4\nEffect=false\n",
         {{"DO_A", "10"}, {"RIGHT_A", "4"}, {"Effect", "false"}},
         0},
        {"no final newline",
         "# quorvel settings v1\nDO_A=10\nRIGHT_A=4",
         {{"DO_A", "10"}, {"RIGHT_A", "4"}},
         0},
        {"CRLF", "# quorvel settings v1\r\nDO_A=10\r\nRIGHT_A=4\r\n", {{"DO_A", "10"}, {"RIGHT_A", "4"}}, 0},
        {"one junk line",
         "# quorvel settings v1\nDO_A=10\n\x01\x02 junk\nRIGHT_A=4\n",
         {{"DO_A", "10"}, {"RIGHT_A", "4"}},
         1},
        {"a bad value",
         "# quorvel settings v1\nDO_A=abc\nRIGHT_A=4\nDO_B=99999999999\n",
         {{"RIGHT_A", "4"}},
         2},
    };
    SettingsStore& store = *SettingsStore::getInstance();
    for (const Case& c : cases) {
        auto dir = freshDir("quorvel-settings-import");
        std::ofstream(dir / "settings.txt", std::ios::binary) << c.text;
        LogCapture capture;
        store.setPath((dir / "user.sqlite").string());
        EXPECT_EQ(store.entries(), c.kept) << c.name;
        int reported = 0;
        for (const auto& line : capture.lines())
            reported += line.find("is not a setting") != std::string::npos;
        EXPECT_EQ(reported, c.skipped) << c.name;
        EXPECT_TRUE(std::filesystem::exists(dir / "settings.txt")) << c.name << ": the backup is kept";

        // Imported once: later runs keep what the store holds, whatever the old file says.
        store.setIntegerForKey("RIGHT_A", 5);
        // A repeated import would bring back 1, and a lost write the imported 4; only 5 passes.
        std::ofstream(dir / "settings.txt", std::ios::binary) << "RIGHT_A=1\n";
        store.reload();
        EXPECT_EQ(store.getIntegerForKey("RIGHT_A"), 5) << c.name;
        store.setPath("");
        std::filesystem::remove_all(dir);
    }
}

namespace {
// Runs `body` with stderr going to a file and returns what reached it.
template <class Body>
std::string terminalOf(Body body) {
    // Text still buffered has to leave for the real stderr before the swap.
    fflush(stderr);
    FILE* held = tmpfile();
    int saved = dup(STDERR_FILENO);
    // The descriptor itself is swapped, not the stream, so output that C libraries write to
    // descriptor 2 is caught as well. body has to return normally, since the code after it undoes
    // the swap.
    dup2(fileno(held), STDERR_FILENO);
    body();
    // Without this flush, output still buffered would reach the restored terminal instead of the
    // file.
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // held and the swapped descriptor share one file offset, which the writes left at the end;
    // reading would start there without this.
    rewind(held);
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, held)) out += buffer;
    fclose(held);
    return out;
}
}  // namespace

// A quiet terminal shows warnings and errors only, while the log files and the captures keep every
// line as written; what a library prints straight to stderr under a StderrCapture becomes debug lines.
TEST(Log, TheTerminalTakesItsLevelAndTheFilesTakeEverything) {
    auto dir = freshDir("log-levels");
    std::string first = (dir / "a.log").string(), second = (dir / "b.log").string();
    LogCapture capture;
    ASSERT_TRUE(logsink::addFile(first));
    ASSERT_TRUE(logsink::addFile(second));
    logsink::setTerminalLevel(LogLevel::Warning);
    std::string terminal = terminalOf([] {
        log("change");
        logWarning("audio: cannot open the audio device (%s), playing silently", "none");
        logError("no window");
        // Destroyed when the lambda returns, before terminalOf puts stderr back. The ALSA text
        // comes out as a debug line, which is below Warning and so stays off the terminal.
        StderrCapture quiet;
        fputs("ALSA lib confmisc.c: cannot find card '0'\n", stderr);
    });
    logsink::setTerminalLevel(LogLevel::Debug);
    // The files are closed before they are read back, so that every line is in them.
    logsink::closeFiles();
    EXPECT_EQ(terminal, "audio: cannot open the audio device (none), playing silently\nno window\n");
    const std::vector<std::string> all = {"change",
                                          "audio: cannot open the audio device (none), playing silently",
                                          "no window", "ALSA lib confmisc.c: cannot find card '0'"};
    EXPECT_EQ(capture.lines(), all);
    for (const std::string& path : {first, second}) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_EQ(lines, all) << path;
    }
    // At the default level the held-back lines reach the terminal too.
    terminal = terminalOf([] {
        StderrCapture quiet;
        fputs("held\n", stderr);
    });
    EXPECT_EQ(terminal, "held\n");
}

// A log file that is not a regular file is refused at once: a FIFO nobody reads would block the open
// before the first frame, a directory or device would swallow the lines.
TEST(Log, OnlyARegularFileIsTakenAsALogFile) {
    auto dir = freshDir("log-odd");
    const std::string fifo = (dir / "quorvel.log").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, dir.string(), std::string("/dev/null")})
        EXPECT_FALSE(logsink::addFile(path)) << path;
    const std::string fresh = (dir / "new.log").string();
    EXPECT_TRUE(logsink::addFile(fresh)) << "a new file is made";
    logsink::closeFiles();
}

// A packaged file missing from the package is missing, whatever the current directory holds; what
// the package has, and absolute paths, are found as before. FIFOs are not read.
TEST(FileUtils, PackagedFilesAreNeverLookedUpInTheCurrentDirectory) {
    auto dir = freshDir("fileutils-cwd");
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::create_directories(dir / "cwd");
    std::ofstream(dir / "assets" / "in-package.txt") << "packaged";
    std::ofstream(dir / "cwd" / "only-here.txt") << "stray";
    ASSERT_EQ(mkfifo((dir / "assets" / "fifo.txt").c_str(), 0644), 0);
    FileUtils& files = *FileUtils::getInstance();
    files.setAssetsDir((dir / "assets").string());
    // The current directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir / "cwd");
    // Starts as true so that the false checked below must come from the call.
    bool ok = true;
    EXPECT_TRUE(files.getDataFromFile("only-here.txt", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(files.isFileExist("only-here.txt"));
    // A missing file still resolves to its place in the assets directory; a path returned here is
    // no proof that the file exists.
    EXPECT_EQ(files.fullPathForFilename("only-here.txt"), (dir / "assets" / "only-here.txt").string());
    EXPECT_EQ(files.getStringFromFile("in-package.txt"), "packaged");
    EXPECT_EQ(files.getStringFromFile((dir / "cwd" / "only-here.txt").string()), "stray");
    EXPECT_TRUE(files.getDataFromFile("fifo.txt", &ok).empty()) << "returns at once";
    std::filesystem::current_path(before);
    files.setAssetsDir("");
}
