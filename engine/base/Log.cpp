/*
 * Formats printf-style messages and fans each finished line out to the terminal, the open log
 * files and the live captures. The levelled entry points meet in logvAt, which formats only if
 * heard() finds a taker; logLine then does the delivery. The level filters the terminal alone.
 * StderrCapture feeds text printed by other code into the same path once its scope ends.
 */
#include "base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace stage {
namespace {
// Innermost live capture, the head of a list linked through outer_. The captures are owned by the
// scopes that created them.
LogCapture* g_capture = nullptr;
std::vector<FILE*> g_files;
bool g_quiet = false;
LogLevel g_terminalLevel = LogLevel::Debug;

// Whether a line at `level` reaches anyone: the terminal, a log file or a capture. A line nobody
// hears is not even formatted.
bool heard(LogLevel level) {
    return (!g_quiet && level >= g_terminalLevel) || !g_files.empty() || g_capture;
}

// Tries a stack buffer first and allocates only for long text. vsnprintf returns the full length
// without the terminator, so 511 characters fit in the buffer and 512 take the second pass. The
// first pass works on a copy because a va_list cannot be read again once vsnprintf has used it.
std::string formatv(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
    // One byte more than the text, for the terminator vsnprintf writes; the resize below cuts it
    // off again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}
}  // namespace

void logLine(const std::string& raw, LogLevel level) {
    // Each sink adds its own line end, so trailing newlines go first; an embedded newline stays.
    std::string line = raw;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    if (!g_quiet && level >= g_terminalLevel) {
#if defined(__ANDROID__)
        // An app's stderr goes nowhere; logcat is where a device's log is read.
        int priority = level == LogLevel::Error     ? ANDROID_LOG_ERROR
                       : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                    : ANDROID_LOG_INFO;
        __android_log_write(priority, "stage", line.c_str());
#else
        fputs(line.c_str(), stderr);
        fputc('\n', stderr);
#endif
    }
    for (FILE* file : g_files) {
        fputs(line.c_str(), file);
        fputc('\n', file);
        // Flushed per line, so what was logged before a crash is already out of the process's
        // buffer.
        fflush(file);
    }
    // Walks outwards through all nested captures, so an inner one does not hide lines from those
    // around it.
    for (LogCapture* c = g_capture; c; c = c->outer_) c->lines_.push_back(line);
}

// Formats and writes one line, unless nobody would hear it.
static void logvAt(LogLevel level, const char* format, va_list args) {
    if (heard(level)) logLine(formatv(format, args), level);
}

void logv(const char* format, va_list args) {
    logvAt(LogLevel::Debug, format, args);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logvAt(LogLevel::Debug, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logvAt(LogLevel::Warning, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logvAt(LogLevel::Error, format, args);
    va_end(args);
}

void logAt(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logvAt(level, format, args);
    va_end(args);
}

void androidLog(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatv(format, args);
    va_end(args);
#if defined(__ANDROID__)
    // The finished text goes in as an argument, so a percent sign in it is not read as a format.
    __android_log_print(static_cast<int>(priority), tag, "%s", text.c_str());
#else
    static const char letters[] = "??VDIWE";
    int p = static_cast<int>(priority);
    // The priority is the index into the letters: 4 picks I, giving I/tag: text. Values outside 2
    // to 6 give a question mark.
    char letter = (p >= 2 && p <= 6) ? letters[p] : '?';
    logLine(std::string(1, letter) + "/" + tag + ": " + text);
#endif
}

namespace logsink {
// The old files are closed before the new one is tried, so a failed open leaves no log file at
// all.
bool setFile(const std::string& path) {
    closeFiles();
    return path.empty() || addFile(path);
}
bool addFile(const std::string& path) {
    // Without O_NONBLOCK a FIFO would block the open until someone reads it; only a regular file
    // (or a new one) is taken.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return false;
    struct stat st;
    // Non-blocking mode was wanted only for the open; setting the flags again without it clears
    // it. The check uses the open descriptor, so it judges the very file that will be written.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0) {
        close(fd);
        errno = EINVAL;
        return false;
    }
    // On success the stream owns the descriptor and fclose closes both; on failure it must still
    // be closed by hand.
    FILE* file = fdopen(fd, "a");
    if (!file) {
        close(fd);
        return false;
    }
    g_files.push_back(file);
    return true;
}
void closeFiles() {
    for (FILE* file : g_files) fclose(file);
    g_files.clear();
}
void setQuiet(bool quiet) {
    g_quiet = quiet;
}
void setTerminalLevel(LogLevel level) {
    g_terminalLevel = level;
}
LogLevel terminalLevel() {
    return g_terminalLevel;
}
}  // namespace logsink

StderrCapture::StderrCapture() {
#if !defined(__ANDROID__)
    // Pushes out text buffered earlier, which would otherwise land in the temporary file.
    fflush(stderr);
    held_ = tmpfile();
    if (!held_) return;
    saved_ = dup(STDERR_FILENO);
    // A failure at any step undoes the earlier ones and leaves held_ null, which tells the
    // destructor there is nothing to restore or replay.
    if (saved_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
        fclose(held_);
        held_ = nullptr;
    }
#endif
}

StderrCapture::~StderrCapture() {
    if (!held_) return;
    // The order matters: flush the remaining text into the held file, put the real stderr back,
    // then replay. logLine may itself write to stderr, which must no longer be the file being
    // read.
    fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    rewind(held_);
    // A line longer than 1023 bytes is read in pieces, each logged as a line of its own.
    char buffer[1024];
    while (fgets(buffer, sizeof buffer, held_)) logLine(buffer, LogLevel::Debug);
    fclose(held_);
}

LogCapture::LogCapture() : outer_(g_capture) {
    g_capture = this;
}

LogCapture::~LogCapture() {
    // Captures end in reverse order of creation.
    if (g_capture == this) g_capture = outer_;
}

bool LogCapture::contains(const std::string& line) const {
    return indexOf(line) >= 0;
}

int LogCapture::indexOf(const std::string& line, int from) const {
    // A negative start counts as 0; a start past the end finds nothing and gives -1.
    for (size_t i = std::max(from, 0); i < lines_.size(); ++i)
        if (lines_[i] == line) return static_cast<int>(i);
    return -1;
}

int LogCapture::count(const std::string& line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace stage
