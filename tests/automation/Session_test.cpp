/*
 * Runs automation sessions one after another in a single process and checks what each one sets up
 * and what is left once it ends. Constructing a Session prepares its data directory and virtual
 * clock, launch() then starts the test application with its first scene, and leaving the scope
 * undoes this, so the inner blocks decide when the checks after them run. The sessions work
 * through the same engine singletons, which is why anything left over would show in the next one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestApp.h"
#include "automation/Driver.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SettingsStore.h"
#include "scene/Director.h"

using namespace stage;
using namespace stage::automation;
namespace fs = std::filesystem;

TEST(Session, SessionsFollowOneAnotherWithoutSharingState) {
    testapp::TestApp& app = testapp::freshApp();
    std::string firstDir;
    {
        Session session;
        firstDir = session.dataDir();
        EXPECT_TRUE(fs::is_directory(firstDir));
        EXPECT_TRUE(clock::isVirtual());
        ASSERT_TRUE(session.launch());
        EXPECT_EQ(app.glAttrCalls, 1);
        EXPECT_EQ(app.launches, 1);
        ASSERT_NE(Director::getInstance()->getRunningScene(), nullptr);
        // The view the app's launch asked for is offscreen and of the session's frame size.
        View* view = Director::getInstance()->getOpenGLView();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isOffscreen());
        EXPECT_EQ(view->pixelWidth(), 640);
        EXPECT_EQ(Director::getInstance()->frameCount(), 1u);
        Driver().setting("DO_B", 4);
        EXPECT_TRUE(fs::exists(SettingsStore::getInstance()->path()));
    }
    EXPECT_FALSE(fs::exists(firstDir));
    EXPECT_FALSE(clock::isVirtual());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);

    SessionOptions tall;
    tall.width = 720;
    tall.height = 1280;
    Session second(tall);
    EXPECT_NE(second.dataDir(), firstDir);
    ASSERT_TRUE(second.launch());
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->pixelHeight(), 1280);
    // The count is 1 again and not 2, so the second launch does not carry on from the first
    // session's frames.
    EXPECT_EQ(Director::getInstance()->frameCount(), 1u);
    EXPECT_FALSE(SettingsStore::getInstance()->hasKey("DO_B"));
}

TEST(Session, AGivenDataDirIsUsedAndKept) {
    // The process id keeps test binaries that run at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("quorvel-kept-" + std::to_string(getpid()));
    fs::remove_all(dir);
    {
        SessionOptions options;
        options.dataDir = dir.string();
        options.assetsDir = "/somewhere/assets";
        Session session(options);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test and a trailing separator may follow.
        EXPECT_EQ(FileUtils::getInstance()->assetsDir().rfind("/somewhere/assets", 0), 0u);
        Driver().setting("DO_C", 1);
    }
    EXPECT_TRUE(fs::exists(dir / "user.sqlite"));
    {
        SessionOptions options;
        options.dataDir = dir.string();
        Session session(options);
        // The fallback is 0, so reading 1 shows that the value came from the file the first
        // session wrote.
        EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("DO_C", 0), 1);
    }
    fs::remove_all(dir);
}
