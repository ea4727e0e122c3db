// A pass-through SQLite file layer for tests that counts every call that writes to a file (write,
// truncate, sync) and can kill the process at the N-th of them or fail them all, as a full disk does.
#pragma once

namespace faultvfs {

enum class Mode { Pass, KillAtCall, FailWrites };

// Makes the layer SQLite's default; later opens go through it. Idempotent.
void install();
// Sets the mode and resets the count; `call` is the 1-based call that KillAtCall dies in.
void set(Mode mode, long call = 0);
// Write calls since the last set().
long writeCalls();

}  // namespace faultvfs
