// Packaged assets and the writable directory.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace stage {

class FileUtils {
public:
    static FileUtils* getInstance();

    void setAssetsDir(const std::string& dir);
    const std::string& assetsDir() const { return assetsDir_; }
    // The writable directory, created if missing; the path ends in "/".
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;

    // An absolute path is returned as is; a relative name is the packaged asset's path, whether or not
    // it exists (never a file of that name in the current directory); with no assets dir set, the
    // name unchanged.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole file (asset name or path); empty on failure, with `ok` telling an empty file apart.
    std::vector<uint8_t> getDataFromFile(const std::string& name, bool* ok = nullptr) const;
    std::string getStringFromFile(const std::string& name) const;

    // Assets a host delivers on demand (a browser fetches each listening file when its page needs
    // it): the fetcher starts bringing `name` into the assets dir and calls `done` when it ends.
    using AssetFetcher = std::function<void(const std::string& name, std::function<void(bool ok)> done)>;
    void setAssetFetcher(AssetFetcher fetcher);
    // Asks the fetcher for an asset that is not here yet; nothing without a fetcher (the desktop).
    void prefetch(const std::string& name);
    // Asked for and not yet arrived: it counts as existing, and plays once it is here.
    bool isArriving(const std::string& name) const { return arriving_.count(name) > 0; }

private:
    std::string assetsDir_;
    std::string writablePath_;
    AssetFetcher fetcher_;
    std::set<std::string> arriving_;
};

}  // namespace stage
