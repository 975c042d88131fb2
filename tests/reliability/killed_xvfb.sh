#!/bin/bash
# Pelmoria killed while the away display is up (SIGKILL: no handler runs, the
# status file still says the person is away). Started again at once, it must
# come up without complaint, its lock having died with the old process, and
# turn the status file back to the at-seat line alone.
#   killed_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
. "$(dirname "$0")/../support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" killed-failure.png od

program=$work/program
shared=$work/shared
mkdir -p "$shared"
lay_program "$build" "$makefiles" "$program" --shared "$shared" --name 山田
xvfb_start
xvfb_runtime "$work/runtime"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

status=$shared/山田.txt
# 山田  は下記にいます / 行先: その辺り / 着席予定: そのうち / 　電話はＯＫです, each with CR LF
away_lines=8e529363202082cd89ba8b4c82c982a282dc82b70d0a8d7390e63a2082bb82cc95d382e80d0a
away_lines+=928590c8975c92e83a2082bb82cc82a482bf0d0a81409364986282cd826e826a82c582b70d0a
# 山田  は自席にいます, CR LF
at_seat=8e529363202082cd8ea990c882c982a282dc82b70d0a

(cd "$program" && exec ./Pelmoria) &
app_pid=$!
track "$app_pid"
main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window") || exit 1
sleep 0.5
read -r X Y _ <<<"$(window_geometry "$main")"
# 実行: client 24,96 + 18 of menu bar, 425 x 35.
click_at $((X + 236)) $((Y + 18 + 113))
need_window '^pelmoriablack$' 10 "the away display" >/dev/null || exit 1

for _ in $(seq 50); do [ -s "$status" ] && break; sleep 0.1; done
written=$(hex "$status")
[ "${written:0:${#away_lines}}" = "$away_lines" ] || fail "status file is not the away form: $written"
[ "$(tr -cd '\n' < "$status" | wc -c)" = 5 ] || fail "the away form has not five lines: $written"
[ "${written: -4}" = 0d0a ] || fail "the timestamp line does not end with CR LF"

kill -9 "$app_pid"
while kill -0 "$app_pid" 2>/dev/null; do sleep 0.05; done
[ "$(hex "$status")" = "$written" ] || fail "the status file changed at the kill"

start=$(now_ms)
(cd "$program" && exec ./Pelmoria) &
app_pid=$!
track "$app_pid"
main=$(wait_window '^行き先表示板  Ver2.1$' 5) || true
mapped=$(($(now_ms) - start))
if [ -z "$main" ]; then
  [ -n "$(xdotool search --onlyvisible --name '^PELMORIA$' 2>/dev/null)" ] \
    && fail "the second start says a copy is running: the lock outlived the killed process"
  fail "the main window did not map within 5 s of the restart"
fi
kill -0 "$app_pid" 2>/dev/null || fail "the restarted program ended"
shot killed-restarted.png

after=$(hex "$status")
[ "$after" = "$at_seat" ] || fail "status file after the restart is $after, not the at-seat line $at_seat"
# Beside the status file only the person's own message folder, which the
# program makes at its start.
for _ in $(seq 50); do [ -d "$shared/.伝言/山田/read" ] && break; sleep 0.1; done
entries=$(ls -A "$shared")
[ "$entries" = "$(printf '.伝言\n山田.txt')" ] || fail "the shared directory holds: $entries"
echo "killed while away (status $((${#written} / 2)) bytes, the away form); restarted at once: main window mapped after ${mapped} ms, status file $((${#after} / 2)) bytes, the at-seat line alone"
echo "PASS"
