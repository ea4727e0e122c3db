// The desktop host's command line: window or headless run, dirs, frame size, log and seed.
#pragma once
#include <string>

namespace host {

struct Options {
    bool headless = false;
    std::string script;
    std::string shotsDir;
    std::string assetsDir;
    std::string dataDir;
    int width = 640, height = 960;
    std::string logFile;
    bool verbose = false;
    long seed = 1;
    bool seedGiven = false;
};

enum class ParseResult { Run, Help, Error };

// Fills `options`; on Error, `error` says what is wrong (the caller prints it with the usage).
ParseResult parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string usage(const char* program);
// $XDG_DATA_HOME/quorvel/, else ~/.local/share/quorvel/.
std::string defaultDataDir();

}  // namespace host
