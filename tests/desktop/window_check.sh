#!/usr/bin/env bash
# The app in a real X window, driven like a user with xdotool: the window's title, the first click
# into an unfocused window landing, the wheel scrolling the paper list, Esc going back, and a resize
# that draws the frame uniformly scaled with bars (clicks still landing where the frame is drawn).
# Needs Xvfb, xdotool, a window manager and xmessage; exits 77 (skipped) where one is missing.
# Usage: window_check.sh QUORVEL_BINARY WORK_DIR
set -uo pipefail
app="$1"
work="$2"
for tool in Xvfb xdotool xmessage; do
  command -v "$tool" >/dev/null || { echo "window check skipped: $tool is not installed"; exit 77; }
done
wm=""
for candidate in openbox fluxbox icewm twm; do
  if command -v "$candidate" >/dev/null; then wm="$candidate"; break; fi
done
[ -n "$wm" ] || { echo "window check skipped: no window manager installed"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "window check: $*"
  echo "--- log ---"
  tail -n 30 "$work/data/quorvel.log" 2>/dev/null
  exit 1
}
# Waits up to about 10 s for a command to succeed.
wait_for() {
  for _ in $(seq 1 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
log_has() { grep -qF -- "$1" "$work/data/quorvel.log"; }
log_count() { grep -cF -- "$1" "$work/data/quorvel.log"; }

# A display number no other server holds.
display=""
for n in $(seq 71 99); do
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
SDL_AUDIODRIVER=dummy "$app" --data "$work/data" >"$work/stdout.log" 2>"$work/stderr.log" &
app_pid=$!
pids+=($app_pid)
wait_for xdotool search --onlyvisible --name "Quorvel" || fail "no window appeared"
win=$(xdotool search --onlyvisible --name "Quorvel" | head -n 1)

title=$(xdotool getwindowname "$win")
case "$title" in
  "Quorvel 听力"*) ;;
  *) fail "the title is \"$title\"" ;;
esac

# Design points (640 x 960, y up) to window pixels, from where the log says the frame is drawn.
to_window() {
  local line geom
  line=$(grep -F "view: the frame is drawn at" "$work/data/quorvel.log" | tail -n 1)
  read -r fw fh fx fy <<<"$(echo "$line" | sed -E 's/.* at ([0-9]+)x([0-9]+) from \(([0-9]+), ([0-9]+)\).*/\1 \2 \3 \4/')"
  wx=$(( fx + $1 * fw / 640 ))
  wy=$(( fy + (960 - $2) * fh / 960 ))
}
click_at() {
  to_window "$1" "$2"
  xdotool mousemove --window "$win" "$wx" "$wy" click 1
  sleep 0.5
}

# The first click while another window has the focus: it opens the paper list, so the second one
# picks the Section A row of the newest paper there.
xmessage -geometry 200x100+0+0 "other window" >"$work/xmessage.log" 2>&1 &
pids+=($!)
wait_for xdotool search --onlyvisible --name "xmessage" || fail "xmessage did not start"
other=$(xdotool search --onlyvisible --name "xmessage" | head -n 1)
xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus --sync "$other"
sleep 0.3
[ "$(xdotool getwindowfocus)" != "$win" ] || fail "the app window kept the focus"
click_at 320 575
click_at 131 760
log_has "select child start index = 1" || fail "the first click into the unfocused window was lost"

# Esc leaves the practice frame for the list; the wheel scrolls the list to its bottom and opens no row.
xdotool key --window "$win" Escape
sleep 0.5
to_window 320 500
xdotool mousemove --window "$win" "$wx" "$wy"
xdotool click --repeat 80 --delay 5 5
sleep 0.5
log_has "SCROLL_TO_BOTTOM" || fail "the wheel did not scroll the paper list"
[ "$(log_count "select child start index")" -eq 1 ] || fail "the wheel selected a row"

# A wide window: the frame keeps its shape, centred between bars, and a click on the list's Back
# (drawn where the frame now is) lands.
xdotool windowsize --sync "$win" 1000 600 2>/dev/null || xdotool windowsize "$win" 1000 600
sleep 1
line=$(grep -F "view: the frame is drawn at" "$work/data/quorvel.log" | tail -n 1)
read -r fw fh fx fy dw dh <<<"$(echo "$line" | sed -E 's/.* at ([0-9]+)x([0-9]+) from \(([0-9]+), ([0-9]+)\) in a ([0-9]+)x([0-9]+).*/\1 \2 \3 \4 \5 \6/')"
[ "$dw" -gt "$dh" ] || fail "the window did not become wide ($line)"
# 2:3 kept to a pixel, centred.
[ $(( (fw * 3 - fh * 2) ** 2 )) -le 9 ] || fail "the frame lost its shape: $line"
[ $(( (2 * fx + fw - dw) ** 2 )) -le 4 ] || fail "the frame is not centred: $line"
click_at 60 50
click_at 320 575
click_at 131 760
[ "$(log_count "select child start index = 1")" -eq 2 ] || fail "clicks in the resized window missed"

kill -0 "$app_pid" 2>/dev/null || fail "the app is gone"
xdotool windowclose "$win" 2>/dev/null || kill "$app_pid"
wait_for bash -c "! kill -0 $app_pid" || fail "closing the window did not quit the app"
echo "window check: title, first click, Esc, wheel and resize all as expected"
