// The persistent key-value settings store (integers and booleans).
// Every write replaces the file atomically and durably: a crash leaves the old value or the new one.
#pragma once
#include <map>
#include <string>

namespace stage {

class SettingsStore {
public:
    static SettingsStore* getInstance();

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    bool hasKey(const std::string& key);
    // Every stored key with its raw text ("12", "true"), for the scene dump.
    std::map<std::string, std::string> entries();

    // Where the store lives; default: the writable directory's "settings.txt". Reloads lazily.
    void setPath(const std::string& path);
    const std::string& path();
    // Forgets the in-memory copy, so the next read loads the file again (a "restart" in tests).
    void reload();

private:
    void ensureLoaded();
    void load();
    bool save();

    std::string path_;
    bool loaded_ = false;
    bool writeFailing_ = false;  // the last write failed (and was reported)
    std::map<std::string, std::string> values_;
};

}  // namespace stage
