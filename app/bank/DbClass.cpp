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

#include "bank/WorkingCopy.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

sqlite3* pDB = nullptr;
char* errMsg = nullptr;
int result = SQLITE_OK;

namespace {
const char kSelectFailed[] = "查询数据库失败，错误码:%d ，错误原因:%s\n";
const char kOpenFailed[] = "打开数据库失败，错误码:%d ，错误原因:%s\n";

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

bool DbClass::isServingImage() {
    return imageDb != nullptr;
}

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
    WorkingCopy::keepCurrent(db, packagedPath, workPath);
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
