#!/bin/bash
# The real Pelmoria from an installed program folder on a real X server:
# Execute publishes the status and covers the screen, a click brings the
# main window back with the at-seat line, a second start is refused.
#   pelmoria_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

program=$work/program
shared=$work/shared
mkdir -p "$program" "$shared"
cmake --install "$build" --prefix "$program" >/dev/null
"$makefiles" --out "$program" --shared "$shared" --name 山田 >/dev/null

# A display of our own, not in use.
display=
for n in $(seq 80 120); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; import -window root "$shots/failure.png" || true; exit 1; }
wait_window() {  # title, seconds
  timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}
click_at() { xdotool mousemove "$1" "$2" click 1; }

(cd "$program" && exec ./Pelmoria) &
app_pid=$!
main=$(wait_window '^行き先表示板  Ver2.1$' 20) || fail "the main window did not appear"
[ -n "$main" ] || fail "the main window did not appear"
sleep 0.5
import -window root "$shots/main-window.png"

eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 469 ] && [ "$HEIGHT" = 208 ] || fail "main window is ${WIDTH}x$HEIGHT, not 469x208"
[ "$X" = 406 ] && [ "$Y" = 408 ] || fail "main window at $X,$Y, not centred at 406,408"
# 実行: client 24,96 + 19 of menu bar, 425 x 35.
click_at $((X + 236)) $((Y + 19 + 113))

away=$(wait_window '^pelmoriablack$' 10) || fail "the away display did not appear"
[ -n "$away" ] || fail "the away display did not appear"
sleep 1
import -window root "$shots/away-display.png"
eval "$(xdotool getwindowgeometry --shell "$away")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ] || fail "away display is ${WIDTH}x$HEIGHT"

status=$shared/山田.txt
[ -f "$status" ] || fail "no status file"
head -c 30 "$status" | grep -q "$(printf '\x8e\x52\x93\x63  ')" || fail "status file does not begin with the name"
[ "$(tr -cd '\n' < "$status" | wc -c)" = 5 ] || fail "status file has not five lines"

click_at 1270 1010
for _ in $(seq 50); do
  [ "$(cat "$status")" = "$(printf '\x8e\x52\x93\x63  \x82\xcd\x8e\xa9\x90\xc8\x82\xc9\x82\xa2\x82\xdc\x82\xb7\r')" ] && break
  sleep 0.1
done
[ "$(od -An -tx1 "$status" | tr -d ' \n')" = 8e529363202082cd8ea990c882c982a282dc82b70d0a ] || fail "no at-seat line"
wait_window '^行き先表示板  Ver2.1$' 10 >/dev/null || fail "the main window did not come back"

# A second start says so and ends; the first runs on.
(cd "$program" && exec ./Pelmoria) &
second=$!
box=$(wait_window '^PELMORIA$' 10) || fail "no message for the second start"
[ -n "$box" ] || fail "no message for the second start"
import -window root "$shots/second-start.png"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second copy did not end"
kill -0 "$app_pid" 2>/dev/null || fail "the first copy ended"
echo "PASS"
