#!/usr/bin/env bash
# Starts the app in a window, or, on a machine without a display, runs the headless tour.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; running the headless tour instead"
  rm -rf build/tour
  build/quorvel --headless --script scripts/tour.txt --shots build/tour --data build/tour-data --seed 1 "$@"
  echo "run: screenshots written to build/tour/"
else
  exec build/quorvel "$@"
fi
