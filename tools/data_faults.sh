#!/usr/bin/env bash
# The figures of the student's data under faults, as the README's table gives them: runs the crash
# tests (kills at random and at every write call, instances, damaged files, full disks on tmpfs when
# this machine lets them be mounted, else the injected full disk, power cuts) and prints the lines
# each one reports. Usage: tools/data_faults.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin="$build/tests/crash/crash_score_tests"
[[ -x $bin ]] || { echo "data_faults: $bin is missing; run make test first" >&2; exit 1; }
out=$("$bin" 2>&1) || { echo "$out" | tail -n 40; exit 1; }
echo "$out" | grep -E '^(answer/clear kills|two instances|clear:|marking event:|power cuts:|tiny tmpfs|full disk|4 instances|damaged files:)' || true
echo "$out" | grep -E 'SKIPPED|no mount rights' || true
