// libFuzzer target over the question database: each input is installed as the packaged
// english.sqlite, then every section of every paper is loaded and every page built, shown for a frame,
// tapped through and taken down again on a headless stage.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "automation/Driver.h"
#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "bank/TestSet.h"
#include "pages/ModeA_page.h"
#include "pages/ModeB_page.h"
#include "pages/ModeC_page.h"
#include "platform/AudioEngine.h"
#include "platform/View.h"
#include "scene/Director.h"
#include "shell/Tags.h"
#include "ui/Button.h"
#include "ui/EditBox.h"

#ifndef QUORVEL_FUZZ_ASSETS
#define QUORVEL_FUZZ_ASSETS "assets"
#endif

namespace fs = std::filesystem;
using namespace stage;

namespace {

// A page's own buttons are a handful; a record that makes hundreds gets the first ones tapped.
constexpr size_t kMaxTapsPerPage = 24;
// Smaller than the design size: the same layout code runs, the software renderer has less to fill.
constexpr int kFrameWidth = 160, kFrameHeight = 240;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "question db fuzz: %s\n", what);
    std::abort();
}

// The assets dir of the build with english.sqlite replaced by the input, a writable dir, and a
// scene to show pages on. Made once per process; the working copy is removed before every input.
class Stage {
public:
    Stage() {
        std::error_code ec;
        root_ = fs::temp_directory_path() / ("quorvel-fuzz-" + std::to_string(getpid()));
        fs::remove_all(root_, ec);
        fs::create_directories(root_ / "assets");
        fs::create_directories(root_ / "data");
        for (const auto& entry : fs::directory_iterator(QUORVEL_FUZZ_ASSETS, ec))
            if (entry.path().filename() != "english.sqlite")
                fs::create_symlink(entry.path(), root_ / "assets" / entry.path().filename(), ec);

        automation::SessionOptions options;
        options.assetsDir = (root_ / "assets").string();
        options.dataDir = (root_ / "data").string();
        options.width = kFrameWidth;
        options.height = kFrameHeight;
        session_ = std::make_unique<automation::Session>(options);
        View* view = View::createOffscreen(kFrameWidth, kFrameHeight);
        view->setDesignResolutionSize(640, 960, ResolutionPolicy::FixedWidth);
        Director::getInstance()->setOpenGLView(view);
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        driver_.frames(1);
    }
    ~Stage() {
        session_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void install(const uint8_t* data, size_t size) {
        std::error_code ec;
        fs::path work = root_ / "data" / "english.sqlite";
        fs::remove(work, ec);
        fs::remove(work.string() + ".tmp", ec);
        std::ofstream out(root_ / "assets" / "english.sqlite", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) fail("cannot write the packaged database");
    }

    // Shows the page the way the frames do, taps every button it offers (typing a word into each
    // edit box), and takes it down.
    template <class Page, class Ques>
    void show(Ques* ques, bool isTest) {
        Page* page = Page::createPage(ques, isTest);
        if (!page) return;
        scene_->addChild(page, 1, tagOf(Tag::Page));
        driver_.frames(1);
        std::vector<Node*> targets = automation::findAll(
            [](Node* n) { return dynamic_cast<ui::Button*>(n) || dynamic_cast<ui::EditBox*>(n); }, page);
        // Boxes before buttons, so that a submit button finds words typed.
        std::stable_partition(targets.begin(), targets.end(),
                              [](Node* n) { return dynamic_cast<ui::EditBox*>(n) != nullptr; });
        if (targets.size() > kMaxTapsPerPage) targets.resize(kMaxTapsPerPage);
        // Positions first: a tap may rebuild the page's content and free the nodes found.
        std::vector<std::pair<Vec2, bool>> taps;
        for (Node* n : targets)
            taps.emplace_back(automation::centreOf(n), dynamic_cast<ui::EditBox*>(n) != nullptr);
        for (auto [at, typeInto] : taps) {
            if (scene_->getChildByTag(tagOf(Tag::Page)) != page) fail("a page went away while it was tapped");
            driver_.tap(at);
            if (typeInto) {
                driver_.type("run");
                driver_.key("return");
            }
        }
        scene_->removeChild(page, true);
        driver_.frames(1);
        if (scene_->getChildByTag(tagOf(Tag::Page))) fail("a page outlived its removal");
        if (AudioEngine::getInstance()->musicState() == MusicState::Playing)
            fail("listening audio still plays after its page left");
    }

    template <class Page, class Ques>
    void showBoth(Ques* ques) {
        show<Page>(ques, false);
        show<Page>(ques, true);
    }

private:
    fs::path root_;
    std::unique_ptr<automation::Session> session_;
    automation::Driver driver_;
    Scene* scene_ = nullptr;
};

Stage* current = nullptr;

// The session is torn down at exit, before the engine's singletons it tears down are destroyed:
// exit handlers run in reverse order of registration, and by the end of the first input every
// singleton a page uses exists.
void tearDownAtExit() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit([] {
        delete current;
        current = nullptr;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!current) current = new Stage();
    current->install(data, size);
    const TS* papers = TestSet::getTests();
    for (int p = 0; p < TestSet::getTestSetNum(); ++p) {
        int id = papers[p].id;
        for (auto& ques : ModeA_ques::getQuesBySet(id)) current->showBoth<ModeA_page>(ques.get());
        for (auto& ques : ModeB_ques::getQuesBySet(id)) current->showBoth<ModeB_page>(ques.get());
        std::unique_ptr<ModeC_ques> passage = ModeC_ques::getQuesBySet(id);
        if (!passage) fail("the Section C loader returned no record");
        current->showBoth<ModeC_page>(passage.get());
    }
    tearDownAtExit();
    return 0;
}
