// The student's store under the faults a phone meets: every damaged-file case set aside whole and
// restored from the newest good copy with the student told, a torn last transaction taken as the
// crash it was; a power cut at any write losing nothing acknowledged; a kill at any write of a
// marking event leaving its counters and its book row together or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bank/MarkingEvent.h"
#include "bank/ScoreCounters.h"
#include "bank/WrongBook.h"
#include "base/Log.h"
#include "crash/FaultVfs.h"
#include "platform/SettingsStore.h"
#include "platform/StoreFiles.h"

namespace fs = std::filesystem;
using Section = ScoreCounters::Section;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void flipBit(const fs::path& file, long offset) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(offset);
    char c = 0;
    f.read(&c, 1);
    c ^= 0x10;
    f.seekp(offset);
    f.write(&c, 1);
}

class StoreFaults : public ::testing::Test {
protected:
    void SetUp() override {
        stage::logsink::setQuiet(true);
        faultvfs::install();
        faultvfs::set(faultvfs::Mode::Pass);
        dir = fs::temp_directory_path() / ("quorvel-store-faults-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        faultvfs::set(faultvfs::Mode::Pass);
        store().setTroubleHandler(nullptr);
        store().setPath("");
        fs::remove_all(dir);
        stage::logsink::setQuiet(false);
    }
    static stage::SettingsStore& store() { return *stage::SettingsStore::getInstance(); }
    static int doA() { return ScoreCounters::read().doA; }

    // Every file of `from` copied into `to` while the store is open: what a killed app leaves.
    static void snapshot(const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
    }
    // The bytes of every file in `at` by name.
    static std::map<std::string, std::string> contents(const fs::path& at) {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(at))
            if (entry.is_regular_file()) out[entry.path().filename().string()] = bytesOf(entry.path());
        return out;
    }

    fs::path dir;
};

// A store the way a killed app leaves it: 5 answers backed up (when going to the background), 3
// wrong ones since (counters and book rows), each checkpointed, the journal still holding the last
// event's frames.
fs::path killedStore(const fs::path& dir) {
    const fs::path live = dir / "live";
    fs::create_directories(live);
    stage::SettingsStore& store = *stage::SettingsStore::getInstance();
    store.setPath((live / "user.sqlite").string());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(ScoreCounters::addAnswer(Section::A, true));
    store.enterBackground();
    for (int i = 0; i < 3; ++i) {
        MarkingEvent event(Section::A, {201406, 'A', 1 + i}, true, false);
        event.mark(false);
        EXPECT_TRUE(event.commit());
    }
    return live;
}

TEST_F(StoreFaults, EveryDamagedFileCaseIsSetAsideWholeAndRestoredFromTheNewestGoodCopy) {
    enum class From { Main, Backup, Nothing, Untouched };
    struct Case {
        const char* name;
        std::function<void(const fs::path& store)> damage;
        From restored;
        int doA;  // what the restarted store reads
    };
    auto file = [](const fs::path& s, const char* suffix) { return fs::path(s.string() + suffix); };
    const Case cases[] = {
        {"main file cut to 0 bytes beside its journal", [](const fs::path& s) { fs::resize_file(s, 0); },
         From::Backup, 5},
        {"main file cut to 0 bytes, no journal",
         [&](const fs::path& s) {
             fs::resize_file(s, 0);
             fs::remove(file(s, "-wal"));
             fs::remove(file(s, "-shm"));
         },
         From::Backup, 5},
        {"one bit flipped in the journal's first frame",
         [&](const fs::path& s) { flipBit(file(s, "-wal"), 32 + 24 + 100); }, From::Main, 8},
        {"journal header damaged", [&](const fs::path& s) { flipBit(file(s, "-wal"), 17); }, From::Main, 8},
        {"main file fails the quick check",
         [&](const fs::path& s) {
             // Page 2 onwards is table content; garbage there is damage the header does not show
             // (and the journal, which holds newer copies of some pages, is gone).
             fs::remove(file(s, "-wal"));
             fs::remove(file(s, "-shm"));
             std::fstream f(s, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096 + 8);
             f.write("\xff\xff\xff\xff\xff\xff\xff\xff", 8);
         },
         From::Backup, 5},
        {"main file is no database",
         [](const fs::path& s) { std::ofstream(s, std::ios::binary) << "not a database"; }, From::Backup, 5},
        {"journal is a directory",
         [&](const fs::path& s) {
             fs::remove(file(s, "-wal"));
             fs::create_directory(file(s, "-wal"));
         },
         From::Main, 8},
        {"index file is a directory",
         [&](const fs::path& s) {
             fs::remove(file(s, "-shm"));
             fs::create_directory(file(s, "-shm"));
         },
         From::Main, 8},
        {"main file is a dangling link",
         [](const fs::path& s) {
             fs::remove(s);
             fs::create_symlink(s.parent_path() / "gone", s);
         },
         From::Backup, 5},
        {"main file is a FIFO",
         [](const fs::path& s) {
             fs::remove(s);
             ASSERT_EQ(mkfifo(s.c_str(), 0644), 0);
         },
         From::Backup, 5},
        {"main file and backups gone bad together",
         [&](const fs::path& s) {
             std::ofstream(s, std::ios::binary) << "not a database";
             for (int n = 1; n <= 3; ++n)
                 if (fs::exists(stage::storefiles::backupName(s.string(), n)))
                     std::ofstream(stage::storefiles::backupName(s.string(), n), std::ios::binary) << "x";
         },
         From::Nothing, 0},
        {"last transaction torn by the crash (no damage)",
         [&](const fs::path& s) {
             // Half a frame more at the journal's end: a commit that never finished.
             std::ofstream(file(s, "-wal"), std::ios::binary | std::ios::app) << std::string(2000, '\x5a');
         },
         From::Untouched, 8},
    };
    const fs::path live = killedStore(dir);
    const fs::path backup = stage::storefiles::backupName((live / "user.sqlite").string(), 1);
    ASSERT_TRUE(fs::exists(backup));
    snapshot(live, dir / "pristine");
    store().setPath("");
    ASSERT_GT(fs::file_size(dir / "pristine" / "user.sqlite-wal"), 0u) << "the journal holds the last event";

    int n = 0, asideCount = 0, restoredCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path at = dir / ("case" + std::to_string(++n));
        snapshot(dir / "pristine", at);
        const fs::path s = at / "user.sqlite";
        c.damage(s);
        std::map<std::string, std::string> before = contents(at);
        int troubles = 0;
        store().setTroubleHandler([&] { ++troubles; });
        store().setPath(s.string());
        EXPECT_EQ(doA(), c.doA);
        EXPECT_EQ(troubles, c.restored == From::Untouched ? 0 : 1);
        const std::string& note = store().troubleNote();
        EXPECT_EQ(note.find("的备份") != std::string::npos, c.restored == From::Backup) << note;
        EXPECT_EQ(note.find("保存的记录") != std::string::npos, c.restored == From::Main) << note;
        EXPECT_TRUE(ScoreCounters::addAnswer(Section::A, true)) << "the store works after it";
        asideCount += c.restored != From::Untouched;
        restoredCount += c.restored == From::Main || c.restored == From::Backup;
        store().setPath("");

        // Nothing that may hold answers is gone: every damaged file sits under its new name, whole.
        std::map<std::string, std::string> after = contents(at);
        for (const auto& [name, bytes] : before) {
            if (name.rfind("user.sqlite.backup-", 0) == 0) continue;  // the generations move along
            if (c.restored == From::Untouched) continue;
            bool kept = false;
            for (const auto& [other, otherBytes] : after)
                kept |= other.rfind("user.sqlite.damaged-", 0) == 0 && otherBytes == bytes;
            EXPECT_TRUE(kept) << name << " was not set aside whole";
        }
        int asideDirs = 0;
        for (const auto& entry : fs::directory_iterator(at))
            asideDirs += entry.is_directory() &&
                         entry.path().filename().string().rfind("user.sqlite.damaged-", 0) == 0;
        EXPECT_EQ(asideDirs, c.name == std::string("journal is a directory") ||
                                     c.name == std::string("index file is a directory")
                                 ? 1
                                 : 0);
    }
    std::printf(
        "damaged files: %d cases; %d set aside whole (nothing deleted), %d restored: a damaged journal from "
        "the main file (nothing lost), a damaged main file from the newest backup (the answers since it stay "
        "in the set-aside file); 1 torn last transaction taken as a crash\n",
        n, asideCount, restoredCount);
}

TEST_F(StoreFaults, BackupsKeepThreeGenerationsAndAreNeverMadeOnAFreshStore) {
    const std::string s = (dir / "user.sqlite").string();
    store().setPath(s);
    ScoreCounters::read();
    EXPECT_LT(stage::storefiles::newestBackupAge(s), 0) << "a new store has nothing to back up";
    for (int round = 1; round <= 5; ++round) {
        ASSERT_TRUE(ScoreCounters::addAnswer(Section::A, true));
        store().enterBackground();
    }
    store().enterBackground();  // nothing new: no new generation
    EXPECT_EQ(fs::file_size(s + "-wal"), 0u) << "going to the background cuts the journal back";
    store().setPath("");
    for (int n = 1; n <= 3; ++n) {
        stage::SettingsStore& copy = store();
        copy.setPath(stage::storefiles::backupName(s, n));
        EXPECT_EQ(doA(), 6 - n) << "generation " << n;
    }
    store().setPath("");
    EXPECT_FALSE(fs::exists(stage::storefiles::backupName(s, 4)));
}

// Answers a full disk refused are stored when the app goes to the background, or at the end of the
// run, whichever comes first once there is space; the rest of the run is not lost to the outage.
TEST_F(StoreFaults, AnswersHeldInMemoryAreStoredOnGoingToTheBackgroundOrAtTheEnd) {
    const std::string s = (dir / "user.sqlite").string();
    for (bool background : {true, false}) {
        SCOPED_TRACE(background ? "background" : "end of the run");
        fs::remove_all(dir);
        fs::create_directories(dir);
        store().setPath(s);
        ASSERT_TRUE(ScoreCounters::addAnswer(Section::C, true));
        faultvfs::set(faultvfs::Mode::FailWrites);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(ScoreCounters::addAnswer(Section::C, i == 0));
        EXPECT_EQ(store().pendingRecords(), 3u);
        store().enterBackground();
        EXPECT_EQ(store().pendingRecords(), 3u) << "still no space: still held";
        faultvfs::set(faultvfs::Mode::Pass);
        if (background)
            store().enterBackground();
        else
            store().shutdown();
        EXPECT_EQ(store().pendingRecords(), 0u);
        store().setPath(s);
        EXPECT_EQ(ScoreCounters::read().doC, 4);
        EXPECT_EQ(ScoreCounters::read().rightC, 2);
        store().setPath("");
    }
}

// A child answers on the power-cut layer and tells the parent each acknowledged event; at the chosen
// write call every unsynced write of every file is undone and the child dies. The restarted store
// holds every acknowledged event.
TEST_F(StoreFaults, APowerCutAtAnyWriteLosesNoAcknowledgedAnswer) {
    const std::string s = (dir / "user.sqlite").string();
    std::mt19937 random(20140621);
    int acknowledged = 0, cuts = 0;
    int confirmed = 0;
    for (int round = 0; round < 120; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const long cutAt = 1 + static_cast<long>(random() % 60);
        store().reload();
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            store().setPath(s);
            ScoreCounters::read();
            faultvfs::set(faultvfs::Mode::PowerCutAtCall, cutAt);
            for (int i = 0;; ++i) {
                MarkingEvent event(Section::A, {201406, 'A', 1 + i % 25}, true, false);
                event.mark(i % 2 == 0);
                if (!event.commit()) _exit(3);
                char one = 1;
                if (write(fds[1], &one, 1) != 1) _exit(4);
            }
        }
        close(fds[1]);
        char one;
        int told = 0;
        while (read(fds[0], &one, 1) == 1) ++told;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended on its own";
        ++cuts;
        confirmed += told;
        acknowledged += told;
        store().setPath(s);
        int now = doA();
        ASSERT_GE(now, confirmed) << "round " << round << ": an acknowledged answer was lost";
        ASSERT_LE(now, confirmed + 1) << "round " << round << ": more answers than were given";
        confirmed = now;
    }
    store().setPath("");
    std::printf("power cuts: %d; answers acknowledged: %d; kept: %d; acknowledged lost: 0\n", cuts,
                acknowledged, confirmed);
}

TEST_F(StoreFaults, AKillAtAnyWriteOfAMarkingEventKeepsItsCountersAndBookRowTogether) {
    const std::string s = (dir / "user.sqlite").string();
    auto event = [] {
        MarkingEvent e(Section::B, {201312, 'B', 2}, true, false);
        e.mark(true);
        e.mark(false);
        e.mark(true);
        return e;
    };
    // How many write calls one event makes, counted in a child like the ones killed below.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    store().reload();
    pid_t counter = fork();
    if (counter == 0) {
        store().setPath(s);
        ScoreCounters::read();
        faultvfs::set(faultvfs::Mode::Pass);
        bool ok = event().commit();
        long calls = faultvfs::writeCalls();
        _exit(write(fds[1], &calls, sizeof calls) == sizeof calls && ok ? 0 : 3);
    }
    close(fds[1]);
    long calls = 0;
    ASSERT_EQ(read(fds[0], &calls, sizeof calls), static_cast<ssize_t>(sizeof calls));
    close(fds[0]);
    waitpid(counter, nullptr, 0);
    ASSERT_GT(calls, 0);
    int whole = 0;
    for (long k = 1; k <= calls; ++k) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        store().reload();
        pid_t child = fork();
        if (child == 0) {
            store().setPath(s);
            ScoreCounters::read();
            faultvfs::set(faultvfs::Mode::KillAtCall, k);
            event().commit();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "call " << k << " was not reached";
        store().setPath(s);
        ScoreCounters::Counts c = ScoreCounters::read();
        size_t rows = WrongBook::items().size();
        bool none = c.doB == 0 && c.rightB == 0 && rows == 0;
        bool all = c.doB == 3 && c.rightB == 2 && rows == 1;
        ASSERT_TRUE(none || all) << "killed at write call " << k << " of " << calls << ": DO_B " << c.doB
                                 << ", RIGHT_B " << c.rightB << ", book rows " << rows;
        whole += all;
    }
    store().setPath("");
    std::printf("marking event: %ld write calls, a kill at each: %ld none, %d all, 0 torn\n", calls,
                calls - whole, whole);
}

}  // namespace
