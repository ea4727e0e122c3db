#!/usr/bin/env bash
# Compares the screens of two builds: runs the tour (and any extra scripts) on the commit BASE and
# on the working tree with the same seed, dumps the scene after every shot, and diffs the dumps
# node by node (texts, rects, tags, z, colours, images, state) and the logs.
#
#   tools/compare_scenes.sh BASE [SCRIPT...]
#
# BASE is any commit; its build is kept in build/compare/<sha>/ so a second run builds only what
# changed. The scripts default to BASE's scripts/tour.txt (the screens every change must keep) and
# the working tree's scripts/panels.txt (every panel and every way out of one) and
# scripts/notice.txt (the user-data notice); pass others to compare those instead. A script with
# the line "# compare: damaged user.sqlite" runs on a data directory whose user.sqlite is junk.
# The working tree is built in build/ as `make build-app` does; JOBS sets the build's jobs.
# Output: one line per difference, then a summary; exit 0 when nothing differs, 1 when something
# does, 2 on a usage or build error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
[ $# -ge 1 ] || { sed -n 2,15p "$0" | sed 's/^# \{0,1\}//'; exit 2; }
base=$(git rev-parse --verify "$1^{commit}") || { echo "compare: no such commit: $1" >&2; exit 2; }
shift
out="$top/build/compare"
mkdir -p "$out"
tree="$out/src-${base:0:12}"
bdir="$out/${base:0:12}"

if [ ! -d "$tree" ]; then
  git worktree add --detach "$tree" "$base" >/dev/null 2>&1 || { echo "compare: cannot check out $base" >&2; exit 2; }
fi
echo "compare: building ${base:0:12} in $bdir"
# SDL2 and its libraries as this tree's setup built them (a base from before them ignores the path).
cmake -S "$tree" -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SDL_PREFIX="$top/build-deps/prefix" \
  --no-warn-unused-cli >/dev/null
cmake --build "$bdir" -j "${JOBS:-$(nproc)}" --target quorvel assets >"$out/build-base.log" 2>&1 ||
  { tail -n 30 "$out/build-base.log"; echo "compare: the base did not build" >&2; exit 2; }
echo "compare: building the working tree in build/"
cmake --preset default >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target quorvel assets >"$out/build-head.log" 2>&1 ||
  { tail -n 30 "$out/build-head.log"; echo "compare: the working tree did not build" >&2; exit 2; }

scripts=("$@")
if [ ${#scripts[@]} -eq 0 ]; then
  scripts=("$tree/scripts/tour.txt")
  for extra in panels notice; do
    [ -f "$top/scripts/$extra.txt" ] && scripts+=("$top/scripts/$extra.txt")
  done
fi

run() { # run NAME BINARY ASSETS
  local name=$1 bin=$2 assets=$3
  rm -rf "$out/$name"
  mkdir -p "$out/$name"
  for s in "${scripts[@]}"; do
    local stem
    stem=$(basename "$s" .txt)
    mkdir -p "$out/$name/$stem"
    # After every shot, a dump of the same moment.
    sed -E 's/^shot[[:space:]]+(.*)\.png[[:space:]]*$/shot \1.png\ndump \1.json/' "$s" >"$out/$name/$stem.txt"
    mkdir -p "$out/$name/$stem-data"
    if grep -q '^# compare: damaged user.sqlite' "$s"; then
      printf 'not a database, left by a crash\n' >"$out/$name/$stem-data/user.sqlite"
    fi
    "$bin" --headless --script "$out/$name/$stem.txt" --shots "$out/$name/$stem" \
      --data "$out/$name/$stem-data" --assets "$assets" --seed 1 >"$out/$name/$stem.out" 2>&1 ||
      echo "compare: $name: $stem exited $?"
  done
}
run base "$bdir/quorvel" "$bdir/assets"
run head "$top/build/quorvel" "$top/build/assets"
python3 "$top/tools/compare_scenes.py" "$out/base" "$out/head"
