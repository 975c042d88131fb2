#!/bin/bash
# The real Pelmoria from an installed program folder on a real X server:
# Enter on the focused 実行 publishes the status and covers the screen, a
# click brings the main window back with the at-seat line, in its normal
# state even after a minimise; Esc on an open list only closes it; a second
# start is refused with a box above every window, the away display
# included.
#   pelmoria_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
. "$(dirname "$0")/../support/xvfb.sh"
# The window manager the test runs under ("" without one).
wm=${PELMORIA_WM:-}
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" failure.png convert compare

program=$work/program
shared=$work/shared
mkdir -p "$shared"
lay_program "$build" "$makefiles" "$program" --shared "$shared" --name 山田
xvfb_start
xvfb_runtime "$work/runtime"

(cd "$program" && exec ./Pelmoria) &
app_pid=$!
track "$app_pid"
main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window") || exit 1
sleep 0.5
shot main-window.png

read -r X Y WIDTH HEIGHT <<<"$(window_geometry "$main")"
# 7035 x 3120 twips below an 18-pixel menu bar, centred by that outer size.
{ [ "$WIDTH" = 469 ] && [ "$HEIGHT" = 226 ]; } || fail "main window is ${WIDTH}x$HEIGHT, not 469x226"
{ [ "$X" = 406 ] && [ "$Y" = 399 ]; } || fail "main window at $X,$Y, not centred at 406,399"
[ "$(wm_frame "$main")" = "0 0 0 0" ] || fail "the borderless main window has a frame: $(wm_frame "$main")"
main_x=$X main_y=$Y
# Places in the window: the client area starts below the menu bar.
execute=(236 131) destination_arrow=(303 36) background=(20 215)

# The focus starts on 実行, and Enter presses it. A click on the yellow
# background makes the window the keyboard's without moving the focus.
click_at $((X + background[0])) $((Y + background[1]))
if [ -n "$wm" ]; then
  for _ in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && break; sleep 0.1; done
fi
# The window manager activates the window a moment before Qt hears of it,
# and a key in between finds no focus: press again until the display shows.
away=
for _ in 1 2 3; do
  sleep 0.3
  xdotool key Return
  away=$(wait_window '^pelmoriablack$' 3) && [ -n "$away" ] && break
done
[ -n "$away" ] || fail "Enter on 実行 did not open the away display"
sleep 1
shot away-display.png
read -r X Y WIDTH HEIGHT <<<"$(window_geometry "$away")"
{ [ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ]; } || fail "away display is ${WIDTH}x$HEIGHT"
# Half a second on, the text has moved, whole and the same to the pixel,
# and leaves nothing behind: all that is not black is the text.
sleep 0.5
shot away-moved.png
picture() {  # shot: "WIDTH HEIGHT X Y" of all that is not black; the text cut out to shot-text.png
  convert "$shots/$1" -trim -format '%w %h %X %Y' info:
  convert "$shots/$1" -trim +repage "$shots/${1%.png}-text.png"
}
first=$(picture away-display.png)
moved=$(picture away-moved.png)
[ "${first% * *}" = "${moved% * *}" ] || fail "the text is ${first% * *} and then ${moved% * *}"
[ "$first" != "$moved" ] || fail "the text did not move in half a second"
[ "$(compare -metric AE "$shots/away-display-text.png" "$shots/away-moved-text.png" null: 2>&1)" = 0 ] ||
  fail "the text changed as it moved"

status=$shared/山田.txt
[ -f "$status" ] || fail "no status file"
head -c 30 "$status" | grep -q "$(printf '\x8e\x52\x93\x63  ')" || fail "status file does not begin with the name"
[ "$(tr -cd '\n' < "$status" | wc -c)" = 5 ] || fail "status file has not five lines"

click_at 1270 1010
expect_bytes "$status" 8e529363202082cd8ea990c882c982a282dc82b70d0a || fail "no at-seat line"
wait_window '^行き先表示板  Ver2.1$' 10 >/dev/null || fail "the main window did not come back"

# back_normal WHAT: the main window is on show, not minimised.
back_normal() {
  local _
  for _ in $(seq 30); do
    if [ -n "$(xdotool search --onlyvisible --name '^行き先表示板  Ver2.1$' 2>/dev/null)" ] &&
      ! wm_iconic "$main"; then
      return 0
    fi
    sleep 0.1
  done
  fail "$1: the main window is $(wm_iconic "$main" && echo minimised || echo not on show)"
}

# Minimised once with Esc (sharing is on) and restored by the desktop: every
# later return from the away display still shows the window.
for round in 1 2; do
  click_at $((main_x + background[0])) $((main_y + background[1]))
  xdotool key Escape
  if [ -n "$wm" ]; then
    for _ in $(seq 30); do wm_iconic "$main" && break; sleep 0.1; done
    wm_iconic "$main" || fail "Esc did not minimise the main window"
    xdotool windowactivate --sync "$main" 2>/dev/null || true
  fi
  back_normal "restored after Esc"
  click_at $((main_x + execute[0])) $((main_y + execute[1]))
  need_window '^pelmoriablack$' 10 "the away display, round $round" >/dev/null || exit 1
  sleep 0.3
  click_at 1270 1010
  back_normal "back from the away display, round $round"
done

# Esc on the open destination list closes the list and nothing else.
click_at $((main_x + destination_arrow[0])) $((main_y + destination_arrow[1]))
for _ in $(seq 50); do
  [ "$(xdotool search --all --onlyvisible --pid "$app_pid" --class . | wc -l)" -ge 2 ] && break
  sleep 0.1
done
[ "$(xdotool search --all --onlyvisible --pid "$app_pid" --class . | wc -l)" -ge 2 ] || fail "the list did not drop down"
shot drop-down.png
xdotool key Escape
sleep 0.5
[ "$(xdotool search --all --onlyvisible --pid "$app_pid" --class . | wc -l)" = 1 ] || fail "Esc did not close the list"
back_normal "Esc on the open list"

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

# A second start while the away display covers the screen: its box shows
# above the display. (With a screen password the display is a lock and
# holds every window under it until the password is typed: the lock's own
# test checks that.)
click_at $((main_x + execute[0])) $((main_y + execute[1]))
need_window '^pelmoriablack$' 10 "the away display" >/dev/null || exit 1
sleep 0.5
(cd "$program" && exec ./Pelmoria) &
second=$!
track "$second"
box=$(need_window '^PELMORIA$' 10 "the message for the second start over the away display") || exit 1
# What a person sees where the box is: the box's light face, not black.
# (xwininfo, not xdotool: under a window manager xdotool's place of a
# framed window is off by the frame.)
for _ in $(seq 30); do
  read -r X Y HEIGHT < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Height/ {h = $NF} END {print x, y, h}')
  seen=$(import -window root -crop "20x20+$((X + 4))+$((Y + HEIGHT - 24))" +repage -colorspace gray -format '%[fx:mean>0.7]' info: 2>/dev/null || echo 0)
  [ "$seen" = 1 ] && break
  sleep 0.1
done
shot second-start-over-away.png
[ "$seen" = 1 ] || fail "the second start's box is hidden behind the away display"
kill "$second"
echo "PASS"
