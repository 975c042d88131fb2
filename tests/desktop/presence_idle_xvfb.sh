#!/bin/bash
# The idle time the presence source reads from the X server (the
# MIT-SCREEN-SAVER extension), under an X server of the test's own: it
# grows while no input comes, one pointer move brings it back, and off X
# the source says it cannot tell.
#   presence_idle_xvfb.sh BUILD_DIR MAKEFILES WORK_DIR
set -euo pipefail
probe=$1/tests/desktop/presenceprobe
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$3" presence-idle-failure.png
xvfb_start

idle() { QT_QPA_PLATFORM=xcb "$probe" idle "$@"; }

xdotool mousemove 10 10
# Both looks from one probe: here a probe's run begins the X server's
# count again, so a second probe would find it back near zero.
read -r first second < <(idle 2500)
[[ $first =~ ^[0-9]+$ ]] || fail "no idle time on X: $first"
[ "$second" -ge $((first + 2)) ] || fail "the idle time did not grow without input: $first, then $second"
xdotool mousemove 200 200
third=$(idle)
[ "$third" -lt "$second" ] || fail "a pointer move did not end the idle time: $second, then $third"
echo "idle $first s, $second s after 2.5 s without input, $third s after a pointer move"

off=$(QT_QPA_PLATFORM=offscreen "$probe" idle)
[ "$off" = -1 ] || fail "off X the idle time is $off, not -1"
echo "PASS: the idle time from the X server"
