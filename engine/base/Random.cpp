/*
 * Seeds the drand48 generator and records that in a flag; forget() clears the flag but leaves the
 * generator's state alone.
 */
#include "base/Random.h"

#include <stdlib.h>

namespace stage::random {

namespace {
bool gSeeded = false;
}  // namespace

void seed(long value) {
    srand48(value);
    gSeeded = true;
}

bool seeded() {
    return gSeeded;
}

void forget() {
    gSeeded = false;
}

}  // namespace stage::random
