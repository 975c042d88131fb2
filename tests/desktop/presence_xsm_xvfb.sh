#!/bin/bash
# The end of a session under a real X session manager (xsm, XSMP): xsm's
# checkpoint, a save of the session that goes on, is no end (Qt tells it as
# commitDataRequest all the same); xsm's shutdown, a save and then the
# session manager's Die, is, and the session is closing then; the program
# ends after.
#   presence_xsm_xvfb.sh BUILD_DIR MAKEFILES WORK_DIR
#
# xsm has no command line for its shutdown: its buttons are pressed (no
# window manager, so its windows stay where it puts them).
set -euo pipefail
probe=$1/tests/desktop/presenceprobe
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$3" presence-xsm-failure.png xsm
xvfb_start

log=$work/presence.log
: >"$log"
expect_line() {  # PATTERN WHAT: waits (20 s at most) for a line of the probe's
  local _
  for _ in $(seq 200); do grep -qE "$1" "$log" && return 0; sleep 0.1; done
  fail "$2: $(tr '\n' '|' <"$log")"
}

# A session of its own: xsm starts what .xsmstartup names, with
# SESSION_MANAGER set.
mkdir -p "$work/home"
printf '%q watch %q\n' "$probe" "$log" >"$work/home/.xsmstartup"
HOME=$work/home QT_QPA_PLATFORM=xcb xsm >"$work/xsm.log" 2>&1 &
track $!
expect_line '^pid ' "xsm did not start the probe"
main=$(need_window '^xsm: Default$' 20 "xsm's window") || exit 1
read -r X Y _ <<<"$(window_geometry "$main")"

# save_dialog: xsm's dialog asks for the session's name, then the button at
# its foot saves.
save_dialog() {
  sleep 1
  xdotool mousemove $((X + 200)) $((Y + 119)) click 1
  sleep 0.3
  xdotool type --delay 40 office
  xdotool mousemove $((X + 78)) $((Y + 238)) click 1
}

# Checkpoint.
xdotool mousemove $((X + 45)) $((Y + 49)) click 1
save_dialog
expect_line '^commitData$' "xsm's checkpoint gave no commitDataRequest"
! grep -q '^ending' "$log" || fail "a checkpoint ended the session: $(tr '\n' '|' <"$log")"
echo "xsm's checkpoint: $(tr '\n' ' ' <"$log")"

# Shutdown, With Checkpoint: the menu opens while the button is held.
xdotool mousemove $((X + 143)) $((Y + 49)) mousedown 1
sleep 0.5
xdotool mousemove $((X + 167)) $((Y + 77))
sleep 0.3
xdotool mouseup 1
shot presence-xsm-dialog.png
save_dialog

expect_line '^quit$' "xsm's shutdown did not end the probe"
[ "$(grep -c '^commitData$' "$log")" = 2 ] || fail "Qt did not tell the shutdown's save: $(tr '\n' '|' <"$log")"
{ [ "$(grep -c '^ending' "$log")" = 1 ] && [ "$(tail -n 2 "$log" | tr '\n' ' ')" = "ending closing=1 quit " ]; } ||
  fail "the session's end did not reach the source once, after the save: $(tr '\n' '|' <"$log")"
echo "xsm's shutdown: $(tr '\n' ' ' <"$log")"
echo "PASS: the session's end under xsm"
