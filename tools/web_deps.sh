#!/usr/bin/env bash
# Builds the web build's libraries with Debian's emscripten from Debian's source packages, at the
# versions the desktop build links (the installed binaries' source versions), into one prefix:
#   tools/web_deps.sh [DEPS_DIR]        (default build-web/deps)
# Each library is rebuilt only when its key changes: its version, its recipe below, and the keys of
# the libraries it is built against. Nothing is downloaded but the source packages (no emscripten
# ports: the compiler's cache is frozen, and they would fetch from the network).
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$(mkdir -p "${1:-$root/build-web/deps}" && cd "${1:-$root/build-web/deps}" && pwd)"
prefix="$deps/prefix"
src="$deps/src"
work="$deps/work"
stamps="$deps/stamps"
jobs="${JOBS:-$(nproc)}"
mkdir -p "$prefix/lib" "$prefix/include" "$src" "$work" "$stamps"
# emcc's own tools load acorn from where Debian installs node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export EM_FROZEN_CACHE=1

# The source version of the binary package the desktop build uses: the installed one, else the
# archive's candidate (as tools/build_sdl.sh takes the desktop's SDL libraries), without a binNMU's +bN.
desktop_version() {
    local v
    v="$(dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null)" || true
    [ -n "$v" ] || v="$(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)" { print $2 }')"
    if [ -z "$v" ]; then
        echo "web_deps: no version of $1 is installed or in the archive" >&2
        exit 1
    fi
    echo "${v%+b[0-9]*}"
}

# A suite that still has a source whose pinned version has left the archive. Kept in a private apt
# state under DEPS_DIR, so the system's own sources stay as they are.
fallback_suite=trixie
fallback_apt() {
    local dir="$deps/apt-$fallback_suite"
    if [ ! -f "$dir/ready" ]; then
        mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
        local uri
        uri="$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Sources' 2>/dev/null | grep -m1 '/debian/$' ||
            echo http://deb.debian.org/debian/)"
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $fallback_suite main" >"$dir/sources.list"
        apt-get -qq -o Dir::Etc::sourcelist="$dir/sources.list" -o Dir::Etc::sourceparts=- \
            -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o APT::Sandbox::User=root update >/dev/null
        touch "$dir/ready"
    fi
    local tool="$1"
    shift
    "$tool" -qq -o Dir::Etc::sourcelist="$dir/sources.list" -o Dir::Etc::sourceparts=- \
        -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o APT::Sandbox::User=root "$@"
}

# Unpacks the source package whose .dsc apt fetched into the current dir (apt checked the .dsc
# against the archive's signed index), its files checked against the .dsc's SHA-256 sums; an
# upstream signature (.asc) the archive no longer serves may be missing, nothing else.
unpack_dsc() {
    local dsc sum size file
    dsc="$(ls ./*.dsc 2>/dev/null | head -n1)"
    [ -n "$dsc" ] || return 1
    while read -r sum size file; do
        if [ ! -f "$file" ]; then
            case "$file" in *.asc) continue ;; esac
            return 1
        fi
        echo "$sum  $file" | sha256sum -c --quiet - >/dev/null || return 1
    done < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $1, $2, $3 }' "$dsc")
    dpkg-source --no-check -x "$dsc" unpacked >/dev/null 2>&1
}

# The upstream tarball of source package $1 at version $2 as the fallback suite lists it, checked
# against its SHA-256, unpacked into $3 (for a version whose Debian files are gone but whose
# upstream tarball is still in the pool).
fetch_orig() {
    local pkg="$1" ver="$2" into="$3" record file sum dir uri
    record="$(fallback_apt apt-cache showsrc "$pkg" | awk -v v="$ver" 'BEGIN { RS = "" } $0 ~ "\nVersion: " v "\n" { print; exit }')"
    dir="$(sed -n 's/^Directory: //p' <<<"$record")"
    read -r sum file < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 ~ /\.orig\.tar\./ { print $1, $3 }' <<<"$record")
    [ -n "$file" ] || return 1
    uri="$(awk '{ print $3 }' "$deps/apt-$fallback_suite/sources.list")"
    /usr/lib/apt/apt-helper -qq download-file "${uri%/}/$dir/$file" "$into/$file" "SHA256:$sum" >/dev/null || return 1
    mkdir -p "$into/unpacked"
    tar -xf "$into/$file" -C "$into/unpacked" --strip-components=1
}

# Unpacks source package $1 at version $2 (Debian's patches applied) and prints its directory. When
# that version's files are gone from the archive, the fallback suite's newest version is taken, as
# a whole source package or, failing that, its upstream tarball; either is said.
fetch() {
    local pkg="$1" ver="$2" dir="$src/$1_$2"
    if [ ! -d "$dir" ]; then
        local dl="$src/.download-$pkg"
        rm -rf "$dl" && mkdir -p "$dl"
        # A missing upstream signature (.asc) fails apt's download as a whole, though the sources
        # themselves arrived: unpack_dsc judges what did.
        apt_get_source() { apt-get source -qq -o APT::Sandbox::User=root --download-only "$1" >/dev/null 2>&1 || true; }
        if (cd "$dl" && apt_get_source "$pkg=$ver" && unpack_dsc); then
            :
        else
            local other
            other="$(fallback_apt apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -V | tail -n1)"
            [ -n "$other" ] || { echo "web_deps: no source of $pkg in the archive" >&2; return 1; }
            rm -rf "$dl" && mkdir -p "$dl"
            if (cd "$dl" && { fallback_apt apt-get source --download-only "$pkg=$other" >/dev/null 2>&1 || true; } &&
                unpack_dsc); then
                echo "web_deps: $pkg $ver is no longer in the archive; using $fallback_suite's $other" >&2
            elif fetch_orig "$pkg" "$other" "$dl"; then
                echo "web_deps: $pkg $ver is no longer in the archive, nor $fallback_suite's $other whole;" \
                    "using its upstream tarball (checked against the archive's SHA-256)" >&2
            else
                echo "web_deps: cannot fetch any source of $pkg" >&2
                return 1
            fi
        fi
        mv "$dl/unpacked" "$dir"
        rm -rf "$dl"
    fi
    echo "$dir"
}

cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2)

cmake_build() {
    local dir="$1" name="$2"
    shift 2
    rm -rf "$work/$name"
    emcmake cmake -S "$dir" -B "$work/$name" "${cmake_common[@]}" "$@" >"$work/$name.log" 2>&1
    cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1
    cmake --install "$work/$name" >>"$work/$name.log" 2>&1
}

build_freetype() {
    cmake_build "$1" freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2() {
    cmake_build "$1" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
}

# PNG (and JPEG) through the bundled stb decoder: no libpng to build.
build_sdl2_image() {
    cmake_build "$1" sdl2_image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
        -DSDL2IMAGE_WEBP=OFF
}

build_sdl2_ttf() {
    cmake_build "$1" sdl2_ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
}

# WAVE for the effect sounds and MP3 through the bundled dr_mp3, as tools/build_sdl.sh builds the
# desktop's (the page's plain play and the decode check; the panel reads files with libmpg123).
build_sdl2_mixer() {
    cmake_build "$1" sdl2_mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_MP3=ON \
        -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON
}

# The source package is SQLite's whole tree; its amalgamation is generated on the host (tclsh).
# One tab holds the database, so the locking is exclusive, which also keeps WAL's index in memory
# (the browser's file system has no shared memory to map).
build_sqlite3() {
    local b="$work/sqlite3"
    rm -rf "$b" && mkdir -p "$b"
    (cd "$b" && "$1/configure" --disable-tcl >"$b.log" 2>&1 && make -j "$jobs" sqlite3.c >>"$b.log" 2>&1)
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 \
        -DSQLITE_DEFAULT_MEMSTATUS=0 -c "$b/sqlite3.c" -o "$b/sqlite3.o" >>"$b.log" 2>&1
    emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
    cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
}

# Its build asks for -Ofast, which this clang refuses; the same optimisations by their own names.
build_soundtouch() {
    sed -i 's/-Ofast/-O3 -ffast-math/g' "$1/CMakeLists.txt"
    cmake_build "$1" soundtouch -DSOUNDSTRETCH=OFF -DSOUNDTOUCH_DLL=OFF -DOPENMP=OFF
}

# The library only (no programs, no audio output library), its generic decoder, no network streams.
# 1.31's CMake calls check_type_size without including it where the large-file test passes, and
# that check misreads sizes from a wasm object: wasm32's are given (long 4 bytes, off_t 8).
build_mpg123() {
    echo "include(CheckTypeSize)" >"$work/mpg123-include.cmake"
    cmake_build "$1/ports/cmake" mpg123 -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF -DNETWORK=OFF \
        -DCMAKE_PROJECT_INCLUDE="$work/mpg123-include.cmake" -DHAVE_SIZEOF_LONG=TRUE -DSIZEOF_LONG=4 \
        -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8
}

build_libunibreak() {
    local b="$work/libunibreak"
    rm -rf "$b" && mkdir -p "$b"
    local f objs=()
    for f in "$1"/src/*.c; do
        case "$(basename "$f")" in filter_dup.c | *test*.c) continue ;; esac
        emcc -O2 -I"$1/src" -c "$f" -o "$b/$(basename "$f" .c).o"
        objs+=("$b/$(basename "$f" .c).o")
    done
    emar rcs "$prefix/lib/libunibreak.a" "${objs[@]}"
    cp "$1"/src/*.h "$prefix/include/"
}

# name, source package, the desktop's binary package, the libraries it is built against.
libraries=(
    "freetype freetype libfreetype-dev"
    "sdl2 libsdl2 libsdl2-dev"
    "sdl2_image libsdl2-image libsdl2-image-dev sdl2"
    "sdl2_ttf libsdl2-ttf libsdl2-ttf-dev sdl2 freetype"
    "mpg123 mpg123 libmpg123-dev"
    "sdl2_mixer libsdl2-mixer libsdl2-mixer-dev sdl2"
    "sqlite3 sqlite3 libsqlite3-dev"
    "soundtouch soundtouch libsoundtouch-dev"
    "libunibreak libunibreak libunibreak-dev"
)
declare -A keys
built=0
for entry in "${libraries[@]}"; do
    read -r name pkg binary after <<<"$entry"
    ver="$(desktop_version "$binary")"
    key="$pkg=$ver $(declare -f "build_$name" cmake_build | sha1sum | cut -c1-12)"
    for d in $after; do key+=" ${keys[$d]}"; done
    keys[$name]="$(echo "$key" | sha1sum | cut -c1-16)"
    stamp="$stamps/$name"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${keys[$name]}" ]; then continue; fi
    dir="$(fetch "$pkg" "$ver")"
    echo "web_deps: building $name ($pkg $ver)"
    start=$SECONDS
    if ! "build_$name" "$dir"; then
        echo "web_deps: $name failed; its log is under $work/" >&2
        exit 1
    fi
    echo "${keys[$name]}" >"$stamp"
    echo "web_deps: $name done in $((SECONDS - start)) s"
    built=$((built + 1))
done
[ "$built" -gt 0 ] || echo "web_deps: all ${#libraries[@]} libraries current in $prefix"
