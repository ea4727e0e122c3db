#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_ttf and SDL2_mixer from Debian's source packages (the versions of the
# installed -dev packages, Debian's patches applied), as static libraries with only what the app uses:
# images as PNG through libpng (and BMP, which needs nothing), text through FreeType (no HarfBuzz, as on Android), sound as WAV and
# MP3 through the mixer's bundled dr_mp3; SDL loads its display and sound backends (X11, Wayland,
# PulseAudio, PipeWire, ALSA) when it opens them, as upstream does. Debian's binary packages link all of
# those and the mixer's MIDI, MOD, Opus, Vorbis and FLAC stacks (FluidSynth with GLib, JACK, readline)
# into every start.
#
# The sources come through apt-get source with a private apt state (deb-src lines for the archives the
# system already uses, its trusted keys), so the system's apt configuration is left as it is. The
# result is kept in build-deps/ (prefix/ the libraries, src/ the unpacked sources, which the Android
# and web builds can take as their checkouts) and made again only when this script changes.
# Usage: build_sdl.sh [JOBS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build-deps"
prefix="$deps/prefix"
jobs="${1:-$(nproc)}"
recipe="$(sha256sum "$0" | cut -d' ' -f1)"
mkdir -p "$deps"
exec 9>"$deps/.lock"
flock 9
if [ -f "$prefix/.recipe" ] && [ "$(cat "$prefix/.recipe")" = "$recipe" ]; then
  exit 0
fi
echo "setup: building SDL2 and its image, font and mixer libraries from Debian's sources (once, into build-deps/)"

apt_dir="$deps/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' | sort -u |
  while read -r uri release component; do echo "deb-src $uri $release $component"; done >"$apt_dir/sources.list"
[ -s "$apt_dir/sources.list" ] || {
  echo "setup: apt knows no archive to take the SDL sources from" >&2
  exit 1
}
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update >/dev/null

# source package: the -dev binary package whose version it must match
packages=(libsdl2:libsdl2-dev libsdl2-image:libsdl2-image-dev libsdl2-ttf:libsdl2-ttf-dev
  libsdl2-mixer:libsdl2-mixer-dev)
rm -rf "$deps/src" "$deps/work" "$prefix"
mkdir -p "$deps/src" "$deps/work"
declare -A dirs
for entry in "${packages[@]}"; do
  source="${entry%%:*}"
  binary="${entry#*:}"
  version="$(dpkg-query -W -f='${Version}' "$binary" 2>/dev/null || true)"
  [ -n "$version" ] || version="$(apt-cache policy "$binary" | awk '/Candidate:/ { print $2 }')"
  version="${version%+b[0-9]*}"
  # An installed version the archive no longer serves gives way to the archive's own.
  (cd "$deps/src" && { apt-get "${apt_options[@]}" -qq source --download-only "$source=$version" ||
    apt-get "${apt_options[@]}" -qq source --download-only "$source"; } >/dev/null 2>&1) || {
    echo "setup: apt-get source $source failed" >&2
    exit 1
  }
  dsc="$(ls "$deps/src/${source}_"*.dsc | head -n 1)"
  dir="$deps/src/$source"
  dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
  rm -f "$deps/src/${source}_"*
  dirs[$source]="$dir"
done

cmake_build() {
  local name="$1" dir="$2"
  shift 2
  cmake -S "$dir" -B "$deps/work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF \
    -Wno-dev "$@" >"$deps/work/$name.log" 2>&1 &&
    cmake --build "$deps/work/$name" -j "$jobs" >>"$deps/work/$name.log" 2>&1 &&
    cmake --install "$deps/work/$name" >>"$deps/work/$name.log" 2>&1 || {
    echo "setup: building $name failed; the last lines of $deps/work/$name.log:" >&2
    tail -n 30 "$deps/work/$name.log" >&2
    exit 1
  }
}

off() { for o in "$@"; do echo "-D$o=OFF"; done; }

cmake_build sdl2 "${dirs[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF \
  $(off SDL_LIBSAMPLERATE SDL_JACK SDL_ESD SDL_ARTS SDL_NAS SDL_SNDIO SDL_FUSIONSOUND SDL_RPATH)
cmake_build sdl2_image "${dirs[libsdl2-image]}" -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
  $(off SDL2IMAGE_SAMPLES SDL2IMAGE_TESTS SDL2IMAGE_VENDORED SDL2IMAGE_BACKEND_STB SDL2IMAGE_AVIF \
    SDL2IMAGE_GIF SDL2IMAGE_JPG SDL2IMAGE_JXL SDL2IMAGE_LBM SDL2IMAGE_PCX SDL2IMAGE_PNM \
    SDL2IMAGE_QOI SDL2IMAGE_SVG SDL2IMAGE_TGA SDL2IMAGE_TIF SDL2IMAGE_WEBP SDL2IMAGE_XCF SDL2IMAGE_XPM \
    SDL2IMAGE_XV)
cmake_build sdl2_ttf "${dirs[libsdl2-ttf]}" $(off SDL2TTF_SAMPLES SDL2TTF_VENDORED SDL2TTF_HARFBUZZ)
cmake_build sdl2_mixer "${dirs[libsdl2-mixer]}" -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_WAVE=ON \
  $(off SDL2MIXER_SAMPLES SDL2MIXER_VENDORED SDL2MIXER_DEPS_SHARED SDL2MIXER_CMD SDL2MIXER_FLAC SDL2MIXER_MOD \
    SDL2MIXER_MIDI SDL2MIXER_OPUS SDL2MIXER_VORBIS SDL2MIXER_MP3_MPG123)
rm -rf "$deps/work"
echo "$recipe" >"$prefix/.recipe"
