// A whole data directory under the faults of a phone: a disk with 200 KB free, or with room for the
// working copy and 360 KB more (the real package, a tmpfs of that size), and four instances starting
// at once on a fresh directory.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/DbClass.h"
#include "bank/MarkingEvent.h"
#include "bank/ScoreCounters.h"
#include "bank/WorkingCopy.h"
#include "bank/WrongBook.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

class DataDirFaults : public ::testing::Test {
protected:
    void SetUp() override {
        stage::logsink::setQuiet(true);
        dir = fs::temp_directory_path() / ("quorvel-datadir-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        stage::FileUtils::getInstance()->setAssetsDir(QUORVEL_ASSETS_DIR);
    }
    void TearDown() override {
        DbClass::closeDB();
        WorkingCopy::setTroubleHandler(nullptr);
        stage::SettingsStore::getInstance()->setTroubleHandler(nullptr);
        stage::SettingsStore::getInstance()->setPath("");
        fs::remove_all(dir);
        stage::logsink::setQuiet(false);
    }
    static int bankRows() {
        DbClass::initDB("english.sqlite");
        int rows = DbClass::getRowsCountByTable("zarnik");
        DbClass::closeDB();
        return rows;
    }
    fs::path dir;
};

// 96 answers (each a wrong one: counters and a book row) on a disk of the given size, after the
// working copy took what it could. Every answer is stored at once or kept and stored later; the
// student is told once when something could not be kept as it should.
TEST_F(DataDirFaults, AFullDiskAt200Or600KilobytesLosesNoAnswerAndTellsTheStudent) {
    const std::string package = std::string(QUORVEL_ASSETS_DIR) + "/english.sqlite";
    ASSERT_TRUE(fs::exists(package));
    // The larger disk holds the working copy with the room it left when the package was 241 KB on
    // 600 KB, whatever the package's size now; the smaller one never holds it.
    const std::string larger = std::to_string((fs::file_size(package) + 1023) / 1024 + 359) + "k";
    ASSERT_GT(fs::file_size(package), 200u * 1024);
    for (const std::string& size : {std::string("200k"), larger}) {
        SCOPED_TRACE(size);
        const fs::path disk = dir / size;
        fs::create_directories(disk);
        if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                  (std::string("size=") + size).c_str()) != 0)
            GTEST_SKIP() << "no mount rights here (" << strerror(errno) << ")";
        struct Unmount {
            std::string at;
            ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
        } unmount{disk.string()};
        stage::FileUtils::getInstance()->setWritablePath(disk.string());
        int copyTroubles = 0, storeTroubles = 0;
        WorkingCopy::setTroubleHandler([&] { ++copyTroubles; });
        stage::SettingsStore& store = *stage::SettingsStore::getInstance();
        store.setTroubleHandler([&] { ++storeTroubles; });
        store.setPath((disk / "user.sqlite").string());

        const int rows = bankRows();
        const bool copied = fs::exists(disk / "english.sqlite");
        EXPECT_EQ(copied, size == larger) << "the copy fits only the larger disk";
        EXPECT_EQ(copyTroubles, copied ? 0 : 1) << "a copy that cannot be made is told";
        EXPECT_EQ(rows > 0, copied);
        bankRows();
        EXPECT_LE(copyTroubles, 1) << "and told once";

        // The first answer makes the store; then the disk fills up to the last block for the first
        // half of the run, and the student frees some space for the second half.
        auto answer = [](int i) {
            MarkingEvent event(ScoreCounters::Section::A, {200000 + i, 'A', 1 + i % 25}, true, false);
            event.mark(false);
            return event.commit();
        };
        int acknowledged = answer(0);
        const fs::path filler = disk / "filler";
        {
            FILE* f = fopen(filler.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::vector<char> block(1024, 'x');
            while (fwrite(block.data(), 1, block.size(), f) == block.size() && fflush(f) == 0) {
            }
            fclose(f);
        }
        for (int i = 1; i < 48; ++i) acknowledged += answer(i);
        const size_t waiting = store.pendingRecords();
        fs::remove(filler);
        for (int i = 48; i < 96; ++i) acknowledged += answer(i);
        store.shutdown();
        store.setPath((disk / "user.sqlite").string());
        const int kept = ScoreCounters::read().doA;
        EXPECT_EQ(kept, 96) << "none lost";
        EXPECT_EQ(WrongBook::items().size(), 96u);
        EXPECT_LE(storeTroubles, 1);
        std::printf(
            "full disk %s: working copy %s; answers 96, acknowledged at once %d, held in memory while "
            "full %zu, kept after a restart %d, lost %d\n",
            size.c_str(), copied ? "made" : "not made (told)", acknowledged, waiting, kept, 96 - kept);
        store.setPath("");
        DbClass::closeDB();
    }
}

// Four instances making the working copy of a fresh directory at the same moment: each writes its
// own temporary file, every rename succeeds, and every instance reads the whole bank.
TEST_F(DataDirFaults, FourInstancesOnAFreshDirectoryAllGetTheWholeBank) {
    int failures = 0;
    for (int trial = 0; trial < 5; ++trial) {
        const fs::path data = dir / ("fresh" + std::to_string(trial));
        fs::create_directories(data);
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i) {
            pid_t child = fork();
            if (child == 0) {
                stage::FileUtils::getInstance()->setWritablePath(data.string());
                stage::LogCapture log;
                int rows = bankRows();
                bool clean = true;
                for (const std::string& line : log.lines())
                    clean &= line.find("失败") == std::string::npos &&
                             line.find("no such table") == std::string::npos;
                _exit(rows > 0 && clean ? 0 : 3);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(failures, 0);
    std::printf("4 instances on a fresh directory, 5 trials: %d failed renames or missing tables\n",
                failures);
}

}  // namespace
