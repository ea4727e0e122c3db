#include "base/Log.h"

#include <algorithm>
#include <cstdio>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace stage {
namespace {
LogCapture* g_capture = nullptr;
FILE* g_file = nullptr;
bool g_quiet = false;

std::string formatv(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}
}  // namespace

void logLine(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    if (!g_quiet) {
#if defined(__ANDROID__)
        // An app's stderr goes nowhere; logcat is where a device's log is read.
        __android_log_write(ANDROID_LOG_INFO, "stage", line.c_str());
#else
        fputs(line.c_str(), stderr);
        fputc('\n', stderr);
#endif
    }
    if (g_file) {
        fputs(line.c_str(), g_file);
        fputc('\n', g_file);
        fflush(g_file);
    }
    for (LogCapture* c = g_capture; c; c = c->outer_) c->lines_.push_back(line);
}

void logv(const char* format, va_list args) { logLine(formatv(format, args)); }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

void androidLog(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatv(format, args);
    va_end(args);
#if defined(__ANDROID__)
    __android_log_print(static_cast<int>(priority), tag, "%s", text.c_str());
#else
    static const char letters[] = "??VDIWE";
    int p = static_cast<int>(priority);
    char letter = (p >= 2 && p <= 6) ? letters[p] : '?';
    logLine(std::string(1, letter) + "/" + tag + ": " + text);
#endif
}

namespace logsink {
bool setFile(const std::string& path) {
    if (g_file) fclose(g_file);
    g_file = nullptr;
    if (path.empty()) return true;
    g_file = fopen(path.c_str(), "a");
    return g_file != nullptr;
}
void setQuiet(bool quiet) { g_quiet = quiet; }
}  // namespace logsink

LogCapture::LogCapture() : outer_(g_capture) { g_capture = this; }

LogCapture::~LogCapture() {
    // Captures end in reverse order of creation.
    if (g_capture == this) g_capture = outer_;
}

bool LogCapture::contains(const std::string& line) const { return indexOf(line) >= 0; }

int LogCapture::indexOf(const std::string& line, int from) const {
    for (size_t i = std::max(from, 0); i < lines_.size(); ++i)
        if (lines_[i] == line) return static_cast<int>(i);
    return -1;
}

int LogCapture::count(const std::string& line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace stage
