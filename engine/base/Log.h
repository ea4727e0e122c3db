// The engine log: printf-style lines to stderr, an optional file, and an in-process capture for tests.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

namespace stage {

// Writes one line. A trailing newline in the format is not doubled.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// Android log priorities, as the platform numbers them.
enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// Stand-in for the Android log: "<P>/<tag>: <text>" through the engine log.
void androidLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

namespace logsink {
// Also append every line to this file (empty path: stop). Returns false if it cannot be opened.
bool setFile(const std::string& path);
// Silence stderr (tests and benchmarks that only want the capture).
void setQuiet(bool quiet);
}  // namespace logsink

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
    friend void logLine(const std::string&);
    std::vector<std::string> lines_;
    LogCapture* outer_;
};

void logLine(const std::string& line);

}  // namespace stage
