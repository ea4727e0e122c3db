/*
 * Puts a thin wrapper around SQLite's default VFS, so that every open file is a File that forwards
 * its calls to the real handle behind it. Writes, truncates and syncs first pass through
 * writeCall(), which counts them and may kill the process or refuse the call. In PowerCutAtCall
 * mode remember() also saves what each change replaces, a successful sync drops those records, and
 * cutPower() plays back the ones left. The mode, the counter and the list of open files are
 * globals shared by all connections. install() has to come before the opens to be watched, and
 * set() just before the work to be counted.
 */
#include "crash/FaultVfs.h"

#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace faultvfs {
namespace {

// What a write or truncate since the file's last sync replaced, to be put back at a power cut.
struct Undo {
    sqlite3_int64 offset;
    std::vector<char> old;  // the bytes below sizeBefore that the call overwrote or cut off
    // Restoring this size removes bytes the call appended, which have no old content to write
    // back.
    sqlite3_int64 sizeBefore;
};

// base must stay the first member, because SQLite hands back a sqlite3_file pointer that is cast
// to File. SQLite allocates this as raw memory and runs no constructor, so the undo list is held
// by pointer and created in xOpen().
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    std::vector<Undo>* unsynced;
};

std::vector<File*> openFiles;

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;
Mode mode = Mode::Pass;
// Compared after calls is raised, so the first call is 1 and the default 0 matches none.
long killAt = 0;
long calls = 0;

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// Undoes newest first, so overlapping changes end at the oldest content. Example: an empty file
// gets 100 bytes at 0, then 50 at 80. Undoing the second puts back 20 bytes at 80 and cuts the
// size to 100; undoing the first cuts it to 0. It uses the real methods directly, so the restoring
// is neither counted nor recorded.
void cutPower() {
    for (File* f : openFiles) {
        sqlite3_file* r = f->real;
        for (auto it = f->unsynced->rbegin(); it != f->unsynced->rend(); ++it) {
            if (!it->old.empty())
                r->pMethods->xWrite(r, it->old.data(), static_cast<int>(it->old.size()), it->offset);
            r->pMethods->xTruncate(r, it->sizeBefore);
        }
    }
    // A kill alone leaves finished writes in the system's cache, where the next process still sees
    // them; hence the undoing first. SIGKILL cannot be caught, so no SQLite cleanup runs.
    raise(SIGKILL);
}

// True when the call must fail.
bool writeCall() {
    // Counted before the checks and before the real call, so the call that dies never reaches the
    // file. Refused calls count too.
    ++calls;
    if (mode == Mode::KillAtCall && calls == killAt) raise(SIGKILL);
    if (mode == Mode::PowerCutAtCall && calls == killAt) cutPower();
    return mode == Mode::FailWrites;
}

// Must run before the real call, while the old bytes and size can still be read. Only
// PowerCutAtCall pays for these extra reads.
void remember(sqlite3_file* f, sqlite3_int64 from, sqlite3_int64 to) {
    if (mode != Mode::PowerCutAtCall) return;
    auto* file = reinterpret_cast<File*>(f);
    sqlite3_file* r = file->real;
    Undo undo{from, {}, 0};
    r->pMethods->xFileSize(r, &undo.sizeBefore);
    // Bytes past the end have nothing to save. With a file of 4096 bytes, a write from 4000 to
    // 4200 saves 96 bytes and the size 4096; a pure append saves only the size.
    sqlite3_int64 end = std::min(to, undo.sizeBefore);
    if (end > from) {
        undo.old.resize(static_cast<size_t>(end - from));
        r->pMethods->xRead(r, undo.old.data(), static_cast<int>(undo.old.size()), from);
    }
    file->unsynced->push_back(std::move(undo));
}

int xClose(sqlite3_file* f) {
    auto* file = reinterpret_cast<File*>(f);
    // Leaves the list before its memory goes, since set() and cutPower() follow every pointer in
    // it.
    openFiles.erase(std::remove(openFiles.begin(), openFiles.end(), file), openFiles.end());
    delete file->unsynced;
    sqlite3_file* r = real(f);
    int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), buf, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    if (writeCall()) return SQLITE_FULL;
    remember(f, offset, offset + amount);
    return real(f)->pMethods->xWrite(real(f), buf, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (writeCall()) return SQLITE_FULL;
    // The open upper end is clamped to the file size, so the whole tail being cut off is saved.
    remember(f, size, INT64_MAX);
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (writeCall()) return SQLITE_IOERR_FSYNC;
    int rc = real(f)->pMethods->xSync(real(f), flags);
    // Only a sync that succeeded makes the changes durable; after a failed one they can still be
    // undone.
    if (rc == SQLITE_OK) reinterpret_cast<File*>(f)->unsynced->clear();
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int lock) {
    return real(f)->pMethods->xLock(real(f), lock);
}
int xUnlock(sqlite3_file* f, int lock) {
    return real(f)->pMethods->xUnlock(real(f), lock);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), offset, p);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose() only when pMethods is set, so null here keeps a failed open from being
    // closed.
    file->base.pMethods = nullptr;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs->szOsFile));
    if (!file->real) return SQLITE_NOMEM;
    memset(file->real, 0, static_cast<size_t>(realVfs->szOsFile));
    int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
    // Tests pMethods rather than rc, because a VFS may set it even when the open fails, and SQLite
    // then still calls xClose(), which needs the undo list and the real handle.
    if (file->real->pMethods) {
        // Follows the real file's version, so SQLite does not call shared-memory or fetch methods
        // that the real file lacks.
        methods.iVersion = file->real->pMethods->iVersion;
        file->base.pMethods = &methods;
        file->unsynced = new std::vector<Undo>();
        openFiles.push_back(file);
    } else {
        sqlite3_free(file->real);
    }
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return realVfs->xDelete(realVfs, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs->xAccess(realVfs, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return realVfs->xRandomness(realVfs, n, out);
}
int xSleep(sqlite3_vfs*, int us) {
    return realVfs->xSleep(realVfs, us);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return realVfs->xCurrentTime(realVfs, out);
}
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return realVfs->xGetLastError(realVfs, n, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return realVfs->xCurrentTimeInt64(realVfs, out);
}
}  // namespace

void install() {
    // After the first call the default VFS is this layer itself; finding it again would make every
    // call forward to itself without end.
    if (realVfs) return;
    realVfs = sqlite3_vfs_find(nullptr);
    methods = sqlite3_io_methods{3,
                                 xClose,
                                 xRead,
                                 xWrite,
                                 xTruncate,
                                 xSync,
                                 xFileSize,
                                 xLock,
                                 xUnlock,
                                 xCheckReservedLock,
                                 xFileControl,
                                 xSectorSize,
                                 xDeviceCharacteristics,
                                 xShmMap,
                                 xShmLock,
                                 xShmBarrier,
                                 xShmUnmap,
                                 xFetch,
                                 xUnfetch};
    memset(&vfs, 0, sizeof vfs);
    // Version 2 tells SQLite that xCurrentTimeInt64 is present.
    vfs.iVersion = 2;
    // SQLite reserves this many bytes for each file it opens, which is what lets xOpen() treat the
    // memory as a File.
    vfs.szOsFile = static_cast<int>(sizeof(File));
    vfs.mxPathname = realVfs->mxPathname;
    vfs.zName = "fault";
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&vfs, 1);
}

void set(Mode m, long call) {
    // Forgets earlier changes, so a power cut undoes only what was written after this call.
    for (File* f : openFiles) f->unsynced->clear();
    mode = m;
    killAt = call;
    calls = 0;
}

// Counts in every mode, Pass included, so a trial run gives the range of values worth passing to
// set() as the call to die in.
long writeCalls() {
    return calls;
}

}  // namespace faultvfs
