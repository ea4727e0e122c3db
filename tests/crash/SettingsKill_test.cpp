// Kills a process that is writing score counters through the settings store at random moments and
// checks, after every kill, that the store opens cleanly and holds only values that were written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {

const std::array<const char*, 6> kKeys = {"DO_A", "RIGHT_A", "DO_B", "RIGHT_B", "DO_C", "RIGHT_C"};
constexpr int kKills = 300;

// What the writer tells the parent, one fixed-size message per write so a pipe write is atomic.
struct Note {
    int key;
    int value;
    bool done;  // false: about to write; true: the write returned
};

// The writer: raises every counter in turn to ever larger values, announcing each write before
// it starts and after it returns. Never returns; the parent kills it.
[[noreturn]] void writeForever(const std::string& path, int fd, int firstValue) {
    stage::logsink::setQuiet(true);
    stage::SettingsStore& store = *stage::SettingsStore::getInstance();
    store.setPath(path);
    for (int value = firstValue;; ++value) {
        for (int k = 0; k < static_cast<int>(kKeys.size()); ++k) {
            Note before{k, value, false};
            if (write(fd, &before, sizeof before) != sizeof before) _exit(2);
            store.setIntegerForKey(kKeys[k], value);
            Note after{k, value, true};
            if (write(fd, &after, sizeof after) != sizeof after) _exit(2);
        }
    }
}

struct KeyState {
    int confirmed = 0;  // the last value whose write returned (0: the key may be absent)
    int attempted = 0;  // the last value whose write began
};

class SettingsKill : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("quorvel-crash-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "user.sqlite").string();
    }
    void TearDown() override {
        stage::SettingsStore::getInstance()->setPath("");
        std::filesystem::remove_all(dir);
    }

    // Runs one writer until it is killed `delay` after its start, or after its first finished write
    // (so that some writers get going however loaded the machine is); folds its notes into `keys`.
    // Returns how many writes it confirmed.
    int runAndKill(std::chrono::microseconds delay, bool afterFirstWrite, int firstValue) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe: " << strerror(errno);
            return 0;
        }
        // A connection must not cross a fork.
        stage::SettingsStore::getInstance()->reload();
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            writeForever(path, fds[1], firstValue);
        }
        close(fds[1]);
        if (child < 0) {
            close(fds[0]);
            ADD_FAILURE() << "fork: " << strerror(errno);
            return 0;
        }
        int confirmedWrites = 0;
        Note note;
        ssize_t n = sizeof note;
        while (afterFirstWrite && confirmedWrites == 0 &&
               (n = read(fds[0], &note, sizeof note)) == sizeof note)
            confirmedWrites += fold(note);
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own";

        while (n == sizeof note && (n = read(fds[0], &note, sizeof note)) == sizeof note)
            confirmedWrites += fold(note);
        close(fds[0]);
        EXPECT_EQ(n, 0) << "a torn note on the pipe";
        return confirmedWrites;
    }

    // 1 for a confirmed write.
    int fold(const Note& note) {
        KeyState& k = keys[note.key];
        (note.done ? k.confirmed : k.attempted) = note.value;
        return note.done ? 1 : 0;
    }

    std::filesystem::path dir;
    std::string path;
    std::array<KeyState, kKeys.size()> keys{};
};

TEST_F(SettingsKill, EveryKillLeavesAReadableStoreHoldingWrittenValues) {
    std::mt19937 random(20140601);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    stage::SettingsStore& store = *stage::SettingsStore::getInstance();
    int nextValue = 1;
    int kills = 0, totalWrites = 0, killsMidWrite = 0, newValueKept = 0;

    for (int round = 0; round < kKills; ++round) {
        totalWrites += runAndKill(std::chrono::microseconds(delayUs(random)), round % 2 == 1, nextValue);
        ++kills;

        stage::LogCapture capture;
        store.setPath(path);
        bool midWrite = false;
        for (size_t k = 0; k < kKeys.size(); ++k) {
            KeyState& state = keys[k];
            int read = store.getIntegerForKey(kKeys[k], 0);
            // Writes are atomic: the store holds the last finished write or the one under way.
            ASSERT_TRUE(read == state.confirmed || read == state.attempted)
                << "round " << round << ": " << kKeys[k] << " reads " << read << ", last confirmed "
                << state.confirmed << ", last attempted " << state.attempted;
            midWrite = midWrite || state.attempted != state.confirmed;
            newValueKept += state.attempted != state.confirmed && read == state.attempted;
            state.confirmed = state.attempted = read;
            // The next writer continues above what this one left.
            nextValue = std::max(nextValue, read + 1);
        }
        killsMidWrite += midWrite;
        for (const std::string& line : capture.lines())
            ASSERT_EQ(line.find("damaged"), std::string::npos) << "round " << round << ": " << line;
    }

    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("user.sqlite.damaged"), std::string::npos)
            << "a store was set aside as damaged: " << entry.path();
    EXPECT_GE(totalWrites, kKills / 2) << "the writers hardly wrote before being killed";
    EXPECT_GT(killsMidWrite, 0) << "no kill landed inside a write";
    std::printf(
        "kills survived: %d (writes confirmed: %d; kills inside a write: %d, of which the new value "
        "was kept: %d)\n",
        kills, totalWrites, killsMidWrite, newValueKept);
}

}  // namespace
