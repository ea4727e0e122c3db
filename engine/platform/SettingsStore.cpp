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
#include "platform/StoreFiles.h"

namespace stage {
namespace {
// Long enough to wait out another instance's commit (a few fsyncs), short enough for the main thread.
constexpr int kBusyTimeoutMs = 2000;
const char kLegacyName[] = "settings.txt";
const char kImportedMark[] = "imported settings.txt";
// A backup at most this often when the store is first opened in a run; going to the background
// backs up whatever changed since.
constexpr long long kBackupEverySeconds = 24 * 60 * 60;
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

// Failures that say nothing about the event itself: it can be stored once space or the lock is back.
bool worthKeeping(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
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
    troubleNote_.clear();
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

void SettingsStore::setImportCheck(std::function<void(Values&, const std::string&)> check) {
    importCheck_ = std::move(check);
}

void SettingsStore::close() {
    if (!pending_.empty())
        logWarning("settings: %zu answers could not be stored in %s and are lost", pending_.size(),
                   path_.c_str());
    pending_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    opened_ = false;
    inMemory_ = false;
    writesSinceBackup_ = 0;
}

void SettingsStore::checkpoint(bool truncate) {
    if (!db_ || inMemory_) return;
    int code = sqlite3_wal_checkpoint_v2(
        db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Another instance reading or writing at the moment: its own next checkpoint will do.
    if (code != SQLITE_OK && code != SQLITE_BUSY)
        log("settings: checkpoint of %s failed (%s)", path_.c_str(), sqlite3_errmsg(db_));
}

void SettingsStore::enterBackground() {
    if (!db_ || inMemory_) return;
    storePending();
    checkpoint(true);
    if (writesSinceBackup_ > 0 && storefiles::makeBackup(db_, path_)) writesSinceBackup_ = 0;
}

void SettingsStore::shutdown() {
    if (db_ && !inMemory_) {
        storePending();
        checkpoint(true);
    }
    close();
}

sqlite3* SettingsStore::db() {
    if (!opened_) open();
    return db_;
}

void SettingsStore::open() {
    opened_ = true;
    const std::string file = path();
    struct stat st;
    bool existed = lstat(file.c_str(), &st) == 0;
    bool restored = false;
    bool damaged = false;
    std::string why;
    storefiles::Damage damage = storefiles::damageOf(file);
    if (damage.why.empty() && !openAt(file, damaged, why) && damaged) damage.why = why;
    if (!damage.why.empty()) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        setAsideAndRestore(file, damage.why, damage.mainMayBeGood);
        existed = false;  // a restored or fresh store is no reason for a backup
        restored = true;  // and the legacy file is older than what was lost; importing it would mislead
        openAt(file, damaged, why);
    }
    if (!db_) {
        logWarning("settings: cannot open %s (%s); this run's settings are kept in memory only", file.c_str(),
                   why.c_str());
        reportTrouble();
        openAt(":memory:", damaged, why);
        inMemory_ = true;
        if (db_ && (existed || restored)) copyReadable(file);
        return;
    }
    const std::string legacy = directoryOf(file) + kLegacyName;
    if (!existed && !restored && legacy != file) importLegacyFile(legacy);
    long long age = storefiles::newestBackupAge(file);
    if (existed && (age < 0 || age >= kBackupEverySeconds)) storefiles::makeBackup(db_, file);
}

// Whatever the damaged files hold stays beside the store; the store starts again from the newest good
// copy there is, and the student is told what was restored.
void SettingsStore::setAsideAndRestore(const std::string& file, const std::string& why, bool mainMayBeGood) {
    std::string aside = storefiles::setAside(file, why);
    if (!aside.empty()) troubleNote_ = storefiles::restoreNewest(file, aside, mainMayBeGood);
    reportTrouble();
}

// A store that can be read but not written (a read-only directory) still shows what it holds.
void SettingsStore::copyReadable(const std::string& file) {
    // On read-only media a journal-mode store without its index file opens only as immutable (which
    // it is, there); the plain open comes first, as it reads a journal left beside the file.
    char* uri = sqlite3_mprintf("file:%s?immutable=1", file.c_str());
    for (bool immutable : {false, true}) {
        sqlite3* source = nullptr;
        int code = immutable ? sqlite3_open_v2(uri, &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                             : sqlite3_open_v2(file.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
        bool copied = false;
        if (code == SQLITE_OK) {
            sqlite3_busy_timeout(source, kBusyTimeoutMs);
            sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source, "main");
            if (backup) {
                copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
                copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
            }
        }
        sqlite3_close_v2(source);
        if (copied) break;
    }
    sqlite3_free(uri);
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
        // Until it has passed its check, closing it must not copy its journal into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    db_ = db;
    return true;
}

// The store of earlier versions: "KEY=VALUE" lines. Every valid line is kept; the others are named
// in the log. The file stays where it is, as a backup.
void SettingsStore::importLegacyFile(const std::string& legacy) {
    struct stat st;
    if (stat(legacy.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode)) {
        logWarning("settings: %s is not a regular file; nothing imported from it", legacy.c_str());
        return;
    }
    FILE* f = fopen(legacy.c_str(), "rb");
    if (!f) return;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);

    Values values;
    int lineNo = 0, skipped = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos || !validKey(line.substr(0, eq)) || !validValue(line.substr(eq + 1))) {
            log("settings: %s line %d is not a setting; skipped", legacy.c_str(), lineNo);
            ++skipped;
            continue;
        }
        values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    const size_t valid = values.size();
    if (importCheck_) importCheck_(values, legacy);
    skipped += static_cast<int>(valid - values.size());

    bool stored = transaction([&](sqlite3* db) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select 1 from meta where name = ?", -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(stmt, 1, kImportedMark, -1, SQLITE_STATIC);
        bool done = sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        if (done) return true;  // another instance imported it first
        Batch batch(db, true);
        for (const auto& [key, value] : values)
            if (!batch.put(key, value)) return false;
        if (sqlite3_prepare_v2(db, "insert or replace into meta(name, value) values(?, ?)", -1, &stmt,
                               nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(stmt, 1, kImportedMark, -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, static_cast<sqlite3_int64>(time(nullptr)));
        bool marked = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        if (marked)
            log("settings: imported %zu values from %s (%d lines skipped); it stays as a backup",
                values.size(), legacy.c_str(), skipped);
        return marked;
    });
    if (!stored) logWarning("settings: could not import %s", legacy.c_str());
}

bool SettingsStore::begin(bool write) {
    return execCode(db_, write ? "begin immediate" : "begin") == SQLITE_OK;
}

// SQLITE_OK when committed; else the code of the failure, the transaction rolled back.
int SettingsStore::finish(bool commit) {
    int code = commit ? execCode(db_, "commit") : sqlite3_extended_errcode(db_);
    if (commit && code == SQLITE_OK) return SQLITE_OK;
    if (code == SQLITE_OK) code = SQLITE_ERROR;
    // A failed statement may have ended the transaction already; then this rollback has nothing to do.
    if (!sqlite3_get_autocommit(db_)) execCode(db_, "rollback");
    return code;
}

void SettingsStore::reportWriteFailure(const char* what, int code) {
    // One line per outage, not per value.
    if (!writeFailing_) {
        logWarning("settings: cannot write %s (%s: %s)", path().c_str(), what, sqlite3_errstr(code));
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

int SettingsStore::writeOnce(const std::function<bool(sqlite3*)>& body) {
    if (!begin(true)) return sqlite3_extended_errcode(db_);
    return finish(body(db_));
}

// One transaction; a disk found full gets its journal copied home and cut back, and one more try.
int SettingsStore::write(const std::function<bool(sqlite3*)>& body) {
    if (!db()) return SQLITE_CANTOPEN;
    int code = writeOnce(body);
    if ((code & 0xff) == SQLITE_FULL) {
        checkpoint(true);
        code = writeOnce(body);
    }
    if (code != SQLITE_OK) {
        reportWriteFailure(code == SQLITE_ERROR ? "statement" : "commit", code);
        return code;
    }
    writeFailing_ = false;
    ++writesSinceBackup_;
    // The main file stays current: the journal holds at most the moments since the last write.
    checkpoint(false);
    if (commitHandler_) commitHandler_();
    return SQLITE_OK;
}

// True when nothing is left waiting.
bool SettingsStore::storePending() {
    size_t stored = 0;
    while (stored < pending_.size()) {
        auto& body = pending_[stored];
        int code = write([&](sqlite3* db) {
            Batch b(db, true);
            body(b);
            return !b.failed_;
        });
        if (code != SQLITE_OK && worthKeeping(code)) break;
        if (code != SQLITE_OK) logWarning("settings: an answer kept in memory was refused; dropped");
        ++stored;
    }
    if (stored > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(stored));
        log("settings: %zu answers kept in memory are stored now (%zu still waiting)", stored,
            pending_.size());
    }
    return pending_.empty();
}

bool SettingsStore::transaction(const std::function<bool(sqlite3*)>& body) {
    if (!db()) return false;
    storePending();
    return write(body) == SQLITE_OK;
}

bool SettingsStore::record(std::function<void(Batch&)> body) {
    if (!db()) return false;
    // Kept events go first, so the store sees every event in the order it happened.
    if (!storePending()) {
        pending_.push_back(std::move(body));
        return false;
    }
    int code = write([&](sqlite3* db) {
        Batch b(db, true);
        body(b);
        return !b.failed_;
    });
    if (code == SQLITE_OK) return true;
    if (worthKeeping(code)) {
        pending_.push_back(std::move(body));
        log("settings: an answer is kept in memory until it can be stored (%zu waiting)", pending_.size());
    }
    return false;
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
