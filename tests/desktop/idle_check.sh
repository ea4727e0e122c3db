#!/usr/bin/env bash
# A window at rest sleeps: on the main page, the paper list and a page, its main thread wakes a few
# times a second at most (a loop that kept animating would wake 60 times), and it ticks again while
# the page's player plays.
# Usage: idle_check.sh QUORVEL_BINARY WORK_DIR
set -uo pipefail
out=$(bash "$(dirname "$0")/../../tools/idle_wakeups.sh" "$1" "$2" 2)
rc=$?
[ $rc -eq 77 ] && exit 77
[ $rc -eq 0 ] || { echo "idle check: the measurement failed"; exit 1; }
# The page playing is the measurement's own check: its player's per-frame step keeps the loop ticking.
echo "$out" | awk '{ print "idle check: " $1 ": " $2 " wake-ups a second"
                     if ($1 == "playing") { if ($2 < 20) bad = 1 } else if ($2 > 10) bad = 1 }
                   END { exit bad }' ||
  { echo "idle check: a screen at rest keeps waking, or a playing page does not tick"; exit 1; }
