// Packaged assets and the writable directory.
#pragma once
#include <cstdint>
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

private:
    std::string assetsDir_;
    std::string writablePath_;
};

}  // namespace stage
