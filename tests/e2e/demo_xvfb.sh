#!/bin/bash
# run.sh's demo on a real X server: the three programs laid out frame by
# frame, none over another's title bar or menu, Pelmoria in front with the
# focus; a second run.sh leaves the running demo where it is and the boxes
# of its refused programs on the screen.
#   demo_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
shots=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/../support/xvfb.sh"
wm=${PELMORIA_WM:-}
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" demo-failure.png xwininfo xprop
xvfb_start
xvfb_runtime "$work/runtime"

# children RUN_PID: the programs run.sh started, "PID NAME" a line, once
# all three are there (false, with those there are, when they are not).
children() {
  local pid name _ found=() list
  for _ in $(seq 100); do
    found=()
    list=$(cat "/proc/$1/task/$1/children" 2>/dev/null) || true
    for pid in $list; do
      name=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
      case $name in Pelmoria | PELMORIV | PelmoriaBoard) found+=("$pid $name") ;; esac
    done
    [ ${#found[@]} = 3 ] && break
    sleep 0.1
  done
  [ ${#found[@]} = 0 ] || printf '%s\n' "${found[@]}"
  [ ${#found[@]} = 3 ]
}
# main_window PID: the program's own window (not a dialog).
main_window() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [[ $(xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null) == *DIALOG* ]] && continue
    echo "$window"
    return 0
  done
}
meets() {  # "X Y W H" "X Y W H": true when the two rectangles share a pixel
  local ax ay aw ah bx by bw bh
  read -r ax ay aw ah <<<"$1"
  read -r bx by bw bh <<<"$2"
  [ "$ax" -lt $((bx + bw)) ] && [ "$bx" -lt $((ax + aw)) ] && [ "$ay" -lt $((by + bh)) ] && [ "$by" -lt $((ay + ah)) ]
}
# top_strip WINDOW: the frame's title bar and the client's menu bar (19
# pixels at the client's top), where no other window may lie.
top_strip() {
  local x y width _ top
  read -r x y width _ <<<"$(frame_geometry "$1")"
  read -r _ _ top _ <<<"$(wm_frame "$1")"
  echo "$x $y $width $((top + 19))"
}
active() {  # the window with the focus
  if [ -n "$wm" ]; then
    xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | xargs printf '%d\n' 2>/dev/null
  else
    xdotool getwindowfocus
  fi
}

bash "$source_dir/run.sh" --start "$build" "$work/demo" >"$work/run.log" 2>&1 &
run=$!
track "$run"
programs=$(children "$run") || started=no
while read -r pid _; do [ -z "$pid" ] || track "$pid"; done <<<"$programs"
[ "${started:-}" != no ] || fail "run.sh did not start the three programs: $(cat "$work/run.log")"
declare -A window
while read -r pid name; do
  for _ in $(seq 100); do
    window[$name]=$(main_window "$pid")
    [ -n "${window[$name]}" ] && break
    sleep 0.1
  done
  [ -n "${window[$name]}" ] || fail "no window of $name"
done <<<"$programs"

# Pelmoria may have the focus before the layout is done: run.sh says when
# it is, and gives Pelmoria the focus last.
for _ in $(seq 300); do
  grep -q "laid out" "$work/run.log" && break
  sleep 0.1
done
grep -q "laid out" "$work/run.log" || fail "run.sh did not lay the demo out: $(cat "$work/run.log")"
for _ in $(seq 100); do
  [ "$(active)" = "${window[Pelmoria]}" ] && break
  sleep 0.1
done
[ "$(active)" = "${window[Pelmoria]}" ] || fail "Pelmoria does not have the focus after the layout"
shot demo-layout.png
names=(Pelmoria PELMORIV PelmoriaBoard)
for a in "${names[@]}"; do
  on_screen "${window[$a]}" 1 || fail "$a at $(frame_geometry "${window[$a]}"), off the screen"
  [ -z "$wm" ] || [ "$a" = Pelmoria ] || [ "$(wm_frame "${window[$a]}")" != "0 0 0 0" ] || fail "$a has no frame under $wm"
  for b in "${names[@]}"; do
    [ "$a" != "$b" ] || continue
    ! meets "$(frame_geometry "${window[$a]}")" "$(top_strip "${window[$b]}")" ||
      fail "$a at $(frame_geometry "${window[$a]}") covers the title or menu of $b at $(top_strip "${window[$b]}")"
  done
done
declare -A laid
for a in "${names[@]}"; do laid[$a]=$(frame_geometry "${window[$a]}"); done

# A second run.sh: its programs are refused with their boxes, which it
# leaves on the screen, and the running demo stays as laid out.
bash "$source_dir/run.sh" --start "$build" "$work/demo" >"$work/run2.log" 2>&1 &
second=$!
track "$second"
while read -r pid _; do [ -z "$pid" ] || track "$pid"; done < <(children "$second" || true)
viewer_box=$(need_window '^PELMOR~1$' 20 "the viewer's box for the second start") || exit 1
main_box=$(need_window '^PELMORIA$' 20 "Pelmoria's box for the second start") || exit 1
# run.sh waits a while for windows to lay out: a box moved would be moved
# by now, when the second viewer has been looked for as long as the first.
sleep 2
shot demo-second-start.png
on_screen "$viewer_box" 1 || fail "the viewer's box at $(frame_geometry "$viewer_box"), off the screen"
on_screen "$main_box" 1 || fail "Pelmoria's box at $(frame_geometry "$main_box"), off the screen"
for a in "${names[@]}"; do
  [ "$(frame_geometry "${window[$a]}")" = "${laid[$a]}" ] ||
    fail "$a moved by the second run.sh: $(frame_geometry "${window[$a]}"), not ${laid[$a]}"
done
echo "PASS"
