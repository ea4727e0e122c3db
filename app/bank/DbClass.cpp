#include "bank/DbClass.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <string>

#include "base/Log.h"
#include "platform/FileUtils.h"

sqlite3* pDB = nullptr;
char* errMsg = nullptr;
int result = SQLITE_OK;

namespace {
const char kSelectFailed[] = "查询数据库失败，错误码:%d ，错误原因:%s\n";
const char kOpenFailed[] = "打开数据库失败，错误码:%d ，错误原因:%s\n";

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

void storeError(char* message) {
    sqlite3_free(errMsg);
    errMsg = message;
}

const char* errorText() {
    return errMsg ? errMsg : "";
}

// What SQLite answers for a statement on a connection that is not open, without touching one.
void failClosed(const char* format) {
    result = SQLITE_MISUSE;
    storeError(sqlite3_mprintf("%s", sqlite3_errstr(SQLITE_MISUSE)));
    stage::logWarning(format, result, errorText());
}

int exec(const std::string& sql, int (*callback)(void*, int, char**, char**), void* context) {
    char* message = nullptr;
    result = sqlite3_exec(pDB, sql.c_str(), callback, context, &message);
    if (result != SQLITE_OK)
        storeError(message ? message : sqlite3_mprintf("%s", sqlite3_errstr(result)));
    else
        sqlite3_free(message);
    return result;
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
    std::string tempPath = workPath + ".tmp";
    FILE* f = fopen(tempPath.c_str(), "wb");
    if (!f) {
        stage::logWarning("创建临时文件%s失败，错误原因:%s", tempPath.c_str(), strerror(errno));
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
        return false;
    }
    if (rename(tempPath.c_str(), workPath.c_str()) != 0) {
        int renameErrno = errno;
        remove(tempPath.c_str());
        stage::logWarning("替换工作副本%s失败，错误原因:%s", workPath.c_str(), strerror(renameErrno));
        return false;
    }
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

// The tables the app reads; the cues table only matters where the package has it.
const char* const kReadTables[] = {
    "zarnik", "zarnikSectionB_origin", "zarnikSectionB", "zarnikSectionC_origin", "zarnikSectionC", "mp3",
    "cues"};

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

void repairDamagedWorkingCopy(const char* db, const std::string& packagedPath, const std::string& workPath) {
    std::string& checked = checkedStates[workPath];
    std::string state = fileState(workPath);
    if (state.empty() || state == checked) return;
    checked = state;
    std::string fault = workingCopyFault(workPath, packagedPath);
    if (fault.empty()) return;
    stage::log("工作副本%s已损坏（%s），从安装包重新拷贝", workPath.c_str(), fault.c_str());
    struct stat st;
    if (stat(workPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // Whatever someone left there is kept, under another name.
        std::string aside = workPath + ".damaged-" + std::to_string(static_cast<long long>(time(nullptr)));
        if (rename(workPath.c_str(), aside.c_str()) != 0)
            stage::log("无法移开%s，错误原因:%s", workPath.c_str(), strerror(errno));
    }
    if (copyPackagedDb(db, workPath)) checked = fileState(workPath);
}

// The open-failure line gives no reason (an open stores no error text); the line after it, SQLite's
// own message when there is one (`detail`), else its text for the code, says what went wrong and
// with which file.
void reportOpenFailure(const std::string& path, const char* reason, const char* detail) {
    stage::logWarning(kOpenFailed, result, reason);
    stage::logWarning("打开数据库%s失败的原因:%s", path.c_str(), detail ? detail : sqlite3_errstr(result));
}

void openInto(const std::string& path, int flags) {
    result = sqlite3_open_v2(path.c_str(), &pDB, flags, nullptr);
    if (result != SQLITE_OK) {
        reportOpenFailure(path, errorText(), pDB ? sqlite3_errmsg(pDB) : nullptr);
        // A handle from a failed open is unusable; null makes later statements fail cleanly.
        sqlite3_close_v2(pDB);
        pDB = nullptr;
    } else {
        stage::log("打开了数据库 %s", path.c_str());
    }
}

void execLogged(const std::string& sql, const char* success, const char* failureFormat) {
    if (!pDB) {
        failClosed(failureFormat);
        return;
    }
    if (exec(sql, nullptr, nullptr) != SQLITE_OK)
        stage::logWarning(failureFormat, result, errorText());
    else
        stage::log("%s", success);
}
}  // namespace

namespace {
sqlite3* imageDb = nullptr;  // the connection serveImage holds, or null
// The longest value a served image may hold: its own size, within these bounds.
constexpr size_t kImageValueFloor = size_t{1} << 16;
constexpr size_t kImageValueCeiling = size_t{1} << 30;
}  // namespace

void DbClass::stopServingImage() {
    if (pDB == imageDb) pDB = nullptr;
    sqlite3_close_v2(imageDb);
    imageDb = nullptr;
}

bool DbClass::serveImage(const unsigned char* bytes, size_t size) {
    if (pDB == imageDb) pDB = nullptr;
    // The connection stays from image to image; only its database is replaced.
    result = imageDb
                 ? SQLITE_OK
                 : sqlite3_open_v2(":memory:", &imageDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Read only, so SQLite reads the caller's bytes in place and never writes them.
    static unsigned char none = 0;
    if (result == SQLITE_OK)
        result = sqlite3_deserialize(imageDb, "main", size ? const_cast<unsigned char*>(bytes) : &none,
                                     static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
                                     SQLITE_DESERIALIZE_READONLY);
    // No value in the image can be longer than the image: a damaged record claiming more is
    // refused as too big before SQLite allocates and clears what it claims.
    if (result == SQLITE_OK)
        sqlite3_limit(imageDb, SQLITE_LIMIT_LENGTH,
                      static_cast<int>(std::clamp<size_t>(size, kImageValueFloor, kImageValueCeiling)));
    if (result != SQLITE_OK) {
        reportOpenFailure(":memory:", "", nullptr);
        sqlite3_close_v2(imageDb);
        imageDb = nullptr;
        return false;
    }
    return true;
}

void DbClass::initDB(const char* db) {
    if (imageDb) {
        storeError(nullptr);
        closeDB();
        pDB = imageDb;
        result = SQLITE_OK;
        stage::log("打开了数据库 %s", ":memory:");
        return;
    }
    storeError(nullptr);
    if (!db) db = "";
    // A connection left open by a caller would otherwise leak, and must not hold the file being replaced.
    closeDB();
    stage::FileUtils& files = *stage::FileUtils::getInstance();
    std::string packagedPath = files.fullPathForFilename(db);
    std::string workPath = files.getWritablePath() + "/" + db;
    repairDamagedWorkingCopy(db, packagedPath, workPath);
    ensureCurrentWorkingCopy(db, packagedPath, workPath);
    // Without create: when no working copy could be made, SQLite must not leave an empty database
    // in its place, which every later run would take for the real one.
    openInto(workPath, SQLITE_OPEN_READWRITE);
}

void DbClass::initDocumentDB(const char* db) {
    storeError(nullptr);
    closeDB();
    openInto(stage::FileUtils::getInstance()->getWritablePath() + (db ? db : ""),
             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void DbClass::closeDB() {
    // The v2 close never leaves a half-alive handle behind, so forgetting the pointer is safe.
    if (pDB != imageDb) sqlite3_close_v2(pDB);
    pDB = nullptr;
}

void DbClass::selectTable(std::string sql, Table& table) {
    if (!pDB) {
        failClosed(kSelectFailed);
        return;
    }
    if (exec(sql, select_callback, &table) != SQLITE_OK)
        stage::logWarning(kSelectFailed, result, errorText());
}

int DbClass::selectTableBound(const std::string& sql, const std::vector<std::string>& params, Table& table) {
    if (!pDB) {
        failClosed(kSelectFailed);
        return result;
    }
    sqlite3_stmt* stmt = nullptr;
    result = sqlite3_prepare_v2(pDB, sql.c_str(), -1, &stmt, nullptr);
    for (size_t i = 0; result == SQLITE_OK && i < params.size(); ++i)
        result = sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(),
                                   static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    while (result == SQLITE_OK && stmt) {
        int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            result = step;
            break;
        }
        int columns = sqlite3_column_count(stmt);
        Row row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                             static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        }
        table.push_back(std::move(row));
    }
    if (result != SQLITE_OK) {
        storeError(sqlite3_mprintf("%s", sqlite3_errmsg(pDB)));
        stage::logWarning(kSelectFailed, result, errorText());
    }
    sqlite3_finalize(stmt);
    return result;
}

int DbClass::getRowsCountByTable(const char* tableName) {
    int count = 0;
    if (!pDB) {
        failClosed(kSelectFailed);
        return count;
    }
    // Quoted as an identifier (a name cannot be bound), so the name can only ever name a table.
    char* sql = sqlite3_mprintf("select * from \"%w\"", tableName ? tableName : "");
    if (!sql) {
        result = SQLITE_NOMEM;
        storeError(sqlite3_mprintf("%s", sqlite3_errstr(result)));
        stage::logWarning(kSelectFailed, result, errorText());
        return count;
    }
    if (exec(sql, getCount_callback, &count) != SQLITE_OK)
        stage::logWarning(kSelectFailed, result, errorText());
    sqlite3_free(sql);
    return count;
}

bool DbClass::tableIsExist(const char* tableName) {
    Table table;
    selectTableBound("select * from sqlite_master where type = 'table' and name= ?",
                     {tableName ? tableName : ""}, table);
    return !table.empty();
}

void DbClass::createTable(std::string sql) {
    execLogged(sql, "创建表成功！", "创建表失败，错误码:%d ，错误原因:%s\n");
}

void DbClass::insertData(std::string sql) {
    execLogged(sql, "插入数据成功", "插入数据失败，错误码:%d ，错误原因:%s\n");
}

void DbClass::deleteData(std::string sql) {
    execLogged(sql, "删除数据成功", "删除数据失败，错误码:%d ，错误原因:%s\n");
}

void DbClass::updateData(std::string sql) {
    execLogged(sql, "更新数据成功", "更新数据失败，错误码:%d ，错误原因:%s\n");
}

int DbClass::select_callback(void* para, int columnCount, char** values, char** /*columnNames*/) {
    auto* table = static_cast<Table*>(para);
    Row row;
    row.reserve(static_cast<size_t>(columnCount));
    for (int i = 0; i < columnCount; ++i) row.emplace_back(values[i] ? values[i] : "");
    table->push_back(std::move(row));
    return 0;
}

int DbClass::getCount_callback(void* para, int /*columnCount*/, char** /*values*/, char** /*columnNames*/) {
    ++*static_cast<int*>(para);
    return 0;
}
