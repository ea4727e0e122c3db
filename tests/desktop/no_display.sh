#!/bin/sh
# A stale DISPLAY, no DISPLAY at all, and a driver that draws nowhere: each exits 1 with one line,
# and the native start hook never ran (its line is not in the log file).
# Usage: no_display.sh QUORVEL_BINARY WORK_DIR
app="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
status=0
check() {
  name="$1"
  shift
  rm -rf "$work/data"
  env "$@" "$app" --data "$work/data" >"$work/out" 2>"$work/err" &
  pid=$!
  # Bounded: a run that does not stop within 10 s is the invisible window this guards against.
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "$name: still running after 10 s"
    status=1
    return
  fi
  wait "$pid"
  code=$?
  lines=$(cat "$work/out" "$work/err" | wc -l)
  if [ "$code" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q "no display" "$work/err"; then
    echo "$name: exit $code, $lines line(s):"
    cat "$work/out" "$work/err"
    status=1
  fi
  if grep -q "quorvel_native_start" "$work/data/quorvel.log" 2>/dev/null; then
    echo "$name: the native start hook ran"
    status=1
  fi
}
check "stale DISPLAY" -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:97
check "no DISPLAY" -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u DISPLAY
check "dummy driver" SDL_VIDEODRIVER=dummy DISPLAY=:97
check "offscreen driver" SDL_VIDEODRIVER=offscreen DISPLAY=:97
exit $status
