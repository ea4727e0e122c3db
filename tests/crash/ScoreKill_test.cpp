// The score counters under SIGKILL, a second instance and a failing disk: after every kill each
// record is an old or a new whole state and no acknowledged answer is lost; two instances answering
// at once lose nothing; a kill at any write call of a clear leaves all six old or all six zero.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bank/MarkingEvent.h"
#include "bank/ScoreCounters.h"
#include "bank/WrongBook.h"
#include "base/Log.h"
#include "crash/FaultVfs.h"
#include "platform/SettingsStore.h"

namespace {

using Section = ScoreCounters::Section;
using Counts = ScoreCounters::Counts;

std::string show(const Counts& c) {
    char text[128];
    snprintf(text, sizeof text, "A %d/%d B %d/%d C %d/%d", c.rightA, c.doA, c.rightB, c.doB, c.rightC, c.doC);
    return text;
}

// One marking event or a clear, as the child announces it: fixed size, so a pipe write is atomic.
struct Op {
    int section = 0;  // 0..2; -1: a clear
    int answered = 0;
    int right = 0;
    bool done = false;
};

Counts apply(Counts c, const Op& op) {
    if (op.section < 0) return Counts{};
    int* doKey[] = {&c.doA, &c.doB, &c.doC};
    int* rightKey[] = {&c.rightA, &c.rightB, &c.rightC};
    *doKey[op.section] += op.answered;
    *rightKey[op.section] += op.right;
    return c;
}

bool perform(const Op& op) {
    if (op.section < 0) return ScoreCounters::clearAll();
    std::vector<bool> rights(static_cast<size_t>(op.answered), false);
    for (int i = 0; i < op.right; ++i) rights[static_cast<size_t>(i)] = true;
    return ScoreCounters::addAnswers(static_cast<Section>(op.section), rights);
}

class ScoreKill : public ::testing::Test {
protected:
    void SetUp() override {
        stage::logsink::setQuiet(true);
        faultvfs::install();
        faultvfs::set(faultvfs::Mode::Pass);
        dir = std::filesystem::temp_directory_path() / ("quorvel-score-crash-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "user.sqlite").string();
        store().setPath(path);
    }
    void TearDown() override {
        faultvfs::set(faultvfs::Mode::Pass);
        store().setPath("");
        std::filesystem::remove_all(dir);
        stage::logsink::setQuiet(false);
    }
    static stage::SettingsStore& store() { return *stage::SettingsStore::getInstance(); }

    // Forks a child that runs `work` on the store and exits 0 when it returns true.
    pid_t spawn(const std::function<bool()>& work) {
        store().reload();  // a connection must not cross a fork
        pid_t child = fork();
        if (child == 0) {
            store().setPath(path);
            _exit(work() ? 0 : 3);
        }
        EXPECT_GT(child, 0) << "fork: " << strerror(errno);
        return child;
    }
    static int wait(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
    // The six counters as a restarted app reads them, with no trace of damage.
    Counts restartAndRead() {
        stage::LogCapture capture;
        store().setPath(path);
        Counts c = ScoreCounters::read();
        for (const std::string& line : capture.lines()) ADD_FAILURE() << "on restart: " << line;
        return c;
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(ScoreKill, KillsWhileAnsweringAndClearingLeaveWholeStatesAndLoseNoAcknowledgedAnswer) {
    constexpr int kKills = 200;
    std::mt19937 random(20131201);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    Counts confirmed;
    int kills = 0, acknowledged = 0, inFlight = 0, inFlightKept = 0;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const unsigned seed = random();
        pid_t child = spawn([&] {
            close(fds[0]);
            std::mt19937 ops(seed);
            for (;;) {
                Op op;
                op.section = static_cast<int>(ops() % 9) - 1;  // a clear now and then, mostly answers
                if (op.section > 0) op.section = (op.section - 1) % 3;
                op.answered = op.section == 0 ? 1 : op.section == 1 ? 2 + static_cast<int>(ops() % 2) : 5;
                op.right = static_cast<int>(ops() % static_cast<unsigned>(op.answered + 1));
                if (write(fds[1], &op, sizeof op) != sizeof op) return false;
                if (!perform(op)) return false;
                op.done = true;
                if (write(fds[1], &op, sizeof op) != sizeof op) return false;
            }
        });
        close(fds[1]);
        // Half the rounds wait for a first finished event, so kills land late as well as early.
        Op op, pending;
        bool open = false;
        ssize_t n = sizeof op;
        while (round % 2 == 1 && (n = read(fds[0], &op, sizeof op)) == sizeof op) {
            if (!op.done)
                pending = op, open = true;
            else
                confirmed = apply(confirmed, op), open = false, ++acknowledged;
            if (op.done) break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(child, SIGKILL);
        int status = wait(child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child stopped on its own";
        ++kills;
        while (n == sizeof op && (n = read(fds[0], &op, sizeof op)) == sizeof op) {
            if (!op.done)
                pending = op, open = true;
            else
                confirmed = apply(confirmed, op), open = false, ++acknowledged;
        }
        close(fds[0]);

        Counts now = restartAndRead();
        bool whole = now == confirmed || (open && now == apply(confirmed, pending));
        ASSERT_TRUE(whole) << "round " << round << ": reads " << show(now) << ", acknowledged "
                           << show(confirmed);
        inFlight += open;
        inFlightKept += open && !(now == confirmed);
        confirmed = now;
    }
    // Every other round waits for one acknowledged event, however slow the disk.
    EXPECT_GE(acknowledged, kKills / 2) << "the children hardly answered before being killed";
    EXPECT_GT(inFlight, 0) << "no kill landed inside an event";
    std::printf(
        "answer/clear kills: %d; events acknowledged: %d; kills inside an event: %d (of which "
        "stored: %d); acknowledged events lost: 0\n",
        kills, acknowledged, inFlight, inFlightKept);
}

TEST_F(ScoreKill, TwoInstancesAnsweringAtOnceLoseNothing) {
    constexpr int kTrials = 3, kEach = 300;
    for (int trial = 0; trial < kTrials; ++trial) {
        store().setPath(path);
        ASSERT_TRUE(store().batch([&](stage::SettingsStore::Batch& b) {
            b.setInteger("DO_A", 1000 * trial);
            b.setInteger("RIGHT_A", 10 * trial);
        }));
        auto answer = [&] {
            for (int i = 0; i < kEach; ++i) {
                if (!ScoreCounters::addAnswer(Section::A, i % 3 == 0)) return false;
                // A student's answers are never back to back: there is always a tap between them.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return true;
        };
        pid_t first = spawn(answer), second = spawn(answer);
        EXPECT_EQ(wait(first), 0) << "trial " << trial;
        EXPECT_EQ(wait(second), 0) << "trial " << trial;
        Counts c = restartAndRead();
        EXPECT_EQ(c.doA, 1000 * trial + 2 * kEach) << "trial " << trial;
        EXPECT_EQ(c.rightA, 10 * trial + 2 * (kEach / 3)) << "trial " << trial;
    }
    std::printf("two instances x %d answers, %d trials: none lost\n", kEach, kTrials);
}

TEST_F(ScoreKill, AKillAtEveryWriteCallOfAClearLeavesAllOldOrAllZero) {
    const Counts old{3, 5, 7, 4, 9, 10};
    auto seed = [&] {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        store().setPath(path);
        ASSERT_TRUE(store().batch([&](stage::SettingsStore::Batch& b) {
            b.setInteger("RIGHT_A", old.rightA);
            b.setInteger("RIGHT_B", old.rightB);
            b.setInteger("RIGHT_C", old.rightC);
            b.setInteger("DO_A", old.doA);
            b.setInteger("DO_B", old.doB);
            b.setInteger("DO_C", old.doC);
        }));
    };
    seed();
    // How many write calls one clear makes, counted in a child like the ones killed below.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t counter = spawn([&] {
        ScoreCounters::read();  // opened and checked before counting, as in the app
        faultvfs::set(faultvfs::Mode::Pass);
        bool ok = ScoreCounters::clearAll();
        long calls = faultvfs::writeCalls();
        return write(fds[1], &calls, sizeof calls) == sizeof calls && ok;
    });
    close(fds[1]);
    long calls = 0;
    ASSERT_EQ(read(fds[0], &calls, sizeof calls), static_cast<ssize_t>(sizeof calls));
    close(fds[0]);
    ASSERT_EQ(wait(counter), 0);
    ASSERT_GT(calls, 0);

    int zeroed = 0;
    for (long k = 1; k <= calls; ++k) {
        seed();
        pid_t child = spawn([&] {
            ScoreCounters::read();
            faultvfs::set(faultvfs::Mode::KillAtCall, k);
            ScoreCounters::clearAll();
            return true;
        });
        int status = wait(child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "call " << k << " was not reached";
        Counts now = restartAndRead();
        ASSERT_TRUE(now == old || now == Counts{})
            << "killed at write call " << k << " of " << calls << ": " << show(now);
        zeroed += now == Counts{};
    }
    std::printf("clear: %ld write calls, a kill at each: %ld all old, %d all zero, 0 torn\n", calls,
                calls - zeroed, zeroed);
}

TEST_F(ScoreKill, AFullDiskIsReportedOnceAndTheAnswersItRefusedAreStoredWhenSpaceIsBack) {
    ASSERT_TRUE(ScoreCounters::addAnswers(Section::B, {true, false, true}));
    const Counts saved = ScoreCounters::read();
    int troubles = 0;
    store().setTroubleHandler([&] { ++troubles; });
    stage::LogCapture capture;
    faultvfs::set(faultvfs::Mode::FailWrites);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(ScoreCounters::addAnswer(Section::A, true));
    EXPECT_FALSE(ScoreCounters::clearAll());
    EXPECT_EQ(ScoreCounters::read(), saved) << "the screen shows what is stored, not what failed";
    EXPECT_EQ(store().pendingRecords(), 20u) << "the refused answers wait in memory";
    faultvfs::set(faultvfs::Mode::Pass);
    EXPECT_EQ(troubles, 1);
    int reports = 0;
    for (const auto& line : capture.lines()) reports += line.rfind("settings: cannot write", 0) == 0;
    EXPECT_EQ(reports, 1);
    store().setTroubleHandler(nullptr);
    // Space again: the next answer stores the waiting ones first, in order, then itself.
    EXPECT_TRUE(ScoreCounters::addAnswer(Section::A, true));
    EXPECT_EQ(store().pendingRecords(), 0u);
    Counts expected = saved;
    expected.doA = expected.rightA = 21;
    EXPECT_EQ(restartAndRead(), expected);
}

// The same on real file systems, where the machine lets the test mount them: a tiny tmpfs filled
// up while every answer adds a row to the book (so the database must grow), then made read-only.
TEST_F(ScoreKill, OnARealFullDiskAndThenAReadOnlyOneNothingIsLostAndTheStudentIsTold) {
    const std::filesystem::path tiny = dir / "tiny";
    std::filesystem::create_directories(tiny);
    if (mount("tmpfs", tiny.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
        GTEST_SKIP() << "no mount rights here (" << strerror(errno)
                     << "); the injected failures above stand in";
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{tiny.string()};
    const std::string file = (tiny / "user.sqlite").string();
    store().setPath(file);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(ScoreCounters::addAnswer(Section::A, true));
    const std::string filler = (tiny / "filler").string();
    {
        FILE* f = fopen(filler.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::vector<char> block(4096, 'x');
        while (fwrite(block.data(), 1, block.size(), f) == block.size() && fflush(f) == 0) {
        }
        fclose(f);
    }
    int troubles = 0;
    store().setTroubleHandler([&] { ++troubles; });
    int stored = 0;
    for (int i = 0; i < 200; ++i) {
        MarkingEvent event(Section::A, {201000 + i, 'A', 1 + i % 25}, true, false);
        event.mark(false);
        stored += event.commit();
    }
    EXPECT_LT(stored, 200) << "the disk never filled";
    EXPECT_EQ(troubles, 1);
    EXPECT_EQ(ScoreCounters::read().doA, 10 + stored) << "every acknowledged answer";
    EXPECT_EQ(store().pendingRecords(), static_cast<size_t>(200 - stored)) << "and the others wait";
    // Space again: the waiting answers go in with the next one.
    std::filesystem::remove(filler);
    ASSERT_TRUE(ScoreCounters::addAnswer(Section::A, true));
    store().reload();
    EXPECT_EQ(ScoreCounters::read().doA, 10 + 200 + 1) << "nothing lost";
    EXPECT_EQ(ScoreCounters::read().rightA, 11);
    EXPECT_EQ(WrongBook::items().size(), 200u);

    store().reload();
    ASSERT_EQ(mount(nullptr, tiny.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << strerror(errno);
    troubles = 0;
    store().setPath(file);
    EXPECT_EQ(ScoreCounters::read().doA, 211) << "a read-only store still shows what it holds";
    ScoreCounters::addAnswer(Section::A, true);
    EXPECT_EQ(troubles, 1);
    store().setTroubleHandler(nullptr);
    store().setPath("");
    std::printf(
        "tiny tmpfs: %d of 200 answers stored while it was full, the other %d once space was back; "
        "read-only: told once, nothing lost\n",
        stored, 200 - stored);
}

}  // namespace
