#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace stage {
namespace {
const char kHeader[] = "# quorvel settings v1";

bool validKey(const std::string& k) {
    if (k.empty() || k.size() > 200) return false;
    for (unsigned char c : k)
        if (!(isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

bool validValue(const std::string& v) {
    if (v == "true" || v == "false") return true;
    if (v.empty() || v.size() > 12) return false;
    char* end = nullptr;
    errno = 0;
    long n = strtol(v.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && n >= INT32_MIN && n <= INT32_MAX;
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore store;
    return &store;
}

void SettingsStore::setPath(const std::string& path) {
    path_ = path;
    loaded_ = false;
    writeFailing_ = false;
    values_.clear();
}

const std::string& SettingsStore::path() {
    if (path_.empty()) path_ = FileUtils::getInstance()->getWritablePath() + "settings.txt";
    return path_;
}

void SettingsStore::reload() {
    loaded_ = false;
    values_.clear();
}

void SettingsStore::ensureLoaded() {
    if (!loaded_) load();
}

void SettingsStore::load() {
    loaded_ = true;
    values_.clear();
    const std::string& file = path();
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) return;  // no store yet: every key reads as its default
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool readError = ferror(f);
    fclose(f);

    bool good = !readError && text.rfind(kHeader, 0) == 0 && !text.empty() && text.back() == '\n';
    std::map<std::string, std::string> parsed;
    size_t pos = good ? text.find('\n') + 1 : text.size();
    while (good && pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos || !validKey(line.substr(0, eq)) || !validValue(line.substr(eq + 1))) {
            good = false;
            break;
        }
        parsed[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (good) {
        values_ = std::move(parsed);
        return;
    }
    std::string aside = file + ".corrupt-" + std::to_string(static_cast<long long>(time(nullptr)));
    if (rename(file.c_str(), aside.c_str()) == 0)
        log("settings: %s is damaged; set aside as %s, using defaults", file.c_str(), aside.c_str());
    else
        log("settings: %s is damaged and could not be set aside (%s); using defaults", file.c_str(),
            strerror(errno));
}

bool SettingsStore::save() {
    const std::string& file = path();
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [k, v] : values_) text += k + "=" + v + "\n";
    std::string tmp = file + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // One line per outage, not per value: a clear alone writes six keys.
        if (!writeFailing_) log("settings: cannot write %s (%s)", tmp.c_str(), strerror(errno));
        writeFailing_ = true;
        return false;
    }
    bool ok = writeAll(fd, text) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(tmp.c_str(), file.c_str()) != 0) {
        if (!writeFailing_) log("settings: cannot replace %s (%s)", file.c_str(), strerror(errno));
        writeFailing_ = true;
        unlink(tmp.c_str());
        return false;
    }
    writeFailing_ = false;
    std::string dir = file.substr(0, file.find_last_of('/') + 1);
    int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end() || it->second == "true" || it->second == "false") return defaultValue;
    return static_cast<int>(strtol(it->second.c_str(), nullptr, 10));
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return strtol(it->second.c_str(), nullptr, 10) != 0;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    if (!validKey(key)) {
        log("settings: refused key \"%s\"", key.c_str());
        return;
    }
    ensureLoaded();
    values_[key] = std::to_string(value);
    save();
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    if (!validKey(key)) {
        log("settings: refused key \"%s\"", key.c_str());
        return;
    }
    ensureLoaded();
    values_[key] = value ? "true" : "false";
    save();
}

bool SettingsStore::hasKey(const std::string& key) {
    ensureLoaded();
    return values_.count(key) > 0;
}

std::map<std::string, std::string> SettingsStore::entries() {
    ensureLoaded();
    return values_;
}

}  // namespace stage
