#!/bin/bash
# The recipient's side of 伝言 with the real Pelmoria: it makes the
# person's own message folder at start; a message left (by the store's own
# writer) while the away display covers the screen shows nothing until the
# click brings the main window back; then the window 「伝言があります（1件）」
# comes on top of the main window, and 確認しました moves the file into
# read/ and closes it. Then the same behind a screen password: nothing over
# the locked display, the window once the password ends it.
#   messages_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
. "$(dirname "$0")/../support/xvfb.sh"
helper=$build/tests/common/message_helper
[ -x "$helper" ] || { echo "missing $helper" >&2; exit 1; }
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" failure.png xwininfo

program=$work/program
shared=$work/shared
folder=$shared/.伝言/山田
mkdir -p "$shared"
lay_program "$build" "$makefiles" "$program" --shared "$shared" --name 山田
xvfb_start
xvfb_runtime "$work/runtime"

(cd "$program" && exec ./Pelmoria) &
app_pid=$!
track "$app_pid"
main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window") || exit 1
for _ in $(seq 50); do [ -d "$folder/read" ] && break; sleep 0.1; done
[ -d "$folder/read" ] || fail "Pelmoria did not make its own message folder"
[ -z "$(wait_window '^伝言があります' 1)" ] || fail "a window of messages with no message"
read -r main_x main_y _ _ <<<"$(window_geometry "$main")"

# 実行: the away display; a message comes meanwhile.
click_at $((main_x + 236)) $((main_y + 131))
need_window '^pelmoriablack$' 10 "the away display" >/dev/null || exit 1
said=$("$helper" "$shared" leave 山田 1 見積書の件でお電話ください。) || fail "the message was refused: $said"
[ "$(find "$folder" -maxdepth 1 -type f -name '*.txt' | wc -l)" = 1 ] || fail "no message file"
sleep 1.5
[ -z "$(wait_window '^伝言があります' 1)" ] || fail "the messages showed over the away display"
shot away-with-message.png

click_at 1270 1010
wait_window '^行き先表示板  Ver2.1$' 10 >/dev/null || fail "the main window did not come back"
list=$(need_window '^伝言があります（1件）$' 10 "the window of messages") || exit 1
on_screen "$list" || fail "the window of messages is not inside the screen"
sleep 1
shot messages.png
# On top of the main window: where the two meet, what shows is not the
# main window's yellow. (The client's place from the server itself: under
# a window manager xdotool's is off by the frame.)
read -r x y width height < <(xwininfo -id "$list" | awk '/Absolute upper-left X/ {x = $NF}
  /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}')
read -r main_x main_y main_width main_height <<<"$(window_geometry "$main")"
cx=$((main_x + main_width / 2)) cy=$((main_y + main_height / 2))
if [ "$cx" -gt "$x" ] && [ "$cx" -lt $((x + width)) ] && [ "$cy" -gt "$y" ] && [ "$cy" -lt $((y + height)) ]; then
  seen=$(import -window root -crop "1x1+$cx+$cy" +repage -format '%[hex:p{0,0}]' info: 2>/dev/null)
  [ "$seen" != FFFF00 ] || fail "the main window covers the window of messages"
fi

# 確認しました, the first button at the bottom left: the newest message, selected.
click_at $((x + 50)) $((y + height - 22))
gone '^伝言があります' || fail "確認しました did not close the window"
[ "$(find "$folder" -maxdepth 1 -type f | wc -l)" = 0 ] || fail "the message is still unread"
read=$(find "$folder/read" -type f -name "$(date +%Y%m%d)-*.txt")
[ -n "$read" ] || fail "no message in read/"
shot after-read.png

# A clear password, as an earlier version stored it; 実行 reads the file.
sed -i 's/^"Screen_PASS",""\r$/"Screen_PASS","secret"\r/' "$program/pelmoria.ini"
grep -q '^"Screen_PASS","secret"' "$program/pelmoria.ini" || fail "no password in pelmoria.ini"
click_at $((main_x + 236)) $((main_y + 131))
need_window '^pelmoriablack$' 10 "the locked away display" >/dev/null || exit 1
said=$("$helper" "$shared" leave 山田 1 折り返しお願いします。) || fail "the second message was refused: $said"
sleep 1.5
[ -z "$(wait_window '^伝言があります' 1)" ] || fail "the messages showed over the locked away display"
click_at 1270 1010
sleep 0.5
xdotool type --delay 30 secret
click_at 636 540
gone '^pelmoriablack$' || fail "the password did not end the display"
need_window '^伝言があります（1件）$' 10 "the window of messages after the password" >/dev/null || exit 1
shot messages-after-password.png
kill -0 "$app_pid" 2>/dev/null || fail "Pelmoria ended"
echo "PASS"
