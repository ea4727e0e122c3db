#!/usr/bin/env bash
# Installs the Debian packages one job needs, only those missing, then builds SDL2 and its libraries
# from Debian's sources once (tools/build_sdl.sh):
#   run   build the app and its assets, and run it (the default)
#   test  all of run, plus the test and benchmark frameworks, a JDK for the JNI tests, clang for the
#         fuzz target, Xvfb, xdotool and a window manager for the real-window check, and the
#         recogniser's command-line tools that tools/measure_audio.py scores the voices with
#   web   all of run, plus Debian's emscripten and chromium, the tools that unpack and prepare the
#         dependencies' source packages (dpkg-dev, tcl for SQLite's amalgamation), fonttools for the
#         font subset and websocket-client for the browser test; and deb-src entries for the archive
#         the binaries come from
set -euo pipefail
job="${1:-run}"
run_packages=(
  g++ cmake ninja-build pkg-config make python3
  libsdl2-dev libpng-dev libfreetype-dev dpkg-dev
  libfontconfig-dev libunibreak-dev libsqlite3-dev sqlite3 libsoundtouch-dev libmpg123-dev
  fonts-liberation fonts-wqy-zenhei
  flite festival festvox-us-slt-hts sox libsox-fmt-mp3 lame
  libpocketsphinx-dev pocketsphinx-en-us
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  clang libclang-rt-14-dev clang-format
  xvfb xdotool openbox x11-utils
  pocketsphinx
)
web_packages=(
  emscripten chromium dpkg-dev tcl python3-fonttools python3-websocket
)
case "$job" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  web) packages=("${run_packages[@]}" "${web_packages[@]}") ;;
  *)
    echo "setup: unknown job \"$job\" (run, test or web)" >&2
    exit 2
    ;;
esac
# The web build compiles its libraries from the source packages of the same archive as the
# desktop's binaries, so apt needs that archive's deb-src entries (added once, beside the deb ones).
if [ "$job" = web ] && ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  src=/etc/apt/sources.list.d/quorvel-deb-src.sources
  echo "setup: adding deb-src entries ($src)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$src" ] || awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/deb-src/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done | $SUDO tee "$src" >/dev/null
  if grep -q '^deb ' /etc/apt/sources.list 2>/dev/null; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | $SUDO tee "${src%.sources}.list" >/dev/null
  fi
  $SUDO apt-get update -qq >/dev/null
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
bash "$(dirname "$0")/build_sdl.sh" "${JOBS:-$(nproc)}"
