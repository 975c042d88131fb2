#!/bin/bash
# The away display of Pelmoria.exe with a screen password, under Xvfb and
# Wine, tried as a person at the desk and another Windows program would try
# to get past it: Alt+Tab, Alt+Esc, Ctrl+Esc, both Windows keys and Alt+F4,
# from the keyboard and through SendInput; another program's window asking
# for the foreground, one kept topmost over it without asking, one confining
# the cursor elsewhere; the display minimised and hidden by another program.
# After each, the display is still full screen, topmost, in the foreground,
# at the middle of the screen, the cursor clipped to it, the program's other
# windows hidden, and no key reached another program. The right password
# ends it, and then the keys reach the others again.
#   lock_wine.sh ZIP LOCKPROBE MAKEFILES SHOTS_DIR
# (LOCKPROBE: the Windows build's tests/lockprobe.exe; MAKEFILES: the Linux
# pelmoria_makefiles.)
#
# What Wine 8 shows, and what it cannot (measured here):
# - Wine calls low-level keyboard hooks for the keys xdotool sends through
#   the X server and for SendInput (flagged injected), newest hook first, and
#   a hook that swallows a key ends the chain: the probe's own hook, set
#   before the lock's, sees exactly the keys the lock lets through. It does
#   not set LLKHF_ALTDOWN in what the hook gets; GetAsyncKeyState has Alt.
# - Wine has no task switcher and no start menu: Alt+Tab, Alt+Esc, Ctrl+Esc
#   and the Windows keys would do nothing even if they passed, so the test
#   proves that they do not pass, not what Windows would have done.
# - ClipCursor confines the X pointer (xdotool mousemove outside a probe's
#   clip stops at its edge) only while the clipping program is in the
#   foreground; Wine lets a clip go when the foreground changes, and undoes
#   another program's clip at once while the full-screen display is in
#   front (GetClipCursor is the screen again right after that ClipCursor),
#   so the lock's own clip at every check cannot be told from Wine's. With
#   one screen the display's rectangle is the whole screen, so the pointer
#   cannot be shown kept on it either; Xvfb +xinerama put a second head at
#   0,0, so no second monitor could be had. The test shows only that the
#   clip is the display after another program's, and that after the end a
#   clip of another program stays.
# - Without a window manager, SetForegroundWindow moves Wine's foreground
#   but not the X input focus: an X-level focus or raise by another X client
#   (xdotool windowfocus, windowraise) is no Windows program's doing, and is
#   not tried while the display is up.
# - Ctrl+Alt+Del is Windows' own and cannot be tried here.
set -euo pipefail
zip=$(realpath "$1")
probe=$(realpath "$2")
makefiles=$(realpath "$3")
shots=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" lock-wine-failure.png unzip iconv wine
. "$here/wine_office.sh"
wine_begin "$work"
wine_pc "$work/wine"
windows_path() { local path=$1; echo "Z:${path//\//\\}"; }
lockprobe() { run_wine "$probe" "$@"; }

program=$work/program
shared=$work/shared
mkdir -p "$shared"
wine_program "$zip" "$makefiles" "$program" "$(windows_path "$shared")" 山田
# The password "secret" as the program stores it: libsodium's Argon2id
# string at its interactive costs.
# shellcheck disable=SC2016 # the $ signs are the hash's own
hash='$argon2id$v=19$m=65536,t=2,p=1$9/hb7PMXXKtTmDZNDHF6iQ$j0A52w8W8d8pDGkXTGlXp103R7A0qpF5wmfMhn2MNeg'
sed -i -e "s|^\"Screen_PASS\",\"\"\r\$|\"Screen_PASS\",\"$hash\"\r|" "$program/pelmoria.ini"
grep -aqF "\"Screen_PASS\",\"$hash\"" "$program/pelmoria.ini" || fail "no password in pelmoria.ini"

xvfb_start
wine_fonts

status=$shared/山田.txt
at_seat=$(atseat_hex 山田)
main_title='^行き先表示板  Ver2.1$'
keys=$work/keys.log
: >"$keys"

# The recorder first: its hook is then below the lock's, and sees only what
# the lock passes on.
lockprobe record "$(windows_path "$keys")" &
track $!
recorder=$(need_window '^lockprobe$' 60 "the probe's window") || exit 1

(cd "$program" && exec "$here/wine-run.sh" ./Pelmoria.exe) &
track $!
main=$(need_window "$main_title" 60 "Pelmoria.exe's main window") || exit 1
sleep 1
read -r MX MY _ <<<"$(window_geometry "$main")"
# The settings window, left open before 実行.
click_at $((MX + 150)) $((MY + 9))
need_window '^その他の設定$' 20 "the settings window" >/dev/null || exit 1
sleep 0.5
xdotool windowraise "$main" windowfocus "$main"
sleep 0.3
click_at $((MX + 236)) $((MY + 131))
away=$(need_window '^pelmoriablack$' 20 "the away display") || exit 1
for _ in $(seq 50); do [ -s "$status" ] && break; sleep 0.1; done
away_status=$(hex "$status")
[ "${away_status:0:24}" = 8e529363202082cd89ba8b4c ] || fail "the status file is not the away form: $away_status"
sleep 1
shot lock-wine-display.png

locked='^foreground=pelmoriablack topmost=1 middle=pelmoriablack clip=0,0,1280,1024 screen=1280,1024 '
visible() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }

# held WHAT: after a fault the display is shown full screen, and Windows
# says it is the foreground window, topmost, at the middle of the screen,
# with the cursor clipped to it; the other windows stay hidden and the
# recorder's window got no key.
held() {
  local _ state='' ok=''
  for _ in $(seq 30); do
    sleep 0.1
    visible '^pelmoriablack$' || continue
    [ "$(xdotool getwindowgeometry "$away" 2>/dev/null | tr -s ' \n' ' ')" = \
      "Window $away Position: 0,0 (screen: 0) Geometry: 1280x1024 " ] || continue
    state=$(lockprobe state)
    [[ $state =~ $locked ]] || continue
    ok=yes
    break
  done
  [ -n "$ok" ] || fail "after $1 the display is not held: $state; $(xdotool getwindowgeometry "$away" 2>&1)"
  ! visible "$main_title" || fail "after $1 the main window shows"
  ! visible '^その他の設定$' || fail "after $1 the settings window shows"
  ! grep '^window' "$keys" || fail "after $1 keys reached the probe's window"
  [ "$(hex "$status")" = "$away_status" ] || fail "after $1 the status file changed"
  echo "held after $1"
}

# Swallowed: Tab, Esc, the Windows keys (their presses and releases).
forbidden='^hook (down|up) (09|1b|5b|5c)( |$)'

# keys WHAT MARKER: waits until the probe's hook has seen the marker (Q's
# release), then checks that none of the swallowed keys passed.
keys_passed() {
  local _
  for _ in $(seq 50); do grep -qE "^hook up 51$2\$" "$keys" && break; sleep 0.1; done
  grep -qE "^hook up 51$2\$" "$keys" || fail "the probe's hook did not see Q after $1: $(cat "$keys")"
  ! grep -E "$forbidden" "$keys" || fail "$1 passed the lock"
}

for combination in alt+Tab alt+Escape ctrl+Escape Super_L Super_R; do
  : >"$keys"
  xdotool key "$combination" q
  keys_passed "$combination from the keyboard" ''
  held "$combination from the keyboard"
done
: >"$keys"
xdotool key alt+F4 q
keys_passed Alt+F4 ''
held Alt+F4
: >"$keys"
lockprobe send alt+tab alt+esc ctrl+esc lwin rwin shift+lwin alt+f4 q
keys_passed "the keys sent by another program" ' \+injected'
held "Alt+Tab, Alt+Esc, Ctrl+Esc, the Windows keys and Alt+F4 sent by another program"

front=$(lockprobe front 1.5)
grep -q '^asked: foreground=lockprobe-front ' <<<"$front" || fail "the probe's window never came to the front: $front"
grep -qE "^end: ${locked#^}" <<<"$front" || fail "another window kept the foreground: $front"
held "another program's window asking for the foreground"

cover=$(lockprobe cover 1.5)
grep -qE "^end: ${locked#^}" <<<"$cover" || fail "a topmost window stayed over the display: $cover"
held "another program's topmost window over it"

clip=$(lockprobe clip 100 100 300 300 1.5)
grep -qE "^end: ${locked#^}" <<<"$clip" || fail "the cursor stayed clipped by another program: $clip"
held "another program confining the cursor"

lockprobe show pelmoriablack minimize || fail "the probe found no display to minimise"
held "a minimise by another program"
lockprobe show pelmoriablack hide || fail "the probe found no display to hide"
held "a hide by another program"
shot lock-wine-held.png

# --- The password -------------------------------------------------------------
frame_ok=(636 540)  # ＯＫ: the frame in the middle
click_at 1270 1010
sleep 0.5
xdotool type --delay 40 wrong
click_at "${frame_ok[@]}"
# The frame takes the next password a second after a wrong one.
sleep 1.5
held "a wrong password"
click_at 1270 1010
sleep 0.5
shot lock-wine-frame.png
xdotool type --delay 40 secret
click_at "${frame_ok[@]}"
expect_bytes "$status" "$at_seat" 10 || fail "the right password did not write the at-seat line: $(hex "$status")"
gone '^pelmoriablack$' || fail "the right password did not end the display"
wait_window "$main_title" 10 >/dev/null || fail "the main window did not come back"
wait_window '^その他の設定$' 10 >/dev/null || fail "the settings window did not come back"
echo "the right password ended the display; main and settings windows back"

# --- After the end: nothing held ------------------------------------------------
state=$(lockprobe state)
grep -q ' clip=0,0,1280,1024 ' <<<"$state" || fail "the cursor is still clipped: $state"
clip=$(lockprobe clip 100 100 300 300 1)
grep -q '^end: .* clip=100,100,300,300 ' <<<"$clip" || fail "after the end another program cannot clip the cursor: $clip"
lockprobe clip 0 0 1280 1024 0 >/dev/null
# The recorder's window in Windows' foreground and in the X focus: keys from
# the X server reach a Wine window only with both.
lockprobe show lockprobe front || fail "the recorder's window cannot come to the front"
xdotool windowfocus "$recorder"
sleep 0.5
: >"$keys"
xdotool key alt+Tab alt+Escape ctrl+Escape Super_L Super_R q
for _ in $(seq 50); do grep -q '^window up 51' "$keys" && break; sleep 0.1; done
for vk in 09 1b 5b 5c; do
  { grep -q "^hook down $vk" "$keys" && grep -q "^window down $vk" "$keys"; } ||
    fail "after the end key $vk does not reach another program: $(cat "$keys"); $(lockprobe state); X focus $(xdotool getwindowfocus), recorder $recorder"
done
echo "after the end the keys reach another program and the cursor is free"
echo "PASS: the away display's lock under Wine"
