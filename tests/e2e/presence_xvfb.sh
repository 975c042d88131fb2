#!/bin/bash
# The real Pelmoria with the desktop's real sources, on a session bus and a
# system bus of the test's own (the screen saver and logind played by
# presence_service): a screen saver's lock and logind's LockedHint write the
# away status with the （自動） mark and their end the at-seat line, never
# over 実行's; SIGTERM in a closing session writes what 帰宅終了 writes,
# any other SIGTERM leaves the file; with idle on, a minute without input
# writes the away status and a pointer move the at-seat line. Under openbox
# the 自動 tab is shot, with its note for a desktop without a lock.
#   presence_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
service=$build/tests/desktop/presence_service
. "$(dirname "$0")/../support/xvfb.sh"
wm=${PELMORIA_WM:-}
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" presence-failure.png dbus-daemon iconv

program=$work/program
shared=$work/shared
mkdir -p "$shared"
lay_program "$build" "$makefiles" "$program" --shared "$shared" --name 山田
status=$shared/山田.txt
xvfb_start
xvfb_runtime "$work/runtime"

# bus NAME TYPE: a dbus-daemon of the test's own, its address in
# $work/NAME.address.
bus() {
  local address=$work/$1.address _
  printf '%s\n' '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"' \
    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">' '<busconfig>' \
    "  <type>$2</type>" "  <listen>unix:path=$work/$1.socket</listen>" '  <auth>EXTERNAL</auth>' \
    '  <policy context="default">' '    <allow send_destination="*" eavesdrop="true"/>' \
    '    <allow eavesdrop="true"/>' '    <allow own="*"/>' '  </policy>' '</busconfig>' >"$work/$1.conf"
  : >"$address"
  dbus-daemon --nofork --print-address=3 --config-file="$work/$1.conf" 3>"$address" 2>>"$work/$1.log" &
  track $! TERM
  for _ in $(seq 100); do [ -s "$address" ] && break; sleep 0.1; done
  [ -s "$address" ] || fail "the $1 bus did not start"
}
bus session session
bus system system
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/session.address")
DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$work/system.address")
export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
# The session is the one logind's GetSessionByPID names.
unset XDG_SESSION_ID

mkfifo "$work/service.in"
: >"$work/service.out"
"$service" <"$work/service.in" >"$work/service.out" 2>"$work/service.err" &
track $! TERM
exec 7>"$work/service.in"
tell() {  # COMMAND...: one command to the service, answered ok
  local before _
  before=$(wc -l <"$work/service.out")
  echo "$*" >&7
  for _ in $(seq 100); do [ "$(wc -l <"$work/service.out")" -gt "$before" ] && break; sleep 0.05; done
  [ "$(tail -n 1 "$work/service.out")" = ok ] || fail "the service did not do $*: $(tail -n 1 "$work/service.out")"
}

# The bytes, in hex. The time stamp's form is the locale's (C's is
# "21 Dec 2026 11:31:57"): a line of printable ASCII ending in the time.
line() { echo "$(sjis_hex "$1")0d0a"; }
stamp='([2-7][0-9a-f])+3a(3[0-9]){2}3a(3[0-9]){2}0d0a'
atseat=$(line '山田  は自席にいます')
# A fresh program folder's 電話OK is ticked.
auto_away=$(line '山田  は下記にいます')$(line '行先: 離席中（自動）')$(line '着席予定: ')$(line '　電話はＯＫです')$stamp
auto_away_ng=$(line '山田  は下記にいます')$(line '行先: 離席中（自動）')$(line '着席予定: ')$(line '　緊急時以外のTELはＮＧ')$stamp
went_home=$(line '山田　は')$(line '帰宅しました')$stamp
unstamped() { LC_ALL=C sed '$d' "$1" | od -An -v -tx1 | tr -d ' \n'; }

app=
main=
start() {  # Pelmoria from its folder, until its window and at-seat line
  # (written over a status file alone)
  local had=0
  [ -f "$status" ] && had=1
  (cd "$program" && exec ./Pelmoria 2>>"$work/pelmoria.err") &
  app=$!
  track "$app"
  main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window" "$app") || exit 1
  [ "$had" = 0 ] || expect_bytes "$status" "$atseat" 10 || fail "no at-seat line at the start: $(hex "$status")"
  sleep 0.5
}
ended() {  # WHAT: Pelmoria has ended
  local _
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
  fail "$1: Pelmoria did not end"
}
# timed WHAT HEX: waits (10 s at most) for the bytes, and says how long they took.
timed() {
  local since
  since=$(date +%s%N)
  expect_bytes "$status" "$2" 10 || fail "$1: $(hex "$status")"
  echo "$1: $((($(date +%s%N) - since) / 1000000)) ms"
}
same_for() {  # WHAT BEFORE: the file stays as it was (2 s)
  sleep 2
  [ "$(hex "$status")" = "$2" ] || fail "$1 changed the file: $(hex "$status")"
}

if [ "$wm" = openbox ]; then
  # No screen saver on the bus and no logind: the 自動 tab says so.
  start
  read -r X Y _ <<<"$(window_geometry "$main")"
  click_at $((X + 150)) $((Y + 9))
  settings=$(need_window '^その他の設定$' 10 "the settings window") || exit 1
  sleep 0.5
  # The 自動 tab, at the end of the front row while ScreenPASS is up (the
  # client area's place from the server: the frame is openbox's).
  read -r X Y _ < <(xwininfo -id "$settings" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
  click_at $((X + 323)) $((Y + 40))
  sleep 0.5
  shot presence-settings.png
  kill -TERM "$app"
  ended "SIGTERM with no logind"
fi

tell own org.freedesktop.ScreenSaver
tell login1 pid
start
read -r X Y _ <<<"$(window_geometry "$main")"

tell active org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver 1
timed "the screen saver's lock to the away bytes" "$auto_away"
tell active org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver 0
timed "its unlock to the at-seat bytes" "$atseat"
# With 電話OK unticked, its other line.
click_at $((X + 168)) $((Y + 94))
tell locked 1
timed "logind's LockedHint to the away bytes" "$auto_away_ng"
tell locked 0
timed "its end to the at-seat bytes" "$atseat"
click_at $((X + 168)) $((Y + 94))

# 実行: its status stays through a lock and the unlock.
click_at $((X + 236)) $((Y + 131))
need_window '^pelmoriablack$' 10 "the away display" >/dev/null || exit 1
sleep 0.5
executed=$(hex "$status")
[[ $executed =~ ^$(line '山田  は下記にいます') ]] || fail "実行 wrote no away status: $executed"
tell locked 1
same_for "a lock over 実行" "$executed"
tell locked 0
same_for "the unlock after 実行" "$executed"
click_at 1270 1010
expect_bytes "$status" "$atseat" 10 || fail "the away display's end wrote no at-seat line: $(hex "$status")"
wait_window '^行き先表示板  Ver2.1$' 10 >/dev/null || fail "the main window did not come back"
sleep 0.5

# 帰宅終了, then a session's end by SIGTERM: the same bytes.
click_at $((X + 368)) $((Y + 206))
ended "帰宅終了"
expect_bytes "$status" "$went_home" 1 || fail "帰宅終了 wrote $(hex "$status")"
home=$(unstamped "$status")
start
tell state closing
kill -TERM "$app"
ended "SIGTERM while the session closes"
expect_bytes "$status" "$went_home" 1 || fail "SIGTERM while the session closes wrote $(hex "$status")"
[ "$(unstamped "$status")" = "$home" ] || fail "SIGTERM while the session closes wrote $(hex "$status"), not 帰宅終了's $home"
echo "SIGTERM while the session closes: 帰宅終了's bytes"

tell state active
start
kill -TERM "$app"
ended "SIGTERM in an active session"
[ "$(hex "$status")" = "$atseat" ] || fail "SIGTERM in an active session wrote $(hex "$status")"

# Idle on, one minute, as the settings window writes presence.ini.
{
  printf '"lock_away",#TRUE#\r\n"idle_away",#TRUE#\r\n"idle_minutes",1\r\n"logout_home",#TRUE#\r\n"away_text","'
  printf '離席中' | iconv -f UTF-8 -t CP932
  printf '"\r\n'
} >"$program/presence.ini"
start
xdotool mousemove 7 7
since=$SECONDS
expect_bytes "$status" "$auto_away" 90 || fail "a minute without input wrote $(hex "$status")"
echo "a minute without input to the away bytes: $((SECONDS - since)) s"
xdotool mousemove 300 300
timed "a pointer move to the at-seat bytes" "$atseat"
kill -TERM "$app"
ended "SIGTERM after idle"
# A sanitizer's build says what it found on the way.
! grep -q 'Sanitizer' "$work/pelmoria.err" || fail "Pelmoria's runs: $(grep -A20 Sanitizer "$work/pelmoria.err")"
echo "PASS"
