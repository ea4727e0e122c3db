#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "automation/Driver.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "platform/Application.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SettingsStore.h"
#include "platform/View.h"
#include "scene/Director.h"
#include "scene/TextureCache.h"

#ifndef QUORVEL_ASSETS_DIR
#define QUORVEL_ASSETS_DIR "assets"
#endif

namespace stage::automation {
namespace {

std::string makeTempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvel-session-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        logWarning("session: cannot create a temporary data dir (%s)", strerror(errno));
        return std::string();
    }
    return pattern;
}

}  // namespace

Session::Session(const SessionOptions& options) : options_(options) {
    if (options_.quiet) logsink::setQuiet(true);

    dataDir_ = options_.dataDir;
    if (dataDir_.empty()) {
        dataDir_ = makeTempDir();
        ownsDataDir_ = !dataDir_.empty();
    }
    FileUtils::instance().setAssetsDir(options_.assetsDir.empty() ? QUORVEL_ASSETS_DIR : options_.assetsDir);
    FileUtils::instance().setWritablePath(dataDir_);
    // The store follows the writable dir; forget any copy a previous session loaded.
    SettingsStore::instance().setPath("");

    View::setDefaultHeadless(options_.headless);
    View::setDefaultFrameSize(options_.width, options_.height);
    clock::useVirtual(options_.headless);
    AudioEngine::instance().init(options_.headless);
}

Session::~Session() {
    TextInput& input = TextInput::instance();
    if (input.focused()) input.blur(input.focused());
    EventDispatcher::instance().resetClaims();
    Director::getInstance()->reset();
    TextureCache::instance().removeAll();
    AudioEngine::instance().shutdown();
    clock::useVirtual(false);
    SettingsStore::instance().setPath("");
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
        if (ec) logWarning("session: cannot remove %s (%s)", dataDir_.c_str(), ec.message().c_str());
    }
    if (options_.quiet) logsink::setQuiet(false);
}

bool Session::launch() {
    Application* app = Application::getInstance();
    if (!app) {
        logWarning("session: no application object to launch");
        return false;
    }
    srand48(options_.seed);
    app->initGLContextAttrs();
    app->applicationDidFinishLaunching();
    Driver().frames(1);
    return true;
}

}  // namespace stage::automation
