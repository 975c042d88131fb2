#!/bin/bash
# The away display with a screen password, tried as a person at the desk
# would try to get past it: show desktop, a workspace switch, unmapping and
# minimising it, moving it to another workspace, another program's window
# taking the focus (and the keys typed then), a window no window manager
# handles mapped over it, the main window's keys, a settings window left
# open before 実行. After each, the display must still be mapped, on top, full screen and
# holding the keyboard. A wrong password changes nothing, the right one ends
# it; SIGTERM and SIGHUP while away end the program with 0 and leave the
# away status. Under openbox (PELMORIA_WM=openbox) the window manager's part
# is tried too; without one its faults are passed over.
#   lock_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
. "$(dirname "$0")/../support/xvfb.sh"
# The window manager the test runs under ("" without one).
wm=${PELMORIA_WM:-}
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" lock-failure.png xwininfo xev convert
[ -z "$wm" ] || command -v wmctrl >/dev/null || { echo "missing wmctrl" >&2; exit 1; }

program=$work/program
shared=$work/shared
mkdir -p "$shared"
lay_program "$build" "$makefiles" "$program" --shared "$shared" --name 山田
# A clear password, as an earlier version stored it.
sed -i 's/^"Screen_PASS",""\r$/"Screen_PASS","secret"\r/' "$program/pelmoria.ini"
grep -q '^"Screen_PASS","secret"' "$program/pelmoria.ini" || { echo "no password in pelmoria.ini" >&2; exit 1; }
xvfb_start
xvfb_runtime "$work/runtime"

status=$shared/山田.txt
probe=$build/tests/away/grabprobe
[ -x "$probe" ] || { echo "missing $probe" >&2; exit 1; }
# 山田  は自席にいます, CR LF
at_seat=8e529363202082cd8ea990c882c982a282dc82b70d0a
main_title='^行き先表示板  Ver2.1$'

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# client WINDOW: "X Y WIDTH HEIGHT" of its client area on the screen
# (xwininfo: xdotool counts a window manager's frame twice).
client() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}'
}

# top_of WINDOW: the child of the root that holds it (the window manager's
# frame, or the window itself), in decimal.
top_of() {
  local window=$1 parent root _
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  for _ in $(seq 8); do
    parent=$(xwininfo -tree -id "$window" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -z "$parent" ] || [ $((parent)) = $((root)) ] && break
    window=$parent
  done
  echo $((window))
}

# The top window under the screen point X Y.
window_at() {
  xdotool mousemove "$1" "$2"
  top_of "$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')"
}

focus() {  # window: gives it the focus, as a window list or Alt+Tab would
  if [ -n "$wm" ]; then
    xdotool windowactivate "$1" 2>/dev/null || true
  else
    xdotool windowraise "$1" windowfocus "$1" 2>/dev/null || true
  fi
}

faults=0 hangs=0
# Another program asking for the keyboard and the pointer is refused.
input_held() { [ "$("$probe" try)" = "keyboard AlreadyGrabbed pointer AlreadyGrabbed" ]; }

# held WHAT: after a fault the display is mapped, full screen, on top
# (at the middle, at two corners and over the key recorder), holds the keyboard and the pointer,
# and the settings window and main window stay hidden.
held() {
  local _ ok=
  faults=$((faults + 1))
  for _ in $(seq 30); do
    sleep 0.1
    viewable "$away" || continue
    [ "$(client "$away")" = "0 0 1280 1024" ] || continue
    local top
    top=$(top_of "$away")
    # The middle, two corners, and where the key recorder stands.
    { [ "$(window_at 640 512)" = "$top" ] && [ "$(window_at 2 2)" = "$top" ] &&
      [ "$(window_at 1277 1021)" = "$top" ] && [ "$(window_at 250 200)" = "$top" ]; } || continue
    # Its own, out of any window manager's hands.
    xwininfo -id "$away" | grep -q 'Override Redirect State: yes' || continue
    input_held || continue
    ok=yes
    break
  done
  if [ -z "$ok" ]; then
    hangs=$((hangs + 1))
    fail "after $1 the display is not mapped, full screen, on top and holding input ($(client "$away");" \
      "$(xwininfo -id "$away" | grep -E 'Map State|Override'); $("$probe" try))"
  fi
  [ -z "$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^その他の設定$' 2>/dev/null)" ] ||
    fail "after $1 the settings window shows: $(xwininfo -root -tree | grep -F その他)"
  [ -z "$(xdotool search --all --onlyvisible --pid "$app_pid" --name "$main_title" 2>/dev/null)" ] ||
    fail "after $1 the main window shows"
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended at $1"
  # Keys typed now reach neither the recorder nor the desktop.
  xdotool type --delay 20 'qz'
  sleep 0.2
  ! grep -q KeyPress "$keys" || fail "after $1 keys reached another program's window"
  echo "held after $1"
}

start_program() {
  (cd "$program" && exec ./Pelmoria) &
  app_pid=$!
  # Tracked but not disowned: the test waits for its exit code.
  xvfb_pids+=("$app_pid:KILL")
  main=$(need_window "$main_title" 20 "the main window" "$app_pid") || exit 1
  sleep 0.5
}

execute() {  # 実行: client 24,96 + 19 of menu bar, 425 x 35
  focus "$main"
  sleep 0.5
  local MX MY
  read -r MX MY _ _ < <(client "$main")
  click_at $((MX + 236)) $((MY + 19 + 113))
  away=$(need_window '^pelmoriablack$' 10 "the away display" "$app_pid") || exit 1
  sleep 0.5
}

# --- Locked, and tried ------------------------------------------------------
start_program
# The settings window, left open before 実行.
read -r MX MY _ _ < <(client "$main")
click_at $((MX + 150)) $((MY + 9))
settings=$(need_window '^その他の設定$' 10 "the settings window" "$app_pid") || exit 1
sleep 0.5
execute
for _ in $(seq 50); do [ -s "$status" ] && break; sleep 0.1; done
away_status=$(hex "$status")
[ "${away_status:0:24}" = 8e529363202082cd89ba8b4c ] || fail "the status file is not the away form"
shot lock-display.png

# Where another program's window records the keys that reach it.
keys=$work/keys.log
: >"$keys"

# A window no window manager handles, mapped over the whole screen: the
# display is on top again, and what shows is black, not white.
# It stays until it is ended, past every try of held.
"$probe" cover 120 >"$work/cover.log" &
cover=$!
track "$cover"
for _ in $(seq 20); do [ -s "$work/cover.log" ] && break; sleep 0.1; done
[ "$(cat "$work/cover.log")" = covered ] || fail "the probe could not map its white window"
held "an override-redirect white window mapped over it"
shot lock-covered.png
brightness=$(convert "$shots/lock-covered.png" -colorspace Gray -format '%[fx:round(100*mean)]' info:)
[ "$brightness" -lt 20 ] || fail "the screen is $brightness % white with the white window mapped"
kill "$cover"

# A recorder of keys: another program's window that takes the focus.
xev -name keyrecorder -geometry 300x200+100+100 -event keyboard >"$keys" 2>&1 &
track $!
recorder=$(need_window '^keyrecorder$' 10 "the key recorder") || exit 1
: >"$keys"
held "another program's window mapped"
focus "$recorder"
[ -n "$wm" ] && wmctrl -i -r "$recorder" -b add,above
held "another program's window taking the focus (and kept above)"


xdotool key super+d
held "Super+D"
xdotool key ctrl+alt+Right
held "Ctrl+Alt+Right"
xdotool key alt+Tab
held "Alt+Tab"
xdotool key alt+F4
held "Alt+F4"
xdotool key Escape
held "Esc (the main window's cancel key)"
xdotool key alt+o
held "the main window's menu keys"
if [ -n "$wm" ]; then
  wmctrl -k on
  held "show desktop asked by another program"
  wmctrl -k off
  xdotool set_desktop 1
  held "a workspace switch by another program"
  xdotool set_desktop 0
  # Moved to another workspace: a window manager that handles it unmaps it.
  wmctrl -r pelmoriablack -t 1 2>/dev/null || true
  held "wmctrl moving it to another workspace"
  xdotool set_desktop_for_window "$away" 1 2>/dev/null || true
  held "xdotool moving it to another workspace"
fi
xdotool windowminimize "$away"
held "a minimise request"
xdotool windowunmap "$away"
held "an unmap by another program"
focus "$settings"
held "the settings window asked to the front"
shot lock-held.png

# --- The password -------------------------------------------------------------
frame_ok=(636 540)  # ＯＫ: the frame in the middle, 169 x 97
click_at 1270 1010
sleep 0.5
shot lock-frame.png
xdotool type --delay 30 wrong
click_at "${frame_ok[@]}"
sleep 0.5
viewable "$away" || fail "a wrong password ended the display"
[ "$(hex "$status")" = "$away_status" ] || fail "a wrong password changed the status file"
# The frame waits a second, and says so.
click_at 1270 1010
shot lock-waiting.png
sleep 1.5
xdotool type --delay 30 secret
click_at "${frame_ok[@]}"
expect_bytes "$status" "$at_seat" 5 || fail "the right password did not write the at-seat line"
gone '^pelmoriablack$' || fail "the right password did not end the display"
wait_window "$main_title" 5 "$app_pid" >/dev/null || fail "the main window did not come back"
wait_window '^その他の設定$' 5 "$app_pid" >/dev/null || fail "the settings window did not come back"
! grep -q KeyPress "$keys" || fail "keys reached the recorder"
echo "the right password ended the display; main and settings windows back"

# --- Ending while away --------------------------------------------------------
for signal in TERM HUP; do
  if [ "$signal" = TERM ]; then
    # Another program holds the keyboard as the display comes up: the
    # display takes it once it is let go.
    "$probe" hold 3 >"$work/hold.log" &
    holder=$!
    track "$holder"
    for _ in $(seq 20); do [ -s "$work/hold.log" ] && break; sleep 0.1; done
    [ "$(cat "$work/hold.log")" = "keyboard Success" ] || fail "the probe could not hold the keyboard"
  fi
  execute
  if [ "$signal" = TERM ]; then
    input_held || true  # the holder's, still
    while kill -0 "$holder" 2>/dev/null; do sleep 0.1; done
    held "the keyboard held by another program at the start, then let go"
  fi
  for _ in $(seq 50); do [ "$(hex "$status")" != "$at_seat" ] && break; sleep 0.1; done
  away_status=$(hex "$status")
  [ "$away_status" != "$at_seat" ] || fail "実行 did not write the away status"
  kill "-$signal" "$app_pid"
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && { hangs=$((hangs + 1)); fail "SIG$signal did not end the program"; }
  rc=0
  wait "$app_pid" || rc=$?
  [ "$rc" = 0 ] || fail "SIG$signal ended the program with $rc"
  [ "$(hex "$status")" = "$away_status" ] || fail "SIG$signal changed the status file"
  faults=$((faults + 1))
  echo "SIG$signal while away: exit code 0, the away status kept"
  [ "$signal" = HUP ] || start_program
done

echo "faults tried: $faults, hangs: $hangs, keys that reached another window: 0"
echo "PASS"
