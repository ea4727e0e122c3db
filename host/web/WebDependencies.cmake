# The libraries of the web build, made by tools/web_deps.sh from Debian's source packages into one
# prefix (QUORVEL_WEB_DEPS). Each gets the target name the desktop build has from pkg-config or
# find_package, so the engine's and the app's CMake files need no web branch. Linked by path: emcc's
# -lSDL2_mixer and the like would mean its ports, which download.
set(QUORVEL_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH
    "The prefix tools/web_deps.sh installs the web build's libraries into")
if(NOT EXISTS "${QUORVEL_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "web build: no libraries in ${QUORVEL_WEB_DEPS}; run tools/web_deps.sh (make web does)")
endif()

# name: the desktop's target name; include: under the prefix's include/; then the archives, in link order.
function(quorvel_web_target name include)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} INTERFACE "${QUORVEL_WEB_DEPS}/include/${include}")
  foreach(lib ${ARGN})
    if(NOT EXISTS "${QUORVEL_WEB_DEPS}/lib/${lib}")
      message(FATAL_ERROR "web build: ${QUORVEL_WEB_DEPS}/lib/${lib} is missing; run tools/web_deps.sh")
    endif()
    target_link_libraries(${name} INTERFACE "${QUORVEL_WEB_DEPS}/lib/${lib}")
  endforeach()
endfunction()

quorvel_web_target(PkgConfig::SDL2 SDL2 libSDL2.a)
quorvel_web_target(PkgConfig::SDL2_IMAGE SDL2 libSDL2_image.a)
quorvel_web_target(PkgConfig::SDL2_TTF SDL2 libSDL2_ttf.a libfreetype.a)
quorvel_web_target(PkgConfig::SDL2_MIXER SDL2 libSDL2_mixer.a)
quorvel_web_target(PkgConfig::SOUNDTOUCH soundtouch libSoundTouch.a)
quorvel_web_target(PkgConfig::MPG123 "" libmpg123.a)
quorvel_web_target(PkgConfig::UNIBREAK "" libunibreak.a)
quorvel_web_target(SQLite::SQLite3 "" libsqlite3.a)
# No recogniser in the browser (engine/speech says so when asked to score): an empty stand-in.
add_library(PkgConfig::POCKETSPHINX INTERFACE IMPORTED GLOBAL)
foreach(lib SDL2_IMAGE SDL2_TTF SDL2_MIXER)
  target_link_libraries(PkgConfig::${lib} INTERFACE PkgConfig::SDL2)
endforeach()
