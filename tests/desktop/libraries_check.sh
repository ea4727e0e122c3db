#!/bin/sh
# The program loads none of the libraries of the sound and font stacks it never uses (MIDI, MOD,
# Opus, Vorbis, FLAC, JACK, GLib through HarfBuzz) nor a sound server's client before it opens one.
# Usage: libraries_check.sh QUORVEL_BINARY
found=$(ldd "$1" | grep -Eo 'lib(fluidsynth|glib|gobject|jack|pulse|modplug|opus|vorbis|FLAC|harfbuzz|readline|db-)[^ ]*' | sort -u)
if [ -n "$found" ]; then
  echo "libraries check: $1 links" $found
  exit 1
fi
echo "libraries check: none of the unused libraries is linked"
