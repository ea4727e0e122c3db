/*
 * Resolves asset names to paths, reads files whole, and tracks assets a host is still fetching.
 * Reads go through fullPathForFilename and then a regular-file check, so a directory or device
 * counts as missing. prefetch puts a name in arriving_, and isFileExist answers true while it is
 * there.
 */
#include "platform/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace stage {
namespace {
bool isRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Calls mkdir on each prefix that ends at a slash, then on the whole: "/a/b" makes "/a/" and
// "/a/b". Results are ignored, so directories already there do no harm.
void makeDirs(const std::string& dir) {
    std::string partial;
    for (size_t i = 0; i < dir.size(); ++i) {
        partial += dir[i];
        if ((dir[i] == '/' && i > 0) || i + 1 == dir.size()) mkdir(partial.c_str(), 0755);
    }
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils utils;
    return &utils;
}

void FileUtils::setAssetsDir(const std::string& dir) {
    assetsDir_ = dir;
    if (!assetsDir_.empty() && assetsDir_.back() != '/') assetsDir_ += '/';
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = dir;
    if (!writablePath_.empty() && writablePath_.back() != '/') writablePath_ += '/';
    if (!writablePath_.empty()) makeDirs(writablePath_);
}

std::string FileUtils::getWritablePath() const {
    if (!writablePath_.empty()) return writablePath_;
    const char* xdg = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset.
    std::string base = xdg && *xdg ? xdg : std::string(home ? home : "/tmp") + "/.local/share";
    std::string dir = base + "/quorvel/";
    makeDirs(dir);
    // Kept so that later calls skip the environment and the mkdir calls.
    const_cast<FileUtils*>(this)->writablePath_ = dir;
    return dir;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return name;
    if (name[0] == '/' && isRegularFile(name)) return name;
    // A packaged file missing from the package is missing: a file of that name in whatever directory
    // the app was started from is not it.
    if (assetsDir_.empty()) return name;
    return name[0] == '/' ? name : assetsDir_ + name;
}

bool FileUtils::isFileExist(const std::string& name) const {
    if (name.empty()) return false;
    // True here does not promise data: until the file is on disk, getDataFromFile gives nothing
    // and sets ok to false.
    if (isArriving(name)) return true;
    if (isRegularFile(name) && (name[0] == '/' || assetsDir_.empty())) return true;
    return isRegularFile(fullPathForFilename(name));
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name, bool* ok) const {
    std::vector<uint8_t> data;
    if (ok) *ok = false;
    std::string path = fullPathForFilename(name);
    // Only a regular file is read: opening a FIFO would block, a device would never end.
    if (!isRegularFile(path)) return data;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return data;
    bool good = true;
    if (fseek(f, 0, SEEK_END) == 0) {
        long size = ftell(f);
        // A size of 0 takes neither branch, so an empty file gives no data with ok true.
        if (size > 0 && fseek(f, 0, SEEK_SET) == 0) {
            data.resize(static_cast<size_t>(size));
            // A short read drops the bytes that came instead of returning a truncated file.
            if (fread(data.data(), 1, data.size(), f) != data.size()) {
                good = false;
                data.clear();
            }
        } else if (size < 0) {
            good = false;
        }
    } else {
        good = false;
    }
    fclose(f);
    if (ok) *ok = good;
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

void FileUtils::setAssetFetcher(AssetFetcher fetcher) {
    fetcher_ = std::move(fetcher);
    arriving_.clear();
}

void FileUtils::prefetch(const std::string& name) {
    if (!fetcher_ || name.empty() || isArriving(name) || isFileExist(name)) return;
    // Marked before the call: a fetcher that calls done at once must find the name to erase, or it
    // would count as arriving for good.
    arriving_.insert(name);
    fetcher_(name, [this, name](bool ok) {
        // Erased on failure too, so a later prefetch can ask again.
        arriving_.erase(name);
        if (!ok) log("files: %s could not be fetched", name.c_str());
    });
}

}  // namespace stage
