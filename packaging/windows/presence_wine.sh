#!/bin/bash
# The desktop's presence source of the Windows programs, under Xvfb and Wine,
# in tests/presenceprobe.exe (the source in a program of its own, writing
# what it is told): the session's lock and unlock, the idle time, and the
# end of the session.
#   presence_wine.sh PROBE SHOTS_DIR
#
# What Wine 8 shows, and what it cannot (measured here):
# - Wine has no lock screen and sends no WM_WTSSESSION_CHANGE of its own
#   (WTSRegisterSessionNotification answers yes): the lock and unlock are
#   the message itself, posted by another program to the probe's window.
# - `wineboot --end-session` ends the session as Windows does: each
#   program's top-level windows get WM_QUERYENDSESSION, then WM_ENDSESSION;
#   Qt turns the first into commitDataRequest and the second into
#   aboutToQuit. A prefix of the run's own: the end reaches every program of
#   its wineserver.
# - GetLastInputInfo counts only input that reaches a Wine window: the
#   pointer moves over a window of the probe's.
set -euo pipefail
probe=$(realpath "$1")
shots=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" presence-wine-failure.png wine
. "$here/wine_office.sh"
wine_begin "$work"
wine_pc "$work/wine"
windows_path() { local path=$1; echo "Z:${path//\//\\}"; }
xvfb_start
# The prefix made before the probe starts: a first run makes it.
run_wine wineboot -i >/dev/null 2>&1

log=$work/presence.log
: >"$log"
# expect_line PATTERN WHAT: waits (20 s at most) for a line of the probe's.
expect_line() {
  local _
  for _ in $(seq 200); do grep -qE "$1" "$log" && return 0; sleep 0.1; done
  fail "$2: $(tr '\n' '|' <"$log")"
}

run_wine "$probe" watch "$(windows_path "$log")" &
track $!
expect_line '^pid [0-9]+ ' "the probe did not start"
pid=$(sed -n 's/^pid \([0-9]*\) .*/\1/p' "$log")
grep -q '^pid [0-9]* sources=WTSRegisterSessionNotification$' "$log" ||
  fail "the session's notification is not registered: $(head -n 1 "$log")"

# send CHANGE: posts the session change to the probe's windows. Under load
# the probe's hidden window may not be listed yet the first time.
send() {
  local _
  for _ in $(seq 20); do
    run_wine "$probe" send "$pid" "$1" >/dev/null && return 0
    sleep 0.5
  done
  fail "no window of the probe's to post the $1 to"
}

send lock
expect_line '^locked 1$' "the lock did not reach the source"
send unlock
expect_line '^locked 0$' "the unlock did not reach the source"
echo "WM_WTSSESSION_CHANGE: lock and unlock reached the source"

idle() { run_wine "$probe" idle | tr -d '\r'; }
run_wine "$probe" window &
track $!
need_window '^presenceprobe$' 60 "the probe's window" >/dev/null || exit 1
xdotool mousemove 50 50
sleep 0.3
first=$(idle)
[[ $first =~ ^[0-9]+$ ]] || fail "no idle time: $first"
sleep 2.5
second=$(idle)
[ "$second" -ge $((first + 2)) ] || fail "the idle time did not grow without input: $first, then $second"
xdotool mousemove 150 150
third=$(idle)
[ "$third" -lt "$second" ] || fail "a pointer move did not end the idle time: $second, then $third"
echo "GetLastInputInfo: idle $first s, $second s after 2.5 s without input, $third s after a pointer move"

# Under load wineboot now and then reaches no program (nothing at all is
# logged): asked once more then.
ended=
for _ in 1 2; do
  run_wine wineboot --end-session >/dev/null 2>&1 || true
  for _ in $(seq 200); do grep -qx quit "$log" && { ended=1; break; }; sleep 0.1; done
  [ -n "$ended" ] && break
  grep -q '^ending' "$log" && break
done
[ -n "$ended" ] || fail "the end of the session did not end the probe: $(tr '\n' '|' <"$log")"
# Our own window's WM_QUERYENDSESSION, Qt's commitDataRequest from it, our
# window's WM_ENDSESSION; each says the session is closing.
ends=$(grep -cx 'ending closing=1' "$log" || true)
grep -qx commitData "$log" || fail "Qt gave no commitDataRequest for WM_QUERYENDSESSION: $(tr '\n' '|' <"$log")"
[ "$ends" -ge 2 ] || fail "the session's end did not reach the source from both messages: $(tr '\n' '|' <"$log")"
! grep -q 'closing=0' "$log" || fail "the source did not say the session is closing: $(tr '\n' '|' <"$log")"
echo "wineboot --end-session: $(tr '\n' ' ' <"$log")"
echo "PASS: the presence source under Wine"
