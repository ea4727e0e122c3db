// The engine log: printf-style lines to stderr, an optional file, and an in-process capture for tests.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace stage {

// How much a line matters: the terminal of a desktop run shows warnings and errors only, while the
// log file and the captures take every line.
enum class LogLevel { Debug = 0, Warning = 1, Error = 2 };

// Writes one line at debug level. A trailing newline in the format is not doubled.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);
// Something failed or is missing and the app carries on without it.
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Something failed that the user will notice (no window, data not written).
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Android log priorities, as the platform numbers them.
enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// Stand-in for the Android log: "<P>/<tag>: <text>" through the engine log.
void androidLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

namespace logsink {
// Also append every line to this file (empty path: stop), in place of any files added before.
// Returns false if it cannot be opened.
bool setFile(const std::string& path);
// One more file that gets every line; false if it cannot be opened.
bool addFile(const std::string& path);
void closeFiles();
// Silence stderr (tests and benchmarks that only want the capture).
void setQuiet(bool quiet);
// The least level that reaches stderr (default: every line).
void setTerminalLevel(LogLevel level);
LogLevel terminalLevel();
}  // namespace logsink

// While it lives, whatever a library prints straight to stderr (file descriptor 2) is held back;
// when it ends, those lines go through the log at debug level, so they reach the log file and a
// verbose terminal but not a quiet one.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

private:
    int saved_ = -1;
    FILE* held_ = nullptr;
};

// Collects the lines written while it lives; captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const;
    // Index of the first line equal to `line` at or after `from`, or -1.
    int indexOf(const std::string& line, int from = 0) const;
    int count(const std::string& line) const;
    void clear() { lines_.clear(); }

private:
    friend void logLine(const std::string&, LogLevel);
    std::vector<std::string> lines_;
    LogCapture* outer_;
};

void logLine(const std::string& line, LogLevel level = LogLevel::Debug);

}  // namespace stage
