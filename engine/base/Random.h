// The process's random draws (drand48 and friends) are seeded in one place, once: a seed given by
// the host or a test session stands, and the launch seeds from the time only when none was given.
#pragma once

namespace stage::random {

void seed(long value);
// True once seed() ran (until forget()).
bool seeded();
// A finished session lets the next launch seed again.
void forget();

}  // namespace stage::random
