// What the Android host uses of SDL's Android API beyond desktop SDL, for building it into the JVM test.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
const char* SDL_AndroidGetInternalStoragePath(void);
#ifdef __cplusplus
}
#endif
