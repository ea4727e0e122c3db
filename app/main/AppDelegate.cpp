#include "main/AppDelegate.h"

#include <cstdlib>
#include <ctime>
#include <optional>

#include "bank/ScoreCounters.h"
#include "bank/TestSet.h"
#include "base/Log.h"
#include "base/Random.h"
#include "main/Routes.h"
#include "pages/IntensivePanel.h"
#include "pages/ShadowBar.h"
#include "platform/SettingsStore.h"
#include "practice/MockExamScreen.h"
#include "practice/PracticeFrames.h"
#include "scene/Director.h"
#include "scene/TextureCache.h"
#include "shell/AndroidAdsManage.h"
#include "shell/Navigation.h"
#include "shell/Theme.h"
#include "shell/UserDataNotice.h"
#include "test/TestFrame.h"

namespace {
std::optional<long> randomSeed;
}

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::setRandomSeed(long seed) {
    randomSeed = seed;
}

void AppDelegate::initGLContextAttrs() {
    stage::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    stage::View::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = stage::Director::getInstance();
    stage::View* view = director->getOpenGLView();
    if (!view) {
        view = stage::View::create("My Game");
        director->setOpenGLView(view);
    }
    stage::Size frame = view->getVisibleSize();
    float ratio = frame.height / frame.width;
    if (ratio >= 1.5f)
        view->setDesignResolutionSize(640, 960, stage::ResolutionPolicy::FixedWidth);
    else
        view->setDesignResolutionSize(640, 960, stage::ResolutionPolicy::FixedHeight);
    director->setAnimationInterval(1.0 / 60);

    // A seed given (the host's --seed, a test session's) is used once and stands; without one every
    // launch would draw the same daily-test items, so the time seeds them.
    if (randomSeed)
        stage::random::seed(*randomSeed);
    else if (!stage::random::seeded())
        srand48(long(time(nullptr)));

    // Every bar, row and button is this plain white square; should the install have lost it, a
    // drawn one keeps every screen visible and every button pressable.
    stage::TextureCache::getInstance()->setStandIn(screen::kSquare, 100, 100, screen::kWhite);

    // The launch reads no settings: the student's store opens at its first use, where a damaged or
    // unwritable one is found and the student told, over whatever screen shows then.
    UserDataNotice::install();
    ScoreCounters::checkImports();

    // The papers the database holds are the catalogue every screen lists and draws from; the list
    // remembered beside the working copy fills it without opening a database, else its first reader.
    TestSet::loadRemembered();

    installRoutes();
    director->runWithScene(navigation::mainPage());
    AndroidAdsManage::showBanner();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto* director = stage::Director::getInstance();
    director->stopAnimation();
    pausePracticeFrames(director);
    // A test page's listening audio pauses too; the test frame is never taken for a practice frame.
    pauseTestFrame(director);
    // The mock exam's audio cannot be paused by the student; leaving the app pauses it.
    if (MockExamScreen* exam = MockExamScreen::running()) exam->pauseExam();
    // The intensive-listening panel plays while the page's player is idle, so it pauses itself.
    if (IntensivePanel* panel = IntensivePanel::current()) panel->pause();
    ShadowBar::interrupt();
    // The app may never come back: what the student did is in the main file and a backup.
    stage::SettingsStore::getInstance()->enterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    stage::Director::getInstance()->startAnimation();
}

extern "C" void quorvel_native_start() {
    stage::androidLog(stage::LogPriority::Debug, "main", "%s", __func__);
    static AppDelegate* app = nullptr;
    if (!app) app = new AppDelegate();
}

extern "C" void quorvel_set_seed(long seed) {
    AppDelegate::setRandomSeed(seed);
}
