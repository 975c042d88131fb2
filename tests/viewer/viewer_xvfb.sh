#!/bin/bash
# The real PELMORIV from an installed program folder on a real X server: it
# opens at its place on the shared directory, shows a clicked status file,
# lets the main program start beside it and refuses a second copy of itself
# with a box that stays on the screen.
#   viewer_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
. "$(dirname "$0")/../support/xvfb.sh"
# The window manager the test runs under ("" without one).
wm=${PELMORIA_WM:-}
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" viewer-failure.png iconv xwininfo xprop

program=$work/program
shared=$work/shared
mkdir -p "$shared"
lay_program "$build" "$makefiles" "$program" --shared "$shared" --name 受付

status() {  # name, lines of text
  local name=$1; shift
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP932 > "$shared/$name.txt"
}
status 山田 '山田  は下記にいます' '行先: 会議室' '着席予定: 15:00' '　電話はＯＫです' '2026/12/20 14:25:50'
status 鈴木 '鈴木　は' '帰宅しました' '2026/12/20 18:02:11'
status 佐藤 '佐藤  は自席にいます'
status 高橋 '高橋　は出張中です' '行先: 大阪支店' '明日　には出社します' '2026/12/20 9:00:00'
printf 'not a status file\r\n' > "$shared/notes.log"

xvfb_start
xvfb_runtime "$work/runtime"

(cd "$program" && exec ./PELMORIV) &
viewer_pid=$!
track "$viewer_pid"
viewer=$(need_window '^Pelmoria View$' 20 "the viewer") || exit 1
sleep 0.5
# The client area's place on the screen, from the server itself: xdotool's
# own figure counts a window manager's frame twice.
client=$(xwininfo -id "$viewer")
X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$client")
Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$client")
WIDTH=$(sed -n 's/.*Width: *//p' <<<"$client")
HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$client")
read -r left _ top _ <<<"$(wm_frame "$viewer")"
# A client area of 6975 x 4410 twips; the outer window (the frame, when a
# window manager adds one) at 1380, 1980, where Windows puts a form's left
# and top.
{ [ "$WIDTH" = 465 ] && [ "$HEIGHT" = 294 ]; } || fail "viewer is ${WIDTH}x$HEIGHT, not 465x294"
{ [ "$((X - left))" = 92 ] && [ "$((Y - top))" = 132 ]; } ||
  fail "viewer's outer window at $((X - left)),$((Y - top)), not 92,132 (frame $left,$top)"
[ -z "$wm" ] || [ "$top" -gt 0 ] || fail "no frame round the viewer under $wm"
shot viewer-start.png

# The first name of the file list (8, 96 in the window) is 佐藤.txt.
click_at $((X + 50)) $((Y + 108))
sleep 0.5
shot viewer-shown.png

# The main program starts beside a running viewer.
(cd "$program" && exec ./Pelmoria) &
main_pid=$!
track "$main_pid"
wait_window '^行き先表示板  Ver2.1$' 20 >/dev/null || fail "the main program did not start beside the viewer"

# A second viewer says so and ends; the first runs on.
(cd "$program" && exec ./PELMORIV) &
second=$!
track "$second"
box=$(need_window '^PELMOR~1$' 10 "the message for the second start") || exit 1
on_screen "$box" || fail "the second start's box at $(frame_geometry "$box"), not on the screen"
shot viewer-second-start.png
# Moved past the screen's edges (as a script laying windows out may), it
# comes back whole, title bar and all.
for corner in "-100 -50" "1200 1000"; do
  read -r x y <<<"$corner"
  xdotool windowmove "$box" "$x" "$y"
  on_screen "$box" || fail "the box moved to $corner stays at $(frame_geometry "$box"), off the screen"
done
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second viewer did not end"
kill -0 "$viewer_pid" 2>/dev/null || fail "the first viewer ended"
kill -0 "$main_pid" 2>/dev/null || fail "the main program ended"

echo "PASS"
