#include "platform/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace stage {
namespace {
// Long enough to wait out another instance's commit (a few fsyncs), short enough for the main thread.
constexpr int kBusyTimeoutMs = 2000;
const char kLegacyName[] = "settings.txt";
const char kImportedMark[] = "imported settings.txt";
// The settings, and what the store and the app's own tables note about themselves.
const char kSchema[] =
    "create table if not exists settings(key text primary key not null, value text not null);"
    "create table if not exists meta(name text primary key not null, value);";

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

int integerOf(const std::string& raw, int defaultValue) {
    if (raw == "true" || raw == "false") return defaultValue;
    return static_cast<int>(strtol(raw.c_str(), nullptr, 10));
}

bool boolOf(const std::string& raw) {
    if (raw == "true") return true;
    if (raw == "false") return false;
    return strtol(raw.c_str(), nullptr, 10) != 0;
}

bool isDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The stored text of `key`; false when absent or unreadable.
bool selectValue(sqlite3* db, const std::string& key, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select value from settings where key = ?", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(stmt) == SQLITE_ROW;
    if (found) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out.assign(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(stmt);
    return found;
}

int execCode(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Waits for another instance's transaction in short steps: it frees the lock for moments only, between
// two answers, and SQLite's own timeout sleeps ever longer and would mostly miss them.
int waitBriefly(void* started, int attempt) {
    auto* since = static_cast<std::chrono::steady_clock::time_point*>(started);
    auto now = std::chrono::steady_clock::now();
    if (attempt == 0) *since = now;
    if (now - *since > std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    return 1;
}

std::string directoryOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string timeStamp() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}
}  // namespace

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore store;
    return &store;
}

void SettingsStore::setPath(const std::string& path) {
    close();
    path_ = path;
    writeFailing_ = false;
}

const std::string& SettingsStore::path() {
    if (path_.empty()) path_ = FileUtils::getInstance()->getWritablePath() + "user.sqlite";
    return path_;
}

void SettingsStore::reload() {
    close();
}

void SettingsStore::setTroubleHandler(std::function<void()> handler) {
    troubleHandler_ = std::move(handler);
}

void SettingsStore::setCommitHandler(std::function<void()> handler) {
    commitHandler_ = std::move(handler);
}

void SettingsStore::close() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    opened_ = false;
}

sqlite3* SettingsStore::db() {
    if (!opened_) open();
    return db_;
}

void SettingsStore::open() {
    opened_ = true;
    const std::string file = path();
    struct stat st;
    bool existed = stat(file.c_str(), &st) == 0;
    bool damaged = false;
    std::string why;
    if (!openAt(file, damaged, why) && damaged) {
        setAside(file, why);
        reportTrouble();
        existed = true;  // the legacy file is older than what was lost; importing it would mislead
        openAt(file, damaged, why);
    }
    if (!db_) {
        logWarning("settings: cannot open %s (%s); this run's settings are kept in memory only", file.c_str(),
                   why.c_str());
        reportTrouble();
        openAt(":memory:", damaged, why);
        if (db_ && existed) copyReadable(file);
        return;
    }
    const std::string legacy = directoryOf(file) + kLegacyName;
    if (!existed && legacy != file) importLegacyFile(legacy);
}

// A store that can be read but not written (a read-only directory) still shows what it holds.
void SettingsStore::copyReadable(const std::string& file) {
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(file.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(source, kBusyTimeoutMs);
        sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source, "main");
        if (backup) {
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
    }
    sqlite3_close_v2(source);
    // The copy may lack the store's tables (or be no copy at all): make sure they are there.
    execCode(db_, kSchema);
}

bool SettingsStore::openAt(const std::string& file, bool& damaged, std::string& why) {
    damaged = false;
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        damaged = true;
        why = "not a regular file";
        return false;
    }
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    why = code == SQLITE_OK ? "" : sqlite3_errstr(code);
    if (code == SQLITE_OK) {
        sqlite3_busy_handler(db, waitBriefly, &waitingSince_);
        sqlite3_extended_result_codes(db, 1);
        // journal_mode is the first statement that reads the file, so a file that is not a database
        // fails here.
        code = execCode(db, "pragma journal_mode = wal");
        if (code == SQLITE_OK) code = execCode(db, "pragma synchronous = full");
        if (code == SQLITE_OK) {
            std::string verdict;
            code = sqlite3_exec(
                db, "pragma quick_check",
                [](void* out, int, char** values, char**) {
                    auto* text = static_cast<std::string*>(out);
                    if (!text->empty()) *text += "; ";
                    *text += values[0] ? values[0] : "";
                    return 0;
                },
                &verdict, nullptr);
            if (code == SQLITE_OK && verdict != "ok") {
                code = SQLITE_CORRUPT;
                // The check lists every fault it finds; its first line says enough for the log.
                why = verdict.substr(0, std::min(verdict.find('\n', verdict.find('\n') + 1), size_t(160)));
            }
        }
        if (code == SQLITE_OK) code = execCode(db, kSchema);
        if (code != SQLITE_OK && why.empty()) why = sqlite3_errmsg(db);
    }
    if (code != SQLITE_OK) {
        damaged = isDamage(code);
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    return true;
}

void SettingsStore::setAside(const std::string& file, const std::string& why) {
    std::string aside = file + ".damaged-" + timeStamp();
    struct stat st;
    for (int n = 2; stat(aside.c_str(), &st) == 0; ++n)
        aside = file + ".damaged-" + timeStamp() + "-" + std::to_string(n);
    if (rename(file.c_str(), aside.c_str()) != 0) {
        logWarning("settings: %s is damaged (%s) and could not be set aside (%s)", file.c_str(), why.c_str(),
                   strerror(errno));
        return;
    }
    // The journal files belong to the damaged database, not to the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) rename((file + suffix).c_str(), (aside + suffix).c_str());
    logWarning("settings: %s is damaged (%s); set aside as %s, starting a fresh store", file.c_str(),
               why.c_str(), aside.c_str());
}

// The store of earlier versions: "KEY=VALUE" lines. Every valid line is kept; the others are named
// in the log. The file stays where it is, as a backup.
void SettingsStore::importLegacyFile(const std::string& legacy) {
    FILE* f = fopen(legacy.c_str(), "rb");
    if (!f) return;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);

    bool stored = transaction([&](sqlite3* db) {
        std::string mark;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select 1 from meta where name = ?", -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(stmt, 1, kImportedMark, -1, SQLITE_STATIC);
        bool done = sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        if (done) return true;  // another instance imported it first
        Batch batch(db, true);
        int lineNo = 0, kept = 0, skipped = 0;
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            size_t eq = line.find('=');
            if (eq == std::string::npos || !validKey(line.substr(0, eq)) ||
                !validValue(line.substr(eq + 1))) {
                log("settings: %s line %d is not a setting; skipped", legacy.c_str(), lineNo);
                ++skipped;
                continue;
            }
            if (!batch.put(line.substr(0, eq), line.substr(eq + 1))) return false;
            ++kept;
        }
        if (sqlite3_prepare_v2(db, "insert or replace into meta(name, value) values(?, ?)", -1, &stmt,
                               nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(stmt, 1, kImportedMark, -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, static_cast<sqlite3_int64>(time(nullptr)));
        bool marked = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        if (marked)
            log("settings: imported %d values from %s (%d lines skipped); it stays as a backup", kept,
                legacy.c_str(), skipped);
        return marked;
    });
    if (!stored) logWarning("settings: could not import %s", legacy.c_str());
}

bool SettingsStore::begin(bool write) {
    return execCode(db_, write ? "begin immediate" : "begin") == SQLITE_OK;
}

bool SettingsStore::finish(bool commit) {
    if (commit && execCode(db_, "commit") == SQLITE_OK) return true;
    // A failed statement may have ended the transaction already; then this rollback has nothing to do.
    if (!sqlite3_get_autocommit(db_)) execCode(db_, "rollback");
    return false;
}

void SettingsStore::reportWriteFailure(const char* what) {
    // One line per outage, not per value.
    if (!writeFailing_) {
        logWarning("settings: cannot write %s (%s: %s)", path().c_str(), what,
                   db_ ? sqlite3_errmsg(db_) : "not open");
        reportTrouble();
    }
    writeFailing_ = true;
}

void SettingsStore::reportTrouble() {
    if (troubleHandler_) troubleHandler_();
}

void SettingsStore::reportPersistResult(bool stored, const std::string& why) {
    if (!stored && !persistFailing_) {
        logWarning("settings: cannot keep %s in lasting storage (%s)", path().c_str(), why.c_str());
        reportTrouble();
    }
    persistFailing_ = !stored;
}

bool SettingsStore::transaction(const std::function<bool(sqlite3*)>& body) {
    if (!db()) return false;
    if (!begin(true)) {
        reportWriteFailure("begin");
        return false;
    }
    bool ok = body(db_);
    if (!finish(ok)) {
        reportWriteFailure(ok ? "commit" : "statement");
        return false;
    }
    writeFailing_ = false;
    if (commitHandler_) commitHandler_();
    return true;
}

void SettingsStore::read(const std::function<void(sqlite3*)>& body) {
    if (!db()) return;
    bool inTransaction = begin(false);
    body(db_);
    if (inTransaction) finish(false);
}

bool SettingsStore::batch(const std::function<void(Batch&)>& body) {
    return transaction([&](sqlite3* db) {
        Batch b(db, true);
        body(b);
        return !b.failed_;
    });
}

void SettingsStore::snapshot(const std::function<void(Batch&)>& body) {
    read([&](sqlite3* db) {
        Batch b(db, false);
        body(b);
    });
}

int SettingsStore::Batch::getInteger(const std::string& key, int defaultValue) {
    std::string raw;
    return selectValue(db_, key, raw) ? integerOf(raw, defaultValue) : defaultValue;
}

void SettingsStore::Batch::setInteger(const std::string& key, int value) {
    put(key, std::to_string(value));
}

void SettingsStore::Batch::addInteger(const std::string& key, int delta) {
    long long sum = static_cast<long long>(getInteger(key, 0)) + delta;
    if (sum > INT_MAX) sum = INT_MAX;
    if (sum < INT_MIN) sum = INT_MIN;
    setInteger(key, static_cast<int>(sum));
}

bool SettingsStore::Batch::put(const std::string& key, const std::string& value) {
    if (!writable_ || !validKey(key)) {
        log("settings: refused key \"%s\"", key.c_str());
        failed_ = true;
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "insert or replace into settings(key, value) values(?, ?)", -1, &stmt,
                                 nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    if (!ok) failed_ = true;
    return ok;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    std::string raw;
    return db() && selectValue(db_, key, raw) ? integerOf(raw, defaultValue) : defaultValue;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    std::string raw;
    return db() && selectValue(db_, key, raw) ? boolOf(raw) : defaultValue;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    if (!validKey(key)) {
        log("settings: refused key \"%s\"", key.c_str());
        return;
    }
    batch([&](Batch& b) { b.setInteger(key, value); });
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    if (!validKey(key)) {
        log("settings: refused key \"%s\"", key.c_str());
        return;
    }
    batch([&](Batch& b) { b.put(key, value ? "true" : "false"); });
}

bool SettingsStore::hasKey(const std::string& key) {
    std::string raw;
    return db() && selectValue(db_, key, raw);
}

std::map<std::string, std::string> SettingsStore::entries() {
    std::map<std::string, std::string> out;
    // A single statement reads from one state of the database by itself: a transaction around it
    // would add two statements to every scene dump and change nothing.
    if (!db()) return out;
    sqlite3_exec(
        db_, "select key, value from settings",
        [](void* context, int, char** values, char**) {
            (*static_cast<std::map<std::string, std::string>*>(context))[values[0] ? values[0] : ""] =
                values[1] ? values[1] : "";
            return 0;
        },
        &out, nullptr);
    return out;
}

}  // namespace stage
