#!/usr/bin/env bash
# A window at rest sleeps: on the main page, the paper list and a page, its main thread wakes a few
# times a second at most (a loop that kept animating would wake 60 times).
# Usage: idle_check.sh QUORVEL_BINARY WORK_DIR
set -uo pipefail
out=$(bash "$(dirname "$0")/../../tools/idle_wakeups.sh" "$1" "$2" 2)
rc=$?
[ $rc -eq 77 ] && exit 77
[ $rc -eq 0 ] || { echo "idle check: the measurement failed"; exit 1; }
echo "$out" | awk '{ print "idle check: " $1 ": " $2 " wake-ups a second"; if ($2 > 10) bad = 1 } END { exit bad }' ||
  { echo "idle check: a screen at rest keeps waking"; exit 1; }
