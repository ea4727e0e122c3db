#include "bank/WorkingCopy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {
std::function<void()> troubleHandler;
bool troubleTold = false;

// SQLite keeps PRAGMA user_version as a big-endian int at offset 60 of the 100-byte file header.
constexpr size_t kHeaderSize = 100;
constexpr size_t kUserVersionOffset = 60;
const char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating NUL

struct HeaderVersion {
    bool valid = false;
    int32_t version = 0;
};

HeaderVersion parseHeader(const uint8_t* bytes, size_t size) {
    HeaderVersion h;
    if (size < kHeaderSize || memcmp(bytes, kMagic, sizeof kMagic) != 0) return h;
    const uint8_t* v = bytes + kUserVersionOffset;
    h.version = static_cast<int32_t>((uint32_t(v[0]) << 24) | (uint32_t(v[1]) << 16) | (uint32_t(v[2]) << 8) |
                                     uint32_t(v[3]));
    h.valid = true;
    return h;
}

// False when the file cannot be opened; `out` is invalid when it is not an SQLite file.
bool readFileHeader(const std::string& path, HeaderVersion& out) {
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    uint8_t bytes[kHeaderSize];
    size_t n = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    out = parseHeader(bytes, n);
    return true;
}

// Packaged assets are not plain files on every platform; there only the engine's reader reaches them.
HeaderVersion packagedVersion(const char* db, const std::string& packagedPath) {
    HeaderVersion h;
    if (readFileHeader(packagedPath, h)) return h;
    bool ok = false;
    std::vector<uint8_t> data = stage::FileUtils::getInstance()->getDataFromFile(db, &ok);
    return ok ? parseHeader(data.data(), data.size()) : HeaderVersion{};
}

// The tables the app reads; the cues table only matters where the package has it.
const char* const kReadTables[] = {
    "zarnik", "zarnikSectionB_origin", "zarnikSectionB", "zarnikSectionC_origin", "zarnikSectionC", "mp3",
    "cues"};

bool tableStates(const std::string& path, std::vector<int>& states, std::string* verdict);
void markChecked(const std::string& workPath);

void tellCopyFailed() {
    if (troubleTold) return;
    troubleTold = true;
    if (troubleHandler) troubleHandler();
}

// Why a freshly written copy of the package must not replace the working copy there is, or empty:
// it fails SQLite's check. A damaged package with a newer version would otherwise replace a good
// bank with a broken one; with no sound copy there it is still better than none.
std::string packageFault(const std::string& tempPath, const std::string& workPath) {
    HeaderVersion header;
    if (!readFileHeader(workPath, header) || !header.valid) return "";
    std::vector<int> states;
    if (!tableStates(workPath, states, nullptr)) return "";
    std::string verdict;
    return tableStates(tempPath, states, &verdict) ? "" : verdict;
}

// The whole file reaches the working path or nothing does: a half-written or empty copy would
// look like a database without tables on every later run.
bool copyPackagedDb(const char* db, const std::string& workPath) {
    stage::log("正在拷贝%s数据库", db);
    bool ok = false;
    std::vector<uint8_t> data = stage::FileUtils::getInstance()->getDataFromFile(db, &ok);
    stage::log("%u", static_cast<unsigned>(data.size()));
    if (!ok || data.empty()) {
        stage::logWarning("读取安装包中的%s数据库失败，不建立工作副本", db);
        return false;
    }
    // One name per process: instances starting together on a fresh directory each write their own.
    std::string tempPath = workPath + ".tmp-" + std::to_string(static_cast<long>(getpid()));
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        stage::logWarning("创建临时文件%s失败，错误原因:%s", tempPath.c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        tellCopyFailed();
        return false;
    }
    // Keep the first failure's reason; later calls may overwrite errno.
    int failure = 0;
    if (fwrite(data.data(), data.size(), 1, f) != 1) failure = errno ? errno : EIO;
    if (fflush(f) != 0 && !failure) failure = errno;
    // Durable before the rename, so a crash cannot leave the new name on unwritten blocks.
    if (fsync(fileno(f)) != 0 && !failure) failure = errno;
    if (fclose(f) != 0 && !failure) failure = errno;
    if (failure) {
        remove(tempPath.c_str());
        stage::logWarning("写入%s失败，错误原因:%s，不建立工作副本", tempPath.c_str(), strerror(failure));
        tellCopyFailed();
        return false;
    }
    std::string fault = packageFault(tempPath, workPath);
    if (!fault.empty()) {
        remove(tempPath.c_str());
        stage::logWarning("安装包中的%s未通过检查（%s），保留现有的工作副本%s", db, fault.c_str(),
                          workPath.c_str());
        return false;
    }
    if (rename(tempPath.c_str(), workPath.c_str()) != 0) {
        int renameErrno = errno;
        remove(tempPath.c_str());
        stage::logWarning("替换工作副本%s失败，错误原因:%s", workPath.c_str(), strerror(renameErrno));
        tellCopyFailed();
        return false;
    }
    troubleTold = false;
    // A fresh copy of a package that passed its check needs no check of its own at the next launch.
    markChecked(workPath);
    return true;
}

// What a copy depends on: the package (its size and time) and the writable directory (its time,
// which changes whenever an entry in it is made or removed). A copy that failed is not tried again,
// nor reported again, for every later query of the run until one of them changes.
std::string copyConditions(const std::string& packagedPath, const std::string& workPath) {
    std::string key = packagedPath + "|" + workPath;
    struct stat st;
    if (stat(packagedPath.c_str(), &st) == 0)
        key += "|" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    std::string dir = workPath.substr(0, workPath.find_last_of('/') + 1);
    if (stat(dir.c_str(), &st) == 0)
        key += "|" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    return key;
}

std::string failedCopy;  // copyConditions of the last copy that failed

void copyUnlessFailedBefore(const char* db, const std::string& packagedPath, const std::string& workPath) {
    if (!failedCopy.empty() && failedCopy == copyConditions(packagedPath, workPath)) return;
    failedCopy.clear();
    if (!copyPackagedDb(db, workPath)) failedCopy = copyConditions(packagedPath, workPath);
}

// The working copy holds no user data, so replacing a stale one loses nothing. A package that
// cannot be read leaves whatever working copy there is in use.
void ensureCurrentWorkingCopy(const char* db, const std::string& packagedPath, const std::string& workPath) {
    HeaderVersion work;
    if (!readFileHeader(workPath, work)) {
        copyUnlessFailedBefore(db, packagedPath, workPath);
        return;
    }
    HeaderVersion packaged = packagedVersion(db, packagedPath);
    if (!packaged.valid || (work.valid && work.version == packaged.version)) return;
    if (!failedCopy.empty() && failedCopy == copyConditions(packagedPath, workPath)) return;
    stage::log("工作副本%s的版本%d与安装包的版本%d不同，重新拷贝", workPath.c_str(),
               work.valid ? work.version : -1, packaged.version);
    copyUnlessFailedBefore(db, packagedPath, workPath);
}

// For each table of kReadTables: -1 absent, 0 empty, 1 has rows. False when `path` is no readable database.
bool tableStates(const std::string& path, std::vector<int>& states, std::string* verdict) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        if (verdict) *verdict = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        return false;
    }
    bool ok = true;
    if (verdict) {
        verdict->clear();
        char* message = nullptr;
        int code = sqlite3_exec(
            db, "pragma quick_check",
            [](void* out, int, char** values, char**) {
                auto* text = static_cast<std::string*>(out);
                if (!text->empty()) *text += "; ";
                *text += values[0] ? values[0] : "";
                return 0;
            },
            verdict, &message);
        if (code != SQLITE_OK) *verdict = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        ok = *verdict == "ok";
    }
    states.clear();
    for (const char* table : kReadTables) {
        char* sql = sqlite3_mprintf("select 1 from \"%w\" limit 1", table);
        sqlite3_stmt* stmt = nullptr;
        int state = -1;
        if (sql && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            int step = sqlite3_step(stmt);
            state = step == SQLITE_ROW ? 1 : step == SQLITE_DONE ? 0 : -1;
        }
        sqlite3_finalize(stmt);
        sqlite3_free(sql);
        states.push_back(state);
    }
    sqlite3_close_v2(db);
    return ok;
}

// Why the working copy cannot serve the app, or empty when it can: it fails SQLite's check, or lacks
// (or has lost the rows of) a table the package has.
std::string workingCopyFault(const std::string& workPath, const std::string& packagedPath) {
    struct stat st;
    if (stat(workPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "不是普通文件";
    // A file without a database header is the version check's to replace.
    HeaderVersion header;
    if (!readFileHeader(workPath, header) || !header.valid) return "";
    std::vector<int> work, packaged;
    std::string verdict;
    if (!tableStates(workPath, work, &verdict)) return verdict;
    if (!tableStates(packagedPath, packaged, nullptr)) packaged.assign(std::size(kReadTables), 0);
    // Without a readable package only the six tables of the bank are known to be needed.
    for (size_t i = 0; i < work.size(); ++i) {
        bool needed = packaged[i] >= 0 && (packaged[i] > 0 || i + 1 < work.size());
        if (needed && work[i] < 0) return std::string("缺少表") + kReadTables[i];
        if (packaged[i] > 0 && work[i] == 0) return std::string("表") + kReadTables[i] + "为空";
    }
    return "";
}

// A working copy is checked at its first open in a run and again only when the file has changed
// since. The state after a new copy counts as checked, so a damaged package is copied once, not at
// every query.
std::map<std::string, std::string> checkedStates;

std::string fileState(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "";
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// A small file beside the working copy: written whole under a name of its own, then renamed.
void writeBeside(const std::string& file, const std::string& text) {
    std::string temp = file + ".tmp-" + std::to_string(static_cast<long>(getpid()));
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f) return;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(temp.c_str(), file.c_str()) != 0) remove(temp.c_str());
}

std::string readBeside(const std::string& file) {
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20)) return "";
    std::string text;
    if (FILE* f = fopen(file.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        fclose(f);
    }
    return text;
}

// The working copy's state when it last passed its check, kept beside it: a later run checks it
// again only when the file has changed since (a new copy, a damaged or replaced file).
std::string checkedName(const std::string& workPath) {
    return workPath + ".checked";
}

void repairDamagedWorkingCopy(const char* db, const std::string& packagedPath, const std::string& workPath) {
    std::string& checked = checkedStates[workPath];
    std::string state = fileState(workPath);
    if (state.empty() || state == checked) return;
    if (checked.empty() && readBeside(checkedName(workPath)) == state) {
        checked = state;
        return;
    }
    checked = state;
    std::string fault = workingCopyFault(workPath, packagedPath);
    if (fault.empty()) {
        writeBeside(checkedName(workPath), state);
        return;
    }
    stage::log("工作副本%s已损坏（%s），从安装包重新拷贝", workPath.c_str(), fault.c_str());
    struct stat st;
    if (stat(workPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // Whatever someone left there is kept, under another name.
        std::string aside = workPath + ".damaged-" + std::to_string(static_cast<long long>(time(nullptr)));
        if (rename(workPath.c_str(), aside.c_str()) != 0)
            stage::log("无法移开%s，错误原因:%s", workPath.c_str(), strerror(errno));
    }
    copyPackagedDb(db, workPath);
}

void markChecked(const std::string& workPath) {
    std::string state = fileState(workPath);
    checkedStates[workPath] = state;
    writeBeside(checkedName(workPath), state);
}

// What the remembered catalogue rests on: the working copy as it is (and its content version) and
// the package beside which it was made; any change makes the list stale.
std::string catalogueKey(const std::string& packagedPath, const std::string& workPath) {
    std::string work = fileState(workPath);
    if (work.empty()) return "";
    struct stat st;
    std::string package = stat(packagedPath.c_str(), &st) == 0
                              ? std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                                    std::to_string(st.st_mtim.tv_nsec)
                              : "-";
    return "quorvel papers 1|" + work + "|" + package;
}

struct Paths {
    std::string packaged, work;
};

Paths pathsOf(const char* db) {
    stage::FileUtils& files = *stage::FileUtils::getInstance();
    return {files.fullPathForFilename(db), files.getWritablePath() + "/" + db};
}

}  // namespace

void WorkingCopy::setTroubleHandler(std::function<void()> handler) {
    troubleHandler = std::move(handler);
    troubleTold = false;
}

bool WorkingCopy::rememberedPapers(const char* db, std::vector<int>& ids) {
    Paths paths = pathsOf(db);
    std::string key = catalogueKey(paths.packaged, paths.work);
    std::string text = readBeside(paths.work + ".papers");
    if (key.empty() || text.compare(0, key.size() + 1, key + "\n") != 0) return false;
    ids.clear();
    for (size_t pos = key.size() + 1; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) return false;  // cut short: not the whole list
        ids.push_back(atoi(text.substr(pos, end - pos).c_str()));
        pos = end + 1;
    }
    return !ids.empty();
}

void WorkingCopy::rememberPapers(const char* db, const std::vector<int>& ids) {
    Paths paths = pathsOf(db);
    std::string key = catalogueKey(paths.packaged, paths.work);
    if (key.empty() || ids.empty()) return;
    std::string text = key + "\n";
    for (int id : ids) text += std::to_string(id) + "\n";
    writeBeside(paths.work + ".papers", text);
}

void WorkingCopy::keepCurrent(const char* db, const std::string& packagedPath, const std::string& workPath) {
    repairDamagedWorkingCopy(db, packagedPath, workPath);
    ensureCurrentWorkingCopy(db, packagedPath, workPath);
}
