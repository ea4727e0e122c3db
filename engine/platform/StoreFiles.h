// The files of the student's database seen from outside SQLite: what is wrong with them before they
// are opened, setting them aside whole, and the rolling backups beside them. SQLite alone would take a
// cut main file for a new database and a damaged journal for an empty one, and silently drop both.
#pragma once
#include <string>

struct sqlite3;

namespace stage::storefiles {

struct Damage {
    std::string why;             // empty: nothing found
    bool mainMayBeGood = false;  // only the journal is at fault: the main file may still serve
};
// Why the store at `path` (with its "-wal" and "-shm") must not be opened as it is: one of its files
// is not a regular file (a directory, a FIFO, a dangling link), the main file is empty though a
// journal or a backup holds data, or the journal's committed frames are damaged.
Damage damageOf(const std::string& path);

// Renames the main file, "-wal" and "-shm" (those that exist) to `path`.damaged-YYYYMMDD-HHMMSS
// (+ the suffix); nothing is deleted. Returns the new main name, or empty when nothing could be moved.
std::string setAside(const std::string& path, const std::string& why);

// Generation `n` (1 = newest) of the backups of `path`.
std::string backupName(const std::string& path, int n);
constexpr int kBackupGenerations = 3;
// Seconds since the newest backup was made, or -1 when there is none.
long long newestBackupAge(const std::string& path);
// Copies the open database `db` (at `path`) into a new newest backup with SQLite's online backup
// API, shifting the older generations down. A failure is logged and leaves the earlier ones be.
bool makeBackup(sqlite3* db, const std::string& path);

// Fills the fresh, empty database at `path` from the newest good copy among the damaged store's main
// file `asideMain` (when its own content may be good: only its journal was damaged) and the backups.
// Returns what was restored and from when, for the student ("" when nothing could be).
std::string restoreNewest(const std::string& path, const std::string& asideMain, bool mainMayBeGood);

// A name beside `file` no other process uses at the same time: `file`.tmp-PID.
std::string uniqueTemp(const std::string& file);

}  // namespace stage::storefiles
