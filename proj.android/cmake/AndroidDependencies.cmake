# The native dependencies of the Android build, made from source checkouts (gradle.properties names
# them; app/build.gradle passes them on). Each ends up under the target name the desktop build gets
# from pkg-config or find_package, so the engine's and the app's CMake files need no Android branch.

function(quorvel_require_dir var what)
  if(NOT ${var} OR NOT IS_DIRECTORY "${${var}}")
    message(FATAL_ERROR "Android build: ${var} must name ${what} (set it in proj.android/gradle.properties)")
  endif()
endfunction()

# name: the desktop's target name (PkgConfig::<name>); the rest: what it stands for here.
function(quorvel_android_target name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(PkgConfig::${name} INTERFACE ${ARGN})
endfunction()

# A CMake project from the checkout named by `var`, whose target `target` stands for PkgConfig::<name>.
function(quorvel_android_checkout var what name target)
  quorvel_require_dir(${var} "${what}")
  add_subdirectory(${${var}} ${CMAKE_BINARY_DIR}/deps/${target} EXCLUDE_FROM_ALL)
  quorvel_android_target(${name} ${target})
endfunction()

# SDL2 stays a shared library: its Java glue registers its natives from libSDL2.so.
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
quorvel_android_checkout(SDL2_SOURCE_DIR "an SDL2 source checkout (sdl2.dir)" SDL2 SDL2)

# The satellite libraries are linked statically into libmain.so, with their built-in decoders only.
set(BUILD_SHARED_LIBS OFF)

set(SDL2IMAGE_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2IMAGE_BACKEND_STB ON CACHE BOOL "" FORCE)
foreach(format AVIF JPG JXL TIF WEBP)
  set(SDL2IMAGE_${format} OFF CACHE BOOL "" FORCE)
endforeach()
quorvel_android_checkout(SDL2_IMAGE_SOURCE_DIR
  "an SDL2_image source checkout (sdl2_image.dir)" SDL2_IMAGE SDL2_image)

set(SDL2TTF_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2TTF_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2TTF_HARFBUZZ OFF CACHE BOOL "" FORCE)
quorvel_android_checkout(SDL2_TTF_SOURCE_DIR
  "an SDL2_ttf source checkout with external/freetype (sdl2_ttf.dir)" SDL2_TTF SDL2_ttf)

set(SDL2MIXER_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_VENDORED OFF CACHE BOOL "" FORCE)
foreach(format CMD FLAC GME MOD MIDI OPUS VORBIS WAVPACK)
  set(SDL2MIXER_${format} OFF CACHE BOOL "" FORCE)
endforeach()
set(SDL2MIXER_MP3 ON CACHE BOOL "" FORCE)
# dr_mp3 in 2.6 (the desktop's decoder), minimp3 from 2.8 on.
set(SDL2MIXER_MP3_DRMP3 ON CACHE BOOL "" FORCE)
set(SDL2MIXER_MP3_MINIMP3 ON CACHE BOOL "" FORCE)
set(SDL2MIXER_MP3_MPG123 OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_WAVE ON CACHE BOOL "" FORCE)
quorvel_android_checkout(SDL2_MIXER_SOURCE_DIR
  "an SDL2_mixer source checkout (sdl2_mixer.dir)" SDL2_MIXER SDL2_mixer)

# SoundTouch (time-stretching of the listening audio): its own CMake project, float samples, without
# its command-line tool.
set(SOUNDSTRETCH OFF CACHE BOOL "" FORCE)
set(SOUNDTOUCH_DLL OFF CACHE BOOL "" FORCE)
set(INTEGER_SAMPLES OFF CACHE BOOL "" FORCE)
quorvel_android_checkout(SOUNDTOUCH_SOURCE_DIR
  "a SoundTouch source checkout, 2.3 or later (soundtouch.dir)" SOUNDTOUCH SoundTouch)

# libmpg123 (the listening audio read as it plays, for spans, seeks and speeds): its CMake port, the
# library only.
set(BUILD_PROGRAMS OFF CACHE BOOL "" FORCE)
set(BUILD_LIBOUT123 OFF CACHE BOOL "" FORCE)
quorvel_require_dir(MPG123_SOURCE_DIR "an mpg123 source checkout, 1.29 or later (mpg123.dir)")
add_subdirectory(${MPG123_SOURCE_DIR}/ports/cmake ${CMAKE_BINARY_DIR}/deps/mpg123 EXCLUDE_FROM_ALL)
quorvel_android_target(MPG123 libmpg123)

# libunibreak: plain C, built from its sources (the two helper programs left out).
quorvel_require_dir(UNIBREAK_SOURCE_DIR "a libunibreak source checkout (libunibreak.dir)")
file(GLOB unibreak_sources ${UNIBREAK_SOURCE_DIR}/src/*.c)
list(FILTER unibreak_sources EXCLUDE REGEX "/(filter_dup|test_skeleton)\\.c$")
add_library(quorvel_unibreak STATIC ${unibreak_sources})
target_include_directories(quorvel_unibreak PUBLIC ${UNIBREAK_SOURCE_DIR}/src)
quorvel_android_target(UNIBREAK quorvel_unibreak)

# SQLite from its amalgamation, under the name find_package(SQLite3) gives.
quorvel_require_dir(SQLITE_AMALGAMATION_DIR "a directory with sqlite3.c and sqlite3.h (sqlite.dir)")
add_library(quorvel_sqlite3 STATIC ${SQLITE_AMALGAMATION_DIR}/sqlite3.c)
target_include_directories(quorvel_sqlite3 PUBLIC ${SQLITE_AMALGAMATION_DIR})
target_compile_definitions(quorvel_sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=1)
add_library(SQLite::SQLite3 INTERFACE IMPORTED GLOBAL)
target_link_libraries(SQLite::SQLite3 INTERFACE quorvel_sqlite3)

# 跟读's recogniser: pocketsphinx over sphinxbase, the 5prealpha sources Debian packages, plain C built
# from their sources without the audio-device library, the programs and the tests. Their configure
# step only writes the sizes of the integer types, which every Android ABI's NDK gives alike.
quorvel_require_dir(SPHINXBASE_SOURCE_DIR "a sphinxbase 5prealpha source checkout (sphinxbase.dir)")
quorvel_require_dir(POCKETSPHINX_SOURCE_DIR "a pocketsphinx 5prealpha source checkout (pocketsphinx.dir)")
set(sphinx_generated ${CMAKE_BINARY_DIR}/deps/sphinx/include)
file(WRITE ${sphinx_generated}/sphinx_config.h
  "#define SIZEOF_LONG __SIZEOF_LONG__\n#define HAVE_LONG_LONG 1\n#define SIZEOF_LONG_LONG 8\n")
file(WRITE ${sphinx_generated}/config.h "#define HAVE_UNISTD_H 1\n#define HAVE_SYS_STAT_H 1\n")
file(GLOB sphinxbase_sources ${SPHINXBASE_SOURCE_DIR}/src/libsphinxbase/fe/*.c
  ${SPHINXBASE_SOURCE_DIR}/src/libsphinxbase/feat/*.c ${SPHINXBASE_SOURCE_DIR}/src/libsphinxbase/lm/*.c
  ${SPHINXBASE_SOURCE_DIR}/src/libsphinxbase/util/*.c)
add_library(quorvel_sphinxbase STATIC ${sphinxbase_sources})
target_include_directories(quorvel_sphinxbase PUBLIC ${sphinx_generated} ${SPHINXBASE_SOURCE_DIR}/include
  ${SPHINXBASE_SOURCE_DIR}/include/sphinxbase)
target_compile_definitions(quorvel_sphinxbase PRIVATE HAVE_CONFIG_H)
file(GLOB pocketsphinx_sources ${POCKETSPHINX_SOURCE_DIR}/src/libpocketsphinx/*.c)
add_library(quorvel_pocketsphinx STATIC ${pocketsphinx_sources})
target_include_directories(quorvel_pocketsphinx PUBLIC ${POCKETSPHINX_SOURCE_DIR}/include)
target_compile_definitions(quorvel_pocketsphinx PRIVATE HAVE_CONFIG_H)
target_link_libraries(quorvel_pocketsphinx PUBLIC quorvel_sphinxbase m)
quorvel_android_target(POCKETSPHINX quorvel_pocketsphinx)

# Fonts: the engine reads the system font folder itself on Android; no fontconfig is needed.
