/*
 * Launches the app headless through the fixture and checks its start: the fit policy, the banner
 * request, the frame loop in the background, the surface attributes, the start hook, and how it
 * copes without images. Most cases go through `launch`, which clears the method registry and
 * builds a session; they then act through `driver` and read the result from the director, a
 * `LogCapture` or the data dir. The application object is shared by the whole binary, while the
 * session belongs to one test. The last test builds its sessions itself, because it needs two of
 * them on one data dir.
 */
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "AppFixture.h"
#include "bank/TestSet.h"
#include "base/Log.h"
#include "platform/View.h"
#include "practice/MainPage.h"
#include "scene/Director.h"

using namespace stage;

using AppDelegateTest = AppFixture;

TEST_F(AppDelegateTest, TheFitPolicyFollowsTheScreenRatio) {
    struct Case {
        int w, h;
        float visibleW, visibleH;
    };
    // The visible size follows from the side held fixed. At 720x1280 the width stays 640, so the
    // height is 640 * 1280 / 720 = 1137.78; at 768x1024 the height stays 960, so the width is 960
    // * 768 / 1024 = 720.
    const Case cases[] = {
        {720, 1280, 640, 1137.78f},  // ratio 1.78: fixed width
        {768, 1024, 720, 960},       // ratio 1.33: fixed height
        {640, 960, 640, 960},        // exactly 1.5: fixed width
    };
    for (const Case& c : cases) {
        launch(c.w, c.h);
        Size visible = Director::getInstance()->getVisibleSize();
        EXPECT_NEAR(visible.width, c.visibleW, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(visible.height, c.visibleH, 0.01f) << c.w << "x" << c.h;
        EXPECT_EQ(Director::getInstance()->getVisibleOrigin(), Vec2(0, 0));
        EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
        // `launch` builds the new session before its assignment drops the old one, so the old one
        // is ended here to keep two from being alive at once.
        session.reset();
    }
}

TEST_F(AppDelegateTest, LaunchShowsTheMainPageAndAsksForTheBanner) {
    LogCapture capture;
    launch();
    EXPECT_TRUE(capture.contains("jni:showBannerStatic true"));
    EXPECT_EQ(bannerShows, 1);
    Scene* scene = Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<MainPage*>(scene->getChildren()[0]), nullptr);
}

TEST_F(AppDelegateTest, AHostWithoutTheBannerMethodStillLaunches) {
    LogCapture capture;
    // The false leaves the registry empty, since `launch` clears it before it registers anything.
    launch(640, 960, false);
    EXPECT_TRUE(capture.contains("jni:showBannerStatic false"));
    EXPECT_FALSE(capture.contains("jni:showBannerStatic true"));
    EXPECT_NE(stage::automation::findText("真题练习"), nullptr);
}

TEST_F(AppDelegateTest, BackgroundStopsOnlyTheFrameLoopOnTheMainPage) {
    launch();
    std::string before = driver.dump();
    driver.background();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    // The count is read after the app has gone to the background, so the five frames asked for
    // next must leave it where it is.
    unsigned frames = Director::getInstance()->frameCount();
    driver.frames(5);
    EXPECT_EQ(Director::getInstance()->frameCount(), frames);
    driver.foreground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    // The round trip must also leave the page as it was, so the two dumps are compared as whole
    // texts.
    EXPECT_EQ(driver.dump(), before);
}

TEST_F(AppDelegateTest, HandsTheEngineAnRgba8888SurfaceWithDepth24AndStencil8) {
    // Zeroed first, so the values read back below can only come from `initGLContextAttrs`.
    View::setGLContextAttrs(GLContextAttrs{0, 0, 0, 0, 0, 0});
    Application::getInstance()->initGLContextAttrs();
    GLContextAttrs attrs = View::glContextAttrs();
    EXPECT_EQ((std::vector<int>{attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth, attrs.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST(StartHook, LogsItsOwnNameUnderMain) {
    // The hook already ran for this process in the fixture above or runs now; either way the app
    // object exists once and a second call creates nothing new.
    LogCapture capture;
    quorvel_native_start();
    EXPECT_TRUE(capture.contains("D/main: quorvel_native_start"));
    stage::Application* app = stage::Application::getInstance();
    quorvel_native_start();
    EXPECT_EQ(stage::Application::getInstance(), app);
}

TEST_F(AppDelegateTest, WithoutItsImagesTheAppStillShowsAndReacts) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    auto empty = std::filesystem::temp_directory_path() / ("quorvel-no-images-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    LogCapture capture;
    launch(640, 960, true, empty.string());
    // Several sprites of the main page use this image, yet the warning is expected a single time.
    EXPECT_EQ(capture.count("image \"p100.png\" is missing or unreadable; drawing a plain stand-in"), 1);
    // The centre of the top row at 640x960: 100 + 2.5 * 190 = 575.
    driver.tap(Vec2(320, 575));  // "真题练习"
    driver.frames(1);
    EXPECT_NE(stage::automation::findText("Section A"), nullptr) << "the paper list opened";
    session.reset();
    std::filesystem::remove_all(empty);
}

// The launch reads no settings and opens no database: on a warm data dir the main page shows, and
// the catalogue is full, without a line of either database's and without the store being created
// on a fresh one; the first query is where the working copy is made and its lines appear.
TEST_F(AppDelegateTest, LaunchOpensNeitherTheStoreNorTheQuestionDatabase) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("quorvel-warm-" + std::to_string(getpid()));
    // A folder left under the same process id would make the first launch warm.
    std::filesystem::remove_all(data);
    stage::automation::SessionOptions options;
    options.dataDir = data.string();
    {
        // The inner scope ends this capture before the second one begins, so the lines checked
        // below come from the second launch alone.
        LogCapture capture;
        session = std::make_unique<stage::automation::Session>(options);
        ASSERT_TRUE(session->launch());
        EXPECT_FALSE(std::filesystem::exists(data / "user.sqlite")) << "the store opens at its first use";
        EXPECT_FALSE(std::filesystem::exists(data / "english.sqlite"))
            << "the copy is made at the first query";
        // Being the first query, this call makes the copy, so the check that `english.sqlite` is
        // absent has to come before it.
        EXPECT_GT(TestSet::getTestSetNum(), 0);
        EXPECT_TRUE(capture.contains("正在拷贝english.sqlite数据库")) << "inside the first query";
        session.reset();
    }
    LogCapture capture;
    session = std::make_unique<stage::automation::Session>(options);
    ASSERT_TRUE(session->launch());
    // Asked before the lines are read, so the loop also covers whatever the count itself would
    // have logged.
    const int papers = TestSet::getTestSetNum();
    EXPECT_GE(papers, 10) << "the remembered catalogue";
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("数据库"), std::string::npos) << line;
        EXPECT_EQ(line.find("settings:"), std::string::npos) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(data / "user.sqlite"));
    session.reset();
    std::filesystem::remove_all(data);
}
