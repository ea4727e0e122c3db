/*
 * Turns script text into commands and plays them. parse goes line by line, looks the name up in
 * commandTable and has readArguments check the rest, so with runSource and runFile nothing plays
 * until the last line has passed. run then gives the commands in order to execute, which calls the
 * Driver or the calendar, and stops at the first failure. Failures end in fail, which keeps the
 * message for lastError, logs it and hands back the exit code. execute relies on the checks made
 * while parsing and does not repeat them.
 */
#include "automation/ScriptRunner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "base/Calendar.h"
#include "base/Log.h"
#include "render/Utf8.h"

namespace stage::automation {
namespace {

// What a command name stands for: the kind that the switches below go by, and the usage line added
// to the error when its arguments are refused.
struct Syntax {
    CommandKind kind;
    const char* usage;
};

// Looked up by a view of the line: std::less<> compares without making a string of the name.
const std::map<std::string, Syntax, std::less<>>& commandTable() {
    // Built on the first call and then kept, so parse gets the same map each time and may compare
    // an iterator from one call with the end from another.
    static const std::map<std::string, Syntax, std::less<>> table = {
        {"tap", {CommandKind::Tap, "tap X Y"}},
        {"press", {CommandKind::Press, "press X Y"}},
        {"move", {CommandKind::Move, "move X Y"}},
        {"release", {CommandKind::Release, "release X Y"}},
        {"drag", {CommandKind::Drag, "drag X1 Y1 X2 Y2 [STEPS]"}},
        {"type", {CommandKind::Type, "type TEXT"}},
        {"key",
         {CommandKind::Key,
          "key return|backspace|escape|space|tab|shift+tab|left|right|home|end|delete|ctrl+a|ctrl+v"}},
        {"wheel", {CommandKind::Wheel, "wheel X Y NOTCHES"}},
        {"wait", {CommandKind::Wait, "wait SECONDS"}},
        {"frames", {CommandKind::Frames, "frames N"}},
        {"shot", {CommandKind::Shot, "shot FILE.png"}},
        {"dump", {CommandKind::Dump, "dump FILE.json"}},
        {"background", {CommandKind::Background, "background"}},
        {"foreground", {CommandKind::Foreground, "foreground"}},
        {"setting", {CommandKind::Setting, "setting KEY INT"}},
        {"calendar", {CommandKind::Calendar, "calendar YYYY-MM-DD|+DAYS|-DAYS"}},
        {"mic", {CommandKind::Mic, "mic FILE.wav"}},
    };
    return table;
}

// Narrower than isSpace: just these two are trimmed from a line and end a command name. A vertical
// tab after a name therefore becomes part of it, and the command is unknown.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// What separates arguments: white space as the C locale has it (a line holds no '\n' by now).
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Into `out`, which one parse reuses for every line.
void words(std::string_view text, std::vector<std::string>& out) {
    // Clearing a vector keeps its capacity, which is what makes the reuse worthwhile.
    out.clear();
    for (size_t pos = 0;;) {
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        // Trailing white space ends here, as does empty text, so no empty word is ever stored.
        if (pos == text.size()) return;
        size_t end = pos;
        while (end < text.size() && !isSpace(text[end])) ++end;
        out.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
}

std::string_view trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    // On an all-blank line a runs up to b and the result is an empty view.
    return s.substr(a, b - a);
}

bool toFloat(const std::string& word, float& out) {
    char* end = nullptr;
    errno = 0;
    double v = strtod(word.c_str(), &end);
    // strtod takes more than a script may use. The end check refuses "3px", errno an overflow,
    // isfinite the words "inf" and "nan", and the last test a size beyond 1e7, while 1e7 itself
    // passes. The empty word needs its own test, because its end is already the terminator and it
    // would read as 0.
    if (word.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
    out = static_cast<float>(v);
    return true;
}

// Whole decimal numbers only, with `out` left alone on failure. Base 10 is fixed, so "010" is 10
// and not an octal 8.
bool toInt(const std::string& word, int& out) {
    char* end = nullptr;
    errno = 0;
    long v = strtol(word.c_str(), &end, 10);
    // Where long has 64 bits, 3000000000 parses without an error, so the int range is checked
    // before the cast.
    if (word.empty() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    // Equal length is refused too: a bare ".png" has no name in front of the suffix.
    if (s.size() <= suffix.size()) return false;
    // Only the letters of s are lowered, so the suffix must be given in lower case. "A.PNG" then
    // matches ".png".
    for (size_t i = 0; i < suffix.size(); ++i)
        if (tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

bool isSettingsKey(const std::string& key) {
    // The unsigned type matters: isalnum is undefined for the negative values that a plain char
    // can give for bytes above 127.
    for (unsigned char c : key)
        if (!(isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    // The loop lets an empty key through, so that is caught here along with the length limit.
    return !key.empty() && key.size() <= 200;
}

// Fills `cmd` from the words after the command name; returns an empty string or what is wrong.
std::string readArguments(ScriptCommand& cmd, const std::vector<std::string>& args, std::string_view rest) {
    switch (cmd.kind) {
        case CommandKind::Tap:
        case CommandKind::Press:
        case CommandKind::Move:
        case CommandKind::Release:
        case CommandKind::Drag: {
            // Counts coordinates, not arguments: a drag needs 4 and may carry a fifth word for its
            // steps, while the others need exactly 2.
            size_t want = cmd.kind == CommandKind::Drag ? 4 : 2;
            if (args.size() != want && !(cmd.kind == CommandKind::Drag && args.size() == 5))
                return "wrong number of arguments";
            cmd.points.reserve(want);
            for (size_t i = 0; i < want; ++i) {
                float v = 0;
                if (!toFloat(args[i], v)) return "not a coordinate: \"" + args[i] + "\"";
                cmd.points.push_back(v);
            }
            // The default for a drag without STEPS: "drag 0 0 100 0" gets 10 and "drag 0 0 100 0
            // 25" gets 25. The one-point commands receive it as well, but execute does not read it
            // for them.
            cmd.count = 10;
            if (args.size() == 5 && (!toInt(args[4], cmd.count) || cmd.count < 1 || cmd.count > 10000))
                return "STEPS must be a whole number from 1 to 10000: \"" + args[4] + "\"";
            return {};
        }
        case CommandKind::Type:
            // Blanks count as text here. "type" with one trailing space leaves nothing and is
            // refused, while with two trailing spaces it types one space.
            if (rest.empty()) return "nothing to type";
            cmd.text = std::string(rest);
            return {};
        case CommandKind::Key:
            if (args.size() != 1) return "wrong number of arguments";
            // Asked while parsing, so that a misspelt key stops the script before its first
            // command instead of halfway through.
            if (!Driver::isKeyName(args[0])) return "unknown key \"" + args[0] + "\"";
            cmd.text = args[0];
            return {};
        case CommandKind::Wheel: {
            if (args.size() != 3) return "wrong number of arguments";
            cmd.points.reserve(2);
            for (size_t i = 0; i < 2; ++i) {
                float v = 0;
                if (!toFloat(args[i], v)) return "not a coordinate: \"" + args[i] + "\"";
                cmd.points.push_back(v);
            }
            float notches = 0;
            // Negative and fractional values such as -0.5 pass; zero is refused.
            if (!toFloat(args[2], notches) || notches == 0 || notches < -1000 || notches > 1000)
                return "not a number of wheel notches: \"" + args[2] + "\"";
            cmd.seconds = notches;
            return {};
        }
        case CommandKind::Wait: {
            float v = 0;
            if (args.size() != 1) return "wrong number of arguments";
            // Zero is a valid wait; the upper bound is the number of seconds in a day.
            if (!toFloat(args[0], v) || v < 0 || v > 86400)
                return "not a number of seconds: \"" + args[0] + "\"";
            cmd.seconds = v;
            return {};
        }
        case CommandKind::Frames:
            if (args.size() != 1) return "wrong number of arguments";
            if (!toInt(args[0], cmd.count) || cmd.count < 0 || cmd.count > 10000000)
                return "not a number of frames: \"" + args[0] + "\"";
            return {};
        case CommandKind::Shot:
        case CommandKind::Dump:
        case CommandKind::Mic: {
            // Blanks inside the name survive and those around it go: "shot  my screen.png" gives
            // "my screen.png".
            std::string file(trim(rest));
            const char* ext = cmd.kind == CommandKind::Shot   ? ".png"
                              : cmd.kind == CommandKind::Dump ? ".json"
                                                              : ".wav";
            if (file.empty()) return "missing file name";
            if (!endsWith(file, ext)) return std::string("the file name must end in ") + ext;
            cmd.text = file;
            return {};
        }
        case CommandKind::Background:
        case CommandKind::Foreground:
            if (!args.empty()) return "takes no arguments";
            return {};
        case CommandKind::Setting:
            if (args.size() != 2) return "wrong number of arguments";
            if (!isSettingsKey(args[0])) return "not a settings key: \"" + args[0] + "\"";
            // The value travels in count, so a setting can be given only as an integer; "true" is
            // refused.
            if (!toInt(args[1], cmd.count)) return "not an integer: \"" + args[1] + "\"";
            cmd.text = args[0];
            return {};
        case CommandKind::Calendar: {
            if (args.size() != 1) return "wrong number of arguments";
            const std::string& a = args[0];
            int days = 0;
            // The sign is cut off before parsing and applied afterwards, so "-3" gives days 3 and
            // day -3. The test for days >= 0 refuses a second sign as in "+-3". a[0] is valid
            // because words stores no empty word.
            if ((a[0] == '+' || a[0] == '-') && toInt(a.substr(1), days) && days >= 0 && days <= 100000) {
                // Marks the day as a distance; execute tells a shift from a date by this text,
                // which stays empty for a date.
                cmd.text = "+";
                cmd.day = a[0] == '-' ? -days : days;
                return {};
            }
            if (!calendar::parseDate(a, cmd.day)) return "not a date or a number of days: \"" + a + "\"";
            return {};
        }
    }
    // Reached only by a kind without a case above, since each case returns; a new kind needs its
    // own.
    return "unhandled command";
}

// A script line as it can be shown on a terminal: control characters and bytes that are not UTF-8
// become \xNN, so a junk line cannot move the cursor, clear the screen or garble what follows.
std::string printable(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    uint32_t c;
    for (size_t pos = 0; pos < line.size();) {
        size_t start = pos;
        // The loop depends on next moving pos forward, for bad bytes as well; otherwise it would
        // not end.
        bool valid = utf8::next(line, pos, c);
        if (valid && c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xA0)) {
            out.append(line, start, pos - start);
            continue;
        }
        // Works on the bytes of the character, not on its code: U+0085 is stored as c2 85 and
        // comes out as \xc2\x85.
        for (size_t i = start; i < pos; ++i) {
            char buf[8];
            // Without the cast a negative char would be widened with its sign and print as
            // ffffff85. The four characters and the terminator fit the buffer.
            snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(line[i]));
            out += buf;
        }
    }
    return out;
}

}  // namespace

ScriptRunner::ScriptRunner(Driver& driver, std::string outputDir)
    : driver_(driver), outputDir_(std::move(outputDir)) {}

bool ScriptRunner::parse(const std::string& source, std::vector<ScriptCommand>& commands,
                         ScriptError& error) {
    // After a failure the list still holds the commands before the bad line, so callers must go by
    // the return value.
    commands.clear();
    // Lines are looked at in place; only a command's own words are copied out.
    const std::string_view text(source);
    std::vector<std::string> args;
    int number = 0;
    for (size_t pos = 0; pos < text.size();) {
        // The last line may lack a newline; find then gives npos and min brings it back to the end
        // of the text.
        size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank lines and comments are skipped, so that errors name the line an
        // editor shows.
        ++number;
        // Files with CRLF line ends would otherwise have the carriage return typed as part of the
        // text.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view line = trim(raw);
        if (line.empty() || line[0] == '#') continue;

        size_t nameEnd = 0;
        while (nameEnd < line.size() && !isBlank(line[nameEnd])) ++nameEnd;
        std::string_view name = line.substr(0, nameEnd);
        auto it = commandTable().find(name);
        if (it == commandTable().end()) {
            error = {number, std::string(raw), "unknown command \"" + std::string(name) + "\""};
            return false;
        }
        ScriptCommand cmd;
        cmd.kind = it->second.kind;
        cmd.line = number;
        // Typed text keeps its spaces: everything after the one separator counts, up to the line's end.
        std::string_view rest;
        // The name is looked up in raw because line has lost its trailing blanks. Only blanks can
        // stand before it, so the first hit is the right one. For "  type  hi " start is 6, and
        // the rest from 7 on is " hi " with both its spaces.
        size_t start = raw.find(name) + name.size();
        if (start < raw.size()) rest = raw.substr(start + 1);
        // Typed text and file names are the rest of the line; only the other commands take words.
        if (cmd.kind == CommandKind::Type || cmd.kind == CommandKind::Shot || cmd.kind == CommandKind::Dump ||
            cmd.kind == CommandKind::Mic)
            args.clear();
        else
            words(line.substr(nameEnd), args);
        std::string problem = readArguments(cmd, args, rest);
        if (!problem.empty()) {
            error = {number, std::string(raw), problem + " (usage: " + it->second.usage + ")"};
            return false;
        }
        commands.push_back(std::move(cmd));
    }
    return true;
}

int ScriptRunner::fail(int code, const std::string& message) {
    lastError_ = message;
    // The message goes in as an argument, not as the format, since a path or a script line may
    // contain percent signs.
    logError("%s", message.c_str());
    return code;
}

int ScriptRunner::runSource(const std::string& source, const std::string& name) {
    std::vector<ScriptCommand> commands;
    ScriptError error;
    return parse(source, commands, error) ? run(commands, name) : refuse(error, name);
}

int ScriptRunner::refuse(const ScriptError& error, const std::string& name) {
    lastError_.clear();
    // The whole message is escaped, not just the line, because error.message quotes words of the
    // script as well. A bad third line reads like: script:3: unknown command "foo" : foo 1.
    return fail(kBadScript, printable(name + ":" + std::to_string(error.line) + ": " + error.message + ": " +
                                      error.text));
}

// Commands played before a failure keep their effect, and those after it are not run.
int ScriptRunner::run(const std::vector<ScriptCommand>& commands, const std::string& name) {
    lastError_.clear();
    for (const ScriptCommand& cmd : commands) {
        if (!execute(cmd)) {
            // execute returns false for shots and dumps alone, so two words are enough; another
            // command that can fail would need its own.
            std::string what = cmd.kind == CommandKind::Shot ? "shot" : "dump";
            return fail(kFailed, name + ":" + std::to_string(cmd.line) + ": " + what + " not written to " +
                                     outputPath(cmd.text));
        }
    }
    return kOk;
}

int ScriptRunner::runFile(const std::string& path) {
    // Opened without blocking and read only when it is a regular file: a directory would pass for an
    // empty script, a FIFO would block before the first frame, a device would never end.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(kBadScript, "script: cannot read " + path);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // fstat is asked again because st holds nothing usable when the first call was the one
        // that failed.
        bool directory = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        close(fd);
        return fail(kBadScript,
                    "script: " + path + (directory ? " is a directory" : " is not a regular file"));
    }
    // Checked ahead of reading so that the message can give the actual size; a file of exactly the
    // limit is accepted.
    if (st.st_size > kMaxScriptBytes) {
        close(fd);
        return fail(kBadScript, "script: " + path + " is larger than " +
                                    std::to_string(kMaxScriptBytes >> 20) + " MiB (" +
                                    std::to_string(static_cast<long long>(st.st_size)) + " bytes)");
    }
    std::string text;
    char buf[65536];
    // Signed, because read returns -1 on an error and the loop leaves that value for the check
    // after it.
    ssize_t n;
    // A file that grows while it is read still stops at the limit.
    while ((n = read(fd, buf, sizeof buf)) > 0 && text.size() <= static_cast<size_t>(kMaxScriptBytes))
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    if (n < 0) return fail(kBadScript, "script: cannot read " + path);
    // The loop tests the size before it appends, so the text can pass the limit by up to one
    // buffer and has to be measured again.
    if (text.size() > static_cast<size_t>(kMaxScriptBytes))
        return fail(kBadScript,
                    "script: " + path + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
    return runSource(text, path);
}

std::string ScriptRunner::outputPath(const std::string& file) const {
    // front needs a non-empty name, which parse ensures for shots and dumps. With the directory
    // "out", "a.png" becomes "out/a.png" and "/x/a.png" stays as it is.
    if (outputDir_.empty() || file.front() == '/') return file;
    return outputDir_.back() == '/' ? outputDir_ + file : outputDir_ + "/" + file;
}

bool ScriptRunner::execute(const ScriptCommand& cmd) {
    // Point i is the pair at 2i and 2i + 1, so at(1) reads points[2] and points[3], the end of a
    // drag. There is no bounds check; the number of points comes from readArguments.
    auto at = [&cmd](size_t i) { return Vec2(cmd.points[2 * i], cmd.points[2 * i + 1]); };
    switch (cmd.kind) {
        case CommandKind::Tap:
            driver_.tap(at(0));
            break;
        case CommandKind::Press:
            driver_.press(at(0));
            break;
        case CommandKind::Move:
            driver_.move(at(0));
            break;
        case CommandKind::Release:
            driver_.release(at(0));
            break;
        case CommandKind::Drag:
            driver_.drag(at(0), at(1), cmd.count);
            break;
        case CommandKind::Type:
            driver_.type(cmd.text);
            break;
        case CommandKind::Key:
            driver_.key(cmd.text);
            break;
        case CommandKind::Wheel:
            // For a wheel this field holds signed notches, not a time.
            driver_.wheel(at(0), static_cast<float>(cmd.seconds));
            break;
        case CommandKind::Wait:
            driver_.wait(cmd.seconds);
            break;
        case CommandKind::Frames:
            driver_.frames(cmd.count);
            break;
        case CommandKind::Shot:
            // Shots and dumps pass on the Driver's result; the other commands count as done once
            // called.
            return driver_.shot(outputPath(cmd.text));
        case CommandKind::Dump:
            return driver_.dump(outputPath(cmd.text));
        case CommandKind::Background:
            driver_.background();
            break;
        case CommandKind::Foreground:
            driver_.foreground();
            break;
        case CommandKind::Setting:
            driver_.setting(cmd.text, cmd.count);
            break;
        case CommandKind::Calendar:
            // Repeated shifts add up, whereas a date replaces whatever was set before.
            if (cmd.text == "+")
                calendar::shift(cmd.day);
            else
                calendar::setToday(cmd.day);
            break;
        case CommandKind::Mic:
            // A file that cannot be read is logged and leaves the next recording to the device.
            driver_.mic(cmd.text);
            break;
    }
    return true;
}

}  // namespace stage::automation
