/*
 * Turns the desktop command line into a filled options record, or into a request for help or an
 * error text for the caller to show. One pass over the arguments stores each value, with the frame
 * size and seed going through strict number parsers that reject trailing text. Rules that span
 * several options are checked after that pass, so the order of options on the command line does
 * not matter. The data directory is worked out from the environment last, and only when none was
 * given. Nothing is printed here.
 */
#include "Options.h"

#include <getopt.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#ifndef QUORVEL_ASSETS_DIR
#define QUORVEL_ASSETS_DIR "the build's assets"
#endif

namespace host {
namespace {

// Both outputs stay untouched unless the whole text is valid. "720x1280" stops the first strtol at
// the x, and the second starts just after it and must reach the end of the text.
bool parseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    // Cleared once for both conversions: strtol sets errno on overflow but never resets it, so the
    // single test below covers either number.
    errno = 0;
    long w = strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    long h = strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || errno != 0) return false;
    // Signs get through strtol, so "-5x10" is turned down here. So is "0x10", which base 10 reads
    // as width 0 and height 10. The upper bound also keeps the casts to int lossless.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Negative seeds are accepted. The output is written even when the text is bad, so use it only
// after a true result.
bool parseSeed(const char* text, long& seed) {
    char* end = nullptr;
    errno = 0;
    seed = strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0;
}

}  // namespace

std::string usage(const char* program) {
    return std::string("usage: ") + program +
           " [options]\n"
           "  --headless        no window: software surface, virtual clock, needs --script\n"
           "  --script FILE     commands to play (headless)\n"
           "  --shots DIR       where the script's shot and dump files go (default: current dir)\n"
           "  --assets DIR      packaged assets (default: " QUORVEL_ASSETS_DIR
           ")\n"
           "  --data DIR        writable dir (default: $XDG_DATA_HOME/quorvel/)\n"
           "  --size WxH        frame size in pixels (default: 640x960)\n"
           "  --log FILE        also append the log to FILE (it always goes to quorvel.log in the data dir)\n"
           "  --verbose         every log line on the terminal, not only warnings and errors\n"
           "  --seed N          seed of the random draws (headless default: 1)\n"
           "  --help            this text\n";
}

std::string defaultDataDir() {
    const char* xdg = getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/quorvel/";
    const char* home = getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    // With no home known, the data lands in a directory relative to the working directory.
    if (!home || !*home) return "quorvel-data/";
    return std::string(home) + "/.local/share/quorvel/";
}

ParseResult parseOptions(int argc, char** argv, Options& options, std::string& error) {
    // Values from 1 to 10 cannot collide with the 'h', ':' and '?' that getopt_long also returns.
    enum { kHeadless = 1, kScript, kShots, kAssets, kData, kSize, kLog, kSeed, kHelp, kVerbose };
    static const option longOptions[] = {
        {"headless", no_argument, nullptr, kHeadless},
        {"script", required_argument, nullptr, kScript},
        {"shots", required_argument, nullptr, kShots},
        {"assets", required_argument, nullptr, kAssets},
        {"data", required_argument, nullptr, kData},
        {"size", required_argument, nullptr, kSize},
        {"log", required_argument, nullptr, kLog},
        {"seed", required_argument, nullptr, kSeed},
        {"help", no_argument, nullptr, kHelp},
        {"verbose", no_argument, nullptr, kVerbose},
        {nullptr, 0, nullptr, 0},
    };
    // Silences getopt's own messages, since errors go back through the error string.
    opterr = 0;
    optind = 1;
    int c;
    // The leading colon makes a missing value come back as ':' instead of '?', which gives it a
    // message of its own.
    while ((c = getopt_long(argc, argv, ":h", longOptions, nullptr)) != -1) {
        switch (c) {
            case kHeadless:
                options.headless = true;
                break;
            case kScript:
                options.script = optarg;
                break;
            case kShots:
                options.shotsDir = optarg;
                break;
            case kAssets:
                options.assetsDir = optarg;
                break;
            case kData:
                options.dataDir = optarg;
                break;
            case kSize:
                if (!parseSize(optarg, options.width, options.height)) {
                    error = std::string("--size wants WxH in pixels, e.g. 720x1280, not \"") + optarg + "\"";
                    return ParseResult::Error;
                }
                break;
            case kLog:
                options.logFile = optarg;
                break;
            case kVerbose:
                options.verbose = true;
                break;
            case kSeed:
                if (!parseSeed(optarg, options.seed)) {
                    error = std::string("--seed wants a whole number, not \"") + optarg + "\"";
                    return ParseResult::Error;
                }
                options.seedGiven = true;
                break;
            case 'h':
            case kHelp:
                // Returns at once, so later arguments and the combination checks are skipped.
                return ParseResult::Help;
            case ':':
                error = std::string(argv[optind - 1]) + " needs a value";
                return ParseResult::Error;
            default:
                error = std::string("unknown option ") + argv[optind - 1];
                return ParseResult::Error;
        }
    }
    if (optind < argc) {
        error = std::string("unexpected argument \"") + argv[optind] + "\"";
        return ParseResult::Error;
    }
    // An empty script name counts as none given.
    if (options.headless && options.script.empty()) {
        error = "--headless needs --script FILE";
        return ParseResult::Error;
    }
    if (!options.headless && (!options.script.empty() || !options.shotsDir.empty())) {
        error = "--script and --shots need --headless";
        return ParseResult::Error;
    }
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    return ParseResult::Run;
}

}  // namespace host
