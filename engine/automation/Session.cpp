/*
 * Prepares and clears away what one run needs: log quieting, a data directory, the random source
 * and the runner. launch seeds the random source before the runner starts. The destructor drops
 * the runner before its directory is deleted, and ownsDataDir_ limits that deletion to a directory
 * made here.
 */
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "automation/Driver.h"
#include "base/Log.h"
#include "base/Random.h"

#ifndef QUORVEL_ASSETS_DIR
#define QUORVEL_ASSETS_DIR "assets"
#endif

namespace stage::automation {
namespace {

std::string makeTempDir() {
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvel-session-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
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
        // Stays unset for a directory the caller named, which therefore survives the session.
        ownsDataDir_ = !dataDir_.empty();
    }
    runner_.emplace(RunnerOptions{
        .width = options_.width,
        .height = options_.height,
        .assetsDir = options_.assetsDir.empty() ? QUORVEL_ASSETS_DIR : options_.assetsDir,
        .dataDir = dataDir_,
        .headless = options_.headless,
    });
}

Session::~Session() {
    runner_.reset();
    random::forget();
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
        if (ec) logWarning("session: cannot remove %s (%s)", dataDir_.c_str(), ec.message().c_str());
    }
    if (options_.quiet) logsink::setQuiet(false);
}

bool Session::launch() {
    random::seed(options_.seed);
    return runner_->launch();
}

}  // namespace stage::automation
