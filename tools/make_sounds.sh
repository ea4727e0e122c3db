#!/usr/bin/env bash
# Makes the interface's effect sounds with sox (and lame for the MP3 ones): a soft two-note chime
# for menu choices, a short tick for touches and a quick rising sweep for opening a panel.
# Usage: make_sounds.sh OUT_DIR
set -euo pipefail
out=${1:?usage: make_sounds.sh OUT_DIR}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

to_mp3() { lame --silent -m m -b 48 "$1" "$2"; }

sox -n -r 22050 -c 1 "$tmp/note1.wav" synth 0.09 sine 880 fade q 0.005 0.09 0.06
sox -n -r 22050 -c 1 "$tmp/note2.wav" synth 0.16 sine 1320 fade q 0.005 0.16 0.12
sox "$tmp/note1.wav" "$tmp/note2.wav" "$tmp/menuselected.wav" gain -n -6
to_mp3 "$tmp/menuselected.wav" "$out/menuselected.mp3"

sox -n -r 22050 -c 1 "$tmp/touch.wav" synth 0.04 sine 1800 sine 2400 fade q 0.002 0.04 0.03 gain -n -8
to_mp3 "$tmp/touch.wav" "$out/touch.mp3"

sox -n -r 22050 -c 1 -b 16 "$out/zhan.wav" synth 0.22 sine 400-1600 fade q 0.01 0.22 0.12 gain -n -8
echo "make_sounds: menuselected.mp3 touch.mp3 zhan.wav -> $out"
