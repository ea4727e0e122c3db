#!/bin/sh
# Two headless runs of one script with one seed must write byte-identical pictures and dumps.
set -e
quorvel=$1 script=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
for run in a b; do
  "$quorvel" --headless --script "$script" --shots "$work/$run" --data "$work/data-$run" --seed 7 2>/dev/null
done
for f in main.png main.json; do
  cmp "$work/a/$f" "$work/b/$f"
done
