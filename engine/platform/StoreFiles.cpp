/*
 * Examines an SQLite database and its journal with plain file calls before SQLite opens them,
 * moves a faulty set aside under a new name, and keeps numbered backups to refill from. damageOf
 * yields a reason and a flag; setAside takes the reason, and restoreNewest takes the name setAside
 * returns together with the flag. Nothing is remembered between calls: file names and modification
 * times carry all the state. damageOf has to run before this process connects to the store, since
 * opening or closing a connection can itself change the journal. Backing up and restoring both go
 * through copyDatabase.
 */
#include "platform/StoreFiles.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/Log.h"

namespace stage::storefiles {
namespace {
const char* const kJournalSuffixes[] = {"-wal", "-shm"};
constexpr size_t kWalHeader = 32;
// Fields read from a frame header below: page number at 0, commit mark at 4 (nonzero on a
// transaction's last frame), salts at 8 and 12, checksum at 16 and 20.
constexpr size_t kFrameHeader = 24;

// Each byte is widened before the shift, so a first byte of 0x80 or more does not land in the sign
// bit of an int.
uint32_t bigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// SQLite's journal checksum: pairs of 32-bit words, in the byte order the journal's magic names.
void checksum(bool bigEndianWords, const uint8_t* data, size_t size, uint32_t& s0, uint32_t& s1) {
    // s0 and s1 are carried in and out, so calls can be chained over separate ranges, and wrapping
    // at 32 bits is part of the sum. From 0, 0 the words 1, 2 give s0 = 1, s1 = 3; then 3, 4 give
    // s0 = 7, s1 = 14. A tail shorter than 8 bytes would be ignored; the sizes passed here are
    // multiples of 8.
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint32_t x0, x1;
        if (bigEndianWords) {
            x0 = bigEndian(data + i);
            x1 = bigEndian(data + i + 4);
        } else {
            memcpy(&x0, data + i, 4);
            memcpy(&x1, data + i + 4, 4);
        }
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

std::string readAll(const std::string& path, size_t limit) {
    std::string bytes;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return bytes;
    bytes.resize(limit);
    ssize_t n = read(fd, bytes.data(), limit);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    close(fd);
    return bytes;
}

// An empty result can mean missing, unreadable, not a regular file or zero bytes; callers treat
// these alike.
std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return bytes;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // read may return less than asked, so it is repeated; if the file shrank since fstat, the
        // buffer is cut to what arrived.
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    close(fd);
    return bytes;
}

// Why the journal's content cannot be trusted, or empty. Frames after the last whole commit that do
// not check out are a transaction a crash cut short, which SQLite rightly drops; a bad frame followed
// by a committed one is damage: SQLite would drop the acknowledged commits after it without a word.
std::string journalFault(const std::string& wal) {
    std::vector<uint8_t> bytes = readAll(wal);
    // With nothing beyond the header there is no frame, so no commit to lose.
    if (bytes.size() <= kWalHeader) return "";
    const uint8_t* h = bytes.data();
    uint32_t magic = bigEndian(h);
    uint32_t pageSize = bigEndian(h + 8);
    // A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 1000 & 999 is
    // 992. The bounds matter because this number from the file sets every frame offset below.
    bool validPageSize = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    const size_t frameSize = kFrameHeader + (validPageSize ? pageSize : 0);
    const bool wordsBig = (magic & 1) != 0;
    uint32_t s0 = 0, s1 = 0;
    // The header's own sum is also the starting value for the first frame's checksum.
    checksum(wordsBig, h, 24, s0, s1);
    bool headerOk =
        (magic & ~1u) == 0x377f0682 && validPageSize && s0 == bigEndian(h + 24) && s1 == bigEndian(h + 28);
    // A bad header counts as damage only when a whole frame could follow it: with 4096-byte pages,
    // from 32 + 24 + 4096 = 4152 bytes on.
    if (!headerOk)
        return validPageSize && bytes.size() >= kWalHeader + frameSize ? "its journal's header is damaged"
                                                                       : "";
    const uint32_t salt1 = bigEndian(h + 16), salt2 = bigEndian(h + 20);
    // The division drops an incomplete last frame.
    size_t frames = (bytes.size() - kWalHeader) / frameSize;
    for (size_t k = 0; k < frames; ++k) {
        const uint8_t* f = bytes.data() + kWalHeader + k * frameSize;
        // SQLite changes the salts when it starts the journal over, so frames left from an earlier
        // round differ here and end the valid run without being damage.
        bool saltsMatch = bigEndian(f + 8) == salt1 && bigEndian(f + 12) == salt2;
        uint32_t t0 = s0, t1 = s1;
        // The sum covers the first 8 header bytes and the page, continuing from the previous good
        // frame. It is built in t0 and t1 so that a failing frame leaves the chain untouched.
        checksum(wordsBig, f, 8, t0, t1);
        checksum(wordsBig, f + kFrameHeader, pageSize, t0, t1);
        if (saltsMatch && bigEndian(f) != 0 && t0 == bigEndian(f + 16) && t1 == bigEndian(f + 20)) {
            s0 = t0;
            s1 = t1;
            continue;
        }
        // Checksums cannot be verified past a broken link, so later frames are judged by salts and
        // commit mark alone. If frame 3 of 5 fails and frame 5 carries the current salts and a
        // commit mark, the answer is "frame 3 of 5"; if frames 4 and 5 have old salts, it is an
        // unfinished tail and no fault.
        for (size_t later = k + 1; later < frames; ++later) {
            const uint8_t* g = bytes.data() + kWalHeader + later * frameSize;
            if (bigEndian(g + 8) == salt1 && bigEndian(g + 12) == salt2 && bigEndian(g + 4) != 0)
                return "its journal is damaged at frame " + std::to_string(k + 1) + " of " +
                       std::to_string(frames);
        }
        return "";
    }
    return "";
}

// Whether another process has the store open: each connection holds a read lock on one byte of the
// index file (SQLite's "dead man switch", byte 128) while it uses the journal. A journal being
// written by a live instance is not read for damage: it may be seen half rewritten.
bool inUseElsewhere(const std::string& path) {
    // POSIX drops all of a process's locks on a file when it closes any descriptor of it, so call
    // this only while this process has no connection to the store.
    int fd = open((path + "-shm").c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock probe = {};
    // A read lock conflicts only with a write lock, hence the probe's type. F_GETLK takes no lock:
    // it sets l_type to F_UNLCK when the byte is free, and it does not report the caller's own
    // locks.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 128;
    probe.l_len = 1;
    bool live = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return live;
}

// "" for a regular file or none at all; else what it is.
std::string oddFile(const std::string& file) {
    struct stat link, target;
    // lstat sees the link itself and stat its target, which tells a dangling link from no file; a
    // link to a regular file passes.
    if (lstat(file.c_str(), &link) != 0) return "";
    if (stat(file.c_str(), &target) != 0) return file + " is a link to nothing";
    if (S_ISDIR(target.st_mode)) return file + " is a directory";
    if (!S_ISREG(target.st_mode)) return file + " is not a regular file";
    return "";
}

// 0 means an existing empty file and -1 none or not a regular one; damageOf relies on the
// difference.
long long sizeOf(const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

// lstat makes a dangling link count as existing, so setAside moves it too and never picks its name
// as free.
bool exists(const std::string& file) {
    struct stat st;
    return lstat(file.c_str(), &st) == 0;
}

std::string localTime(time_t when, const char* format) {
    struct tm local;
    localtime_r(&when, &local);
    char text[40];
    strftime(text, sizeof text, format, &local);
    return text;
}

// A file that cannot be examined gets time 0 and so sorts as the oldest.
time_t modified(const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;
}

// A rename is sure to outlast a power cut only once its directory is synced. The slash stays in
// the name so that a file in the root gives "/" and not an empty string.
void syncDirectoryOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool syncFile(const std::string& file) {
    int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// An empty source and a short write both count as failure.
bool copyBytes(const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes = readAll(from);
    if (bytes.empty()) return false;
    int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return ok;
}

// The side files go too, because SQLite would take a leftover journal as belonging to the next
// database of that name.
void removeDatabase(const std::string& file) {
    unlink(file.c_str());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) unlink((file + suffix).c_str());
}

// A copy that SQLite reads through without complaint and that holds the store's table.
bool usable(const std::string& file) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    std::string verdict;
    ok = ok && sqlite3_exec(
                   db, "pragma quick_check",
                   [](void* out, int, char** values, char**) {
                       *static_cast<std::string*>(out) += values[0] ? values[0] : "";
                       return 0;
                   },
                   &verdict, nullptr) == SQLITE_OK;
    // quick_check returns the single row "ok" or a list of problems, which the callback joins, so
    // any problem makes the text differ.
    ok = ok && verdict == "ok" &&
         sqlite3_exec(db, "select count(*) from settings", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

bool copyDatabase(sqlite3* from, const std::string& to) {
    sqlite3* dest = nullptr;
    bool ok =
        sqlite3_open_v2(to.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", from, "main");
        ok = backup != nullptr;
        if (backup) {
            // Another instance's write holds the source for moments only; a lock held longer is
            // given up on, and the next backup will do.
            int step, tries = 0;
            // A step of -1 copies all remaining pages in one call. With 200 tries there are at
            // most 199 sleeps of 10 ms, about two seconds besides SQLite's own waiting.
            while (((step = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || step == SQLITE_LOCKED) &&
                   ++tries < 200)
                sqlite3_sleep(10);
            ok = step == SQLITE_DONE;
            // finish stands first in the expression so that it runs after a failed step too; it
            // releases the backup object.
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
        }
        if (!ok) logWarning("settings: cannot copy the store to %s (%s)", to.c_str(), sqlite3_errmsg(dest));
        // A backup is one file that needs no journal beside it to be read.
        ok = ok && sqlite3_exec(dest, "pragma journal_mode = delete", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close_v2(dest);
    return ok;
}
}  // namespace

Damage damageOf(const std::string& path) {
    Damage d;
    if (!(d.why = oddFile(path)).empty()) return d;
    for (const char* suffix : kJournalSuffixes) {
        if (!(d.why = oddFile(path + suffix)).empty()) {
            // Only a side file is odd here, so the main file's content may still serve.
            d.mainMayBeGood = true;
            return d;
        }
    }
    long long mainSize = sizeOf(path), walSize = sizeOf(path + "-wal");
    if (mainSize == 0 && walSize > 0) {
        d.why = "it is empty beside a journal of " + std::to_string(walSize) + " bytes";
        return d;
    }
    if (mainSize == 0 && newestBackupAge(path) >= 0) {
        d.why = "it is empty though backups of it exist";
        return d;
    }
    // Told here, not by SQLite: a connection to it would copy the journal into it on closing.
    if (mainSize > 0 && readAll(path, 16).compare(0, 16, std::string("SQLite format 3\0", 16)) != 0) {
        // The signature is 16 bytes with its closing zero, so a shorter file fails as well.
        d.why = "it is not a database";
        return d;
    }
    if (walSize > 0 && !inUseElsewhere(path)) {
        d.why = journalFault(path + "-wal");
        d.mainMayBeGood = !d.why.empty();
    }
    return d;
}

std::string setAside(const std::string& path, const std::string& why) {
    const std::string stamp = localTime(time(nullptr), "%Y%m%d-%H%M%S");
    std::string aside = path + ".damaged-" + stamp;
    // All three names must be free, since rename would replace what is there. When the plain stamp
    // is taken within the same second, "-2" is tried, then "-3".
    for (int n = 2; exists(aside) || exists(aside + "-wal") || exists(aside + "-shm"); ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    bool moved = false;
    // Each file keeps its suffix, so the set under the new name still fits together for SQLite.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::string from = path + suffix;
        if (!exists(from)) continue;
        if (rename(from.c_str(), (aside + suffix).c_str()) == 0) {
            moved = true;
        } else {
            logWarning("settings: %s is damaged (%s) and %s could not be set aside (%s)", path.c_str(),
                       why.c_str(), from.c_str(), strerror(errno));
            // After a partial move the new name is still returned, and the files not yet moved
            // stay under the old one.
            return moved ? aside : "";
        }
    }
    syncDirectoryOf(path);
    logWarning("settings: %s is damaged (%s); set aside as %s", path.c_str(), why.c_str(), aside.c_str());
    return aside;
}

std::string backupName(const std::string& path, int n) {
    return path + ".backup-" + std::to_string(n);
}

long long newestBackupAge(const std::string& path) {
    std::string newest = backupName(path, 1);
    if (sizeOf(newest) <= 0) return -1;
    // A clock set back would give a negative age, which callers would read as "no backup"; it is
    // raised to 0.
    return std::max<long long>(0, static_cast<long long>(time(nullptr) - modified(newest)));
}

std::string uniqueTemp(const std::string& file) {
    // The name repeats within one process, which is why users of it remove leftovers first.
    return file + ".tmp-" + std::to_string(static_cast<long>(getpid()));
}

bool makeBackup(sqlite3* db, const std::string& path) {
    const std::string temp = uniqueTemp(path + ".backup");
    removeDatabase(temp);
    // The copy is complete and synced before any generation moves, so a failure up to here costs
    // no earlier backup.
    if (!copyDatabase(db, temp) || !syncFile(temp)) {
        removeDatabase(temp);
        log("settings: no backup of %s made this time", path.c_str());
        return false;
    }
    // Runs from the oldest down: 2 replaces 3, then 1 replaces 2. The other direction would
    // overwrite 2 before it was saved. A generation that does not exist yet just makes its rename
    // fail.
    for (int n = kBackupGenerations; n > 1; --n)
        rename(backupName(path, n - 1).c_str(), backupName(path, n).c_str());
    if (rename(temp.c_str(), backupName(path, 1).c_str()) != 0) {
        removeDatabase(temp);
        return false;
    }
    syncDirectoryOf(path);
    return true;
}

std::string restoreNewest(const std::string& path, const std::string& asideMain, bool mainMayBeGood) {
    struct Candidate {
        std::string file;
        time_t when;
        bool isMain;
    };
    std::vector<Candidate> candidates;
    // The main file is tried through a copy, because usable opens read-write and the set-aside
    // original should stay as it was found.
    const std::string mainCopy = uniqueTemp(path + ".restore");
    removeDatabase(mainCopy);
    if (mainMayBeGood && !asideMain.empty() && copyBytes(asideMain, mainCopy))
        candidates.push_back({mainCopy, modified(asideMain), true});
    for (int n = 1; n <= kBackupGenerations; ++n)
        if (sizeOf(backupName(path, n)) > 0)
            candidates.push_back({backupName(path, n), modified(backupName(path, n)), false});
    // On equal times the insertion order holds: the main file first, then the lower generation.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.when > b.when; });
    std::string note;
    for (const Candidate& c : candidates) {
        if (!usable(c.file)) {
            log("settings: %s cannot serve to restore %s", c.isMain ? asideMain.c_str() : c.file.c_str(),
                path.c_str());
            continue;
        }
        sqlite3* source = nullptr;
        // Read-write: a copy of a main file in journal mode cannot be read without its index file.
        bool ok = sqlite3_open_v2(c.file.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  copyDatabase(source, path);
        sqlite3_close_v2(source);
        if (!ok) {
            // Clears a half-filled target so the next candidate starts from nothing.
            removeDatabase(path);
            continue;
        }
        const std::string when = localTime(c.when, "%Y-%m-%d %H:%M");
        // The student reads either that the records saved at that time or that the backup of that
        // time was restored. A non-empty note is also the sign of success tested below.
        note = c.isMain ? "已恢复 " + when + " 保存的记录。" : "已恢复 " + when + " 的备份。";
        logWarning("settings: restored %s from %s, as it was at %s", path.c_str(),
                   c.isMain ? (asideMain + " without its journal").c_str() : c.file.c_str(), when.c_str());
        break;
    }
    removeDatabase(mainCopy);
    if (note.empty())
        logWarning("settings: nothing to restore %s from; starting a fresh store", path.c_str());
    return note;
}

}  // namespace stage::storefiles
