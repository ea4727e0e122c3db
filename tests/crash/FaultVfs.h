// A pass-through SQLite file layer for tests that counts every call that writes to a file (write,
// truncate, sync) and can kill the process at the N-th of them, fail them all as a full disk does,
// or cut the power at the N-th: every write since each file's last sync is undone, then the process
// is killed, as a machine losing power loses what sat in the disk's cache.
#pragma once

namespace faultvfs {

enum class Mode { Pass, KillAtCall, FailWrites, PowerCutAtCall };

// Makes the layer SQLite's default; later opens go through it. Idempotent.
void install();
// Sets the mode and resets the count; `call` is the 1-based call that KillAtCall dies in.
void set(Mode mode, long call = 0);
// Write calls since the last set().
long writeCalls();

}  // namespace faultvfs
