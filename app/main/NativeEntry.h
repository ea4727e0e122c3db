// The native side's entry points, one declaration for every host (the desktop program, Android's
// libmain.so, a browser build): the host glue calls them before the engine runner launches.
#pragma once

extern "C" {
// Called once by the host glue when the native side starts: logs its name and creates the app.
void quorvel_native_start();
// Host flag --seed: reproducible draws.
void quorvel_set_seed(long seed);
}
