// The engine clock in milliseconds: monotonic on a device, virtual (advanced by the host) in headless runs.
#pragma once
#include <cstdint>

namespace stage::clock {

// Milliseconds since an arbitrary start; never goes backwards.
int64_t nowMs();
// Switches to a virtual clock that only moves through advance() (headless runs, tests).
void useVirtual(bool on);
bool isVirtual();
void advance(double seconds);

}  // namespace stage::clock
