#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/Log.h"
#include "platform/SettingsStore.h"

using namespace stage;

namespace {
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
    store.setPath((dir / "settings.txt").string());
    EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 0);
    EXPECT_TRUE(store.getBoolForKey("Effect", true));
    store.setIntegerForKey("DO_A", 7);
    store.setIntegerForKey("RIGHT_A", -3);
    store.setBoolForKey("Effect", false);
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 7);
    EXPECT_EQ(store.getIntegerForKey("RIGHT_A", 0), -3);
    EXPECT_FALSE(store.getBoolForKey("Effect", true));
    std::filesystem::remove_all(dir);
}

TEST(SettingsStore, ACorruptFileIsSetAsideAndReadsAsDefaults) {
    auto dir = freshDir("quorvel-settings-corrupt");
    auto file = dir / "settings.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "\x01\x02garbage without a header\nDO_A=";
    }
    SettingsStore& store = *SettingsStore::getInstance();
    LogCapture capture;
    store.setPath(file.string());
    EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 0);
    bool loggedOnce = false;
    for (const auto& line : capture.lines())
        if (line.find("damaged") != std::string::npos) loggedOnce = true;
    EXPECT_TRUE(loggedOnce);
    int asides = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find("settings.txt.corrupt-") == 0) ++asides;
    EXPECT_EQ(asides, 1);
    // The store works again after the damage.
    store.setIntegerForKey("DO_A", 2);
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 2);
    std::filesystem::remove_all(dir);
}

TEST(SettingsStore, AStoreThatCannotBeWrittenSaysSoOncePerOutage) {
    auto dir = freshDir("quorvel-settings-unwritable");
    auto blocker = dir / "plain-file";
    { std::ofstream(blocker) << "not a directory\n"; }
    SettingsStore& store = *SettingsStore::getInstance();
    LogCapture capture;
    store.setPath((blocker / "settings.txt").string());
    for (const char* key : {"RIGHT_A", "RIGHT_B", "RIGHT_C", "DO_A", "DO_B", "DO_C"})
        store.setIntegerForKey(key, 0);
    int reports = 0;
    for (const auto& line : capture.lines()) reports += line.rfind("settings: cannot", 0) == 0;
    EXPECT_EQ(reports, 1);
    // The values still hold for the rest of the run.
    store.setIntegerForKey("DO_A", 4);
    EXPECT_EQ(store.getIntegerForKey("DO_A", 0), 4);
    std::filesystem::remove_all(dir);
}
