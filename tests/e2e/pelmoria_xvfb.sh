#!/bin/bash
# The real Pelmoria from an installed program folder on a real X server:
# Execute publishes the status and covers the screen, a click brings the
# main window back with the at-seat line, a second start is refused.
#   pelmoria_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
. "$(dirname "$0")/../support/xvfb.sh"
xvfb_begin "$shots" failure.png

program=$work/program
shared=$work/shared
mkdir -p "$shared"
lay_program "$program" --shared "$shared" --name 山田
xvfb_start
xvfb_runtime "$work/runtime"

(cd "$program" && exec ./Pelmoria) &
app_pid=$!
track "$app_pid"
main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window") || exit 1
sleep 0.5
shot main-window.png

eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 469 ] && [ "$HEIGHT" = 208 ] || fail "main window is ${WIDTH}x$HEIGHT, not 469x208"
[ "$X" = 406 ] && [ "$Y" = 408 ] || fail "main window at $X,$Y, not centred at 406,408"
# 実行: client 24,96 + 19 of menu bar, 425 x 35.
click_at $((X + 236)) $((Y + 19 + 113))

away=$(need_window '^pelmoriablack$' 10 "the away display") || exit 1
sleep 1
shot away-display.png
eval "$(xdotool getwindowgeometry --shell "$away")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ] || fail "away display is ${WIDTH}x$HEIGHT"

status=$shared/山田.txt
[ -f "$status" ] || fail "no status file"
head -c 30 "$status" | grep -q "$(printf '\x8e\x52\x93\x63  ')" || fail "status file does not begin with the name"
[ "$(tr -cd '\n' < "$status" | wc -c)" = 5 ] || fail "status file has not five lines"

click_at 1270 1010
expect_bytes "$status" 8e529363202082cd8ea990c882c982a282dc82b70d0a || fail "no at-seat line"
wait_window '^行き先表示板  Ver2.1$' 10 >/dev/null || fail "the main window did not come back"

# A second start says so and ends; the first runs on.
(cd "$program" && exec ./Pelmoria) &
second=$!
track "$second"
box=$(need_window '^PELMORIA$' 10 "the message for the second start") || exit 1
shot second-start.png
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second copy did not end"
kill -0 "$app_pid" 2>/dev/null || fail "the first copy ended"
echo "PASS"
