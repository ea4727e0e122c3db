// The persistent key-value settings store (integers and booleans), kept in one SQLite database in
// the writable directory ("user.sqlite": WAL, full sync). Every write is a transaction, so a crash
// leaves the old value or the new one, and a second instance on the same directory waits for the
// first instead of overwriting it. The app keeps its own tables in the same database.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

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

    // Reads and writes inside one transaction of `batch` or `snapshot`.
    class Batch {
    public:
        int getInteger(const std::string& key, int defaultValue = 0);
        void setInteger(const std::string& key, int value);
        // key += delta, read and written under the transaction's lock; saturates at the int range.
        void addInteger(const std::string& key, int delta);
        // The transaction's connection, for the app's own tables written in the same transaction.
        sqlite3* connection() const { return db_; }
        // Rolls the whole transaction back.
        void fail() { failed_ = true; }

    private:
        friend class SettingsStore;
        explicit Batch(sqlite3* db, bool writable) : db_(db), writable_(writable) {}
        bool put(const std::string& key, const std::string& value);
        sqlite3* db_;
        bool writable_;
        bool failed_ = false;
    };
    // Runs `body` in one write transaction that holds the database's write lock from its first read,
    // so an increment cannot lose another instance's. All of it is stored, or none of it (then the
    // failure is logged and reported). Returns whether it was stored.
    bool batch(const std::function<void(Batch&)>& body);
    // Reads several keys from one consistent state of the store (writes in it are refused).
    void snapshot(const std::function<void(Batch&)>& body);

    // One event the student must not lose (an answer's marking): as `batch`, and when the disk is
    // full or the database cannot be written for the moment, `body` is kept in memory and run again,
    // in order, before the next write (or when the app goes to the background or exits). Returns
    // whether it is stored now.
    bool record(std::function<void(Batch&)> body);
    // Events kept in memory, not yet stored.
    size_t pendingRecords() const { return pending_.size(); }

    // The app's own tables in the same database: `body` runs inside one write transaction and
    // returns false to roll it back. Returns whether it was committed.
    bool transaction(const std::function<bool(sqlite3*)>& body);
    // `body` reads from one consistent state of the database.
    void read(const std::function<void(sqlite3*)>& body);

    // Called once for every trouble that means the student's data is not being kept as it should:
    // a damaged database set aside, a database that cannot be opened, a write that failed.
    void setTroubleHandler(std::function<void()> handler);
    // Called after every committed write: a host whose files live in memory (a browser) copies the
    // database to lasting storage then.
    void setCommitHandler(std::function<void()> handler);
    // That host's copy failed: told as a write failure is (logged, the trouble handler called),
    // once per outage; `stored` true ends the outage.
    void reportPersistResult(bool stored, const std::string& why);
    // What was restored after damage, and from when, for the student; empty when nothing was.
    const std::string& troubleNote() const { return troubleNote_; }

    // Checks the values of a legacy settings file before they are imported; drops those it refuses.
    using Values = std::vector<std::pair<std::string, std::string>>;
    void setImportCheck(std::function<void(Values& values, const std::string& file)> check);

    // Copies the journal into the main file (truncating the journal when `truncate`), so a lost or
    // damaged journal costs at most the moments since. Does nothing before the store's first use.
    void checkpoint(bool truncate);
    // Going to the background: stores kept events, checkpoints, and backs up what changed.
    void enterBackground();
    // The end of the run: the same, then the store is closed.
    void shutdown();

    // Where the store lives; default: the writable directory's "user.sqlite". Opens lazily.
    void setPath(const std::string& path);
    const std::string& path();
    // Closes the database, so the next access opens it again (a "restart" in tests).
    void reload();

private:
    SettingsStore() = default;
    sqlite3* db();
    void open();
    bool openAt(const std::string& file, bool& damaged, std::string& why);
    void setAsideAndRestore(const std::string& file, const std::string& why, bool mainMayBeGood);
    void importLegacyFile(const std::string& legacy);
    void copyReadable(const std::string& file);
    void close();
    bool begin(bool write);
    int finish(bool commit);
    int write(const std::function<bool(sqlite3*)>& body);
    int writeOnce(const std::function<bool(sqlite3*)>& body);
    bool storePending();
    void reportWriteFailure(const char* what, int code);
    void reportTrouble();

    std::string path_;
    sqlite3* db_ = nullptr;
    bool opened_ = false;
    bool writeFailing_ = false;  // the last write failed (and was reported)
    bool inMemory_ = false;      // the file could not be opened: this run's data lives in memory
    int writesSinceBackup_ = 0;
    std::vector<std::function<void(Batch&)>> pending_;
    std::string troubleNote_;
    std::function<void(Values&, const std::string&)> importCheck_;
    std::chrono::steady_clock::time_point waitingSince_;  // when the current wait for a lock began
    std::function<void()> troubleHandler_;
    std::function<void()> commitHandler_;
    bool persistFailing_ = false;
};

}  // namespace stage
