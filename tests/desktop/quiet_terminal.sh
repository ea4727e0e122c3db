#!/bin/sh
# The tour headless: at most a few lines on the terminal, every line in the data dir's log file and
# in --log; with --verbose (a short script) the terminal gets every line the file gets.
# Usage: quiet_terminal.sh QUORVEL_BINARY TOUR_SCRIPT SHORT_SCRIPT WORK_DIR
app="$1"
tour="$2"
short="$3"
work="$4"
rm -rf "$work"
mkdir -p "$work"
"$app" --headless --script "$tour" --shots "$work/shots" --data "$work/data" --log "$work/extra.log" \
  >"$work/out" 2>"$work/err" || { echo "the tour failed"; cat "$work/err"; exit 1; }
terminal=$(cat "$work/out" "$work/err" | wc -l)
status=0
if [ "$terminal" -gt 3 ]; then
  echo "the terminal got $terminal lines:"
  head -n 20 "$work/err"
  status=1
fi
# Typed answers and every edit-box change are in the file.
for line in "D/main: quorvel_native_start" "return 0 throw away" "change"; do
  grep -qxF "$line" "$work/data/quorvel.log" || { echo "the log file lacks \"$line\""; status=1; }
done
cmp -s "$work/data/quorvel.log" "$work/extra.log" || { echo "--log differs from the data dir's log"; status=1; }
"$app" --headless --verbose --script "$short" --shots "$work/shots2" --data "$work/data2" >/dev/null 2>"$work/verbose"
cmp -s "$work/verbose" "$work/data2/quorvel.log" || { echo "--verbose printed other lines than the log file has"; status=1; }
exit $status
