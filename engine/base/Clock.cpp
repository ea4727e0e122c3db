/*
 * Gives milliseconds from the steady clock or, in virtual mode, from a counter that moves only
 * through advance.
 */
#include "base/Clock.h"

#include <chrono>
#include <cmath>

namespace stage::clock {
namespace {
bool g_virtual = false;
double g_virtualMs = 0;
}  // namespace

int64_t nowMs() {
    if (g_virtual) return static_cast<int64_t>(std::floor(g_virtualMs));
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void useVirtual(bool on) {
    g_virtual = on;
}
bool isVirtual() {
    return g_virtual;
}
void advance(double seconds) {
    // Fractions are kept: two steps of 1/60 s read as 33, not 32.
    g_virtualMs += seconds * 1000.0;
}

}  // namespace stage::clock
