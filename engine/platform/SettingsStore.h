// The persistent key-value settings store (integers and booleans), kept in one SQLite database in
// the writable directory ("user.sqlite": WAL, full sync). Every write is a transaction, so a crash
// leaves the old value or the new one, and a second instance on the same directory waits for the
// first instead of overwriting it. The app keeps its own tables in the same database.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <string>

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

    // Where the store lives; default: the writable directory's "user.sqlite". Opens lazily.
    void setPath(const std::string& path);
    const std::string& path();
    // Opens (and checks) the database now rather than at its first use.
    void prepare() { db(); }
    // Closes the database, so the next access opens it again (a "restart" in tests).
    void reload();

private:
    SettingsStore() = default;
    sqlite3* db();
    void open();
    bool openAt(const std::string& file, bool& damaged, std::string& why);
    void setAside(const std::string& file, const std::string& why);
    void importLegacyFile(const std::string& legacy);
    void copyReadable(const std::string& file);
    void close();
    bool begin(bool write);
    bool finish(bool commit);
    void reportWriteFailure(const char* what);
    void reportTrouble();

    std::string path_;
    sqlite3* db_ = nullptr;
    bool opened_ = false;
    bool writeFailing_ = false;                           // the last write failed (and was reported)
    std::chrono::steady_clock::time_point waitingSince_;  // when the current wait for a lock began
    std::function<void()> troubleHandler_;
    std::function<void()> commitHandler_;
    bool persistFailing_ = false;
};

}  // namespace stage
