#!/usr/bin/env bash
# Wake-ups a second of the app at rest in a real X window (Xvfb and a window manager): on the main
# page, on the paper list and on a Section A page, each after a settling pause, counted as the context
# switches of the process (its main thread from /proc/PID/status, and every thread together) over
# SECONDS; then, for reference, the same page while its player plays (a per-frame step ticking).
# Prints one line per screen: "NAME main-thread-per-second all-threads-per-second" (main, list, page,
# playing).
# Needs Xvfb, xdotool and a window manager; exits 77 (skipped) where one is missing.
# Usage: idle_wakeups.sh QUORVEL_BINARY WORK_DIR [SECONDS]
set -uo pipefail
app="$1"
work="$2"
seconds="${3:-5}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idle wake-ups skipped: $tool is not installed" >&2; exit 77; }
done
wm=""
for candidate in openbox fluxbox icewm twm; do
  if command -v "$candidate" >/dev/null; then wm="$candidate"; break; fi
done
[ -n "$wm" ] || { echo "idle wake-ups skipped: no window manager installed" >&2; exit 77; }

rm -rf "$work"
mkdir -p "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "idle wake-ups: $*" >&2
  exit 1
}
wait_for() {
  for _ in $(seq 1 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

display=""
for n in $(seq 101 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free display number"
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
wait_for xdotool getdisplaygeometry || fail "Xvfb did not start"
"$wm" >"$work/wm.log" 2>&1 &
pids+=($!)
sleep 0.5

unset SDL_VIDEODRIVER
SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$app" --data "$work/data" >"$work/stdout.log" 2>"$work/stderr.log" &
app_pid=$!
pids+=($app_pid)
wait_for xdotool search --onlyvisible --name "Quorvel" || fail "no window appeared"
win=$(xdotool search --onlyvisible --name "Quorvel" | head -n 1)

to_window() {
  local line
  line=$(grep -F "view: the frame is drawn at" "$work/data/quorvel.log" | tail -n 1)
  read -r fw fh fx fy <<<"$(echo "$line" | sed -E 's/.* at ([0-9]+)x([0-9]+) from \(([0-9]+), ([0-9]+)\).*/\1 \2 \3 \4/')"
  wx=$((fx + $1 * fw / 640))
  wy=$((fy + (960 - $2) * fh / 960))
}
# A click, then the pointer off the window: its motion would be events of their own.
click_at() {
  to_window "$1" "$2"
  xdotool mousemove --window "$win" "$wx" "$wy" click 1
  xdotool mousemove 1360 760
}
switches() {
  local total=0 main
  main=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s }' "/proc/$app_pid/status")
  for task in /proc/"$app_pid"/task/*/status; do
    total=$((total + $(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s }' "$task")))
  done
  echo "$main $total"
}
measure() {
  sleep 1.5
  kill -0 "$app_pid" 2>/dev/null || fail "the app is gone"
  read -r main0 all0 <<<"$(switches)"
  sleep "$seconds"
  read -r main1 all1 <<<"$(switches)"
  awk -v n="$1" -v m=$((main1 - main0)) -v a=$((all1 - all0)) -v s="$seconds" \
    'BEGIN { printf "%s %.1f %.1f\n", n, m / s, a / s }'
}

xdotool mousemove 1360 760
measure main
click_at 320 575
measure list
click_at 131 760
measure page
click_at 50 810
measure playing
xdotool windowclose "$win" 2>/dev/null || kill "$app_pid"
