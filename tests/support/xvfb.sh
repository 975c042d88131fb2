# shellcheck shell=bash
# Shared set-up of the tests that drive the real programs on an X server of
# their own. Source it from a bash script that runs under set -euo pipefail:
#
#   . "$(dirname "$0")/../support/xvfb.sh"
#   work=$(mktemp -d -t pelmoria-XXXXXX)
#   xvfb_begin "$work" SHOTS_DIR FAILURE_SHOT_NAME TOOLS...
#   xvfb_start
#   xvfb_runtime "$work/runtime"
#
# With PELMORIA_WM=openbox in the environment (CTest's *_openbox twins),
# xvfb_start also starts openbox on that display and a Japanese locale, so
# that minimising, frames, caption buttons, stacking and focus behave as on
# a person's desktop; a test reads PELMORIA_WM itself for what differs.
#
# xvfb_begin arms the cleanup, which removes the work folder at exit; every
# process given to track is killed at exit, the server last.
#
# The benchmarks borrow the server alone (xvfb_alone) and end it with
# xvfb_stop.

xvfb_work=
xvfb_pid=
xvfb_display=
xvfb_wm=${PELMORIA_WM:-}
xvfb_pids=()
xvfb_shots=
xvfb_failure_shot=failure.png
xvfb_click_pause=0

xvfb_cleanup() {
  local entry
  for entry in "${xvfb_pids[@]}"; do kill "-${entry#*:}" "${entry%%:*}" 2>/dev/null || true; done
  if [ -n "${xvfb_wm_pid:-}" ]; then kill "$xvfb_wm_pid" 2>/dev/null || true; fi
  xvfb_stop
  [ -n "$xvfb_work" ] && rm -rf "$xvfb_work"
  return 0
}

# xvfb_begin WORK SHOTS_DIR FAILURE_SHOT_NAME TOOLS...
xvfb_begin() {
  xvfb_work=$1
  trap xvfb_cleanup EXIT
  xvfb_shots=$2
  xvfb_failure_shot=$3
  shift 3
  local tool
  local wm_tools=()
  [ -n "$xvfb_wm" ] && wm_tools=("$xvfb_wm" xprop)
  for tool in Xvfb xdotool import "${wm_tools[@]}" "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
  done
  mkdir -p "$xvfb_shots"
  rm -f "$xvfb_shots/$xvfb_failure_shot"
}

# track PID [SIGNAL]: sends the signal (KILL unless given) to PID at exit,
# so that no program under test outlives a failed run.
track() {
  xvfb_pids+=("$1:${2:-KILL}")
  # No job report when the cleanup kills it.
  disown "$1" 2>/dev/null || true
}

# The accessibility bus for the programs of this test: at-spi-bus-launcher
# and the bus it starts, both ended at the cleanup (the bus would outlive a
# launcher ended alone).
a11y_bus_start() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  local launcher=$! children='' _ child
  track "$launcher" TERM
  for _ in $(seq 50); do
    children=$(cat "/proc/$launcher/task/$launcher/children" 2>/dev/null) || true
    [ -n "$children" ] && break
    sleep 0.1
  done
  for child in $children; do track "$child" TERM; done
}

# A server of our own: Xvfb picks a free display itself (-displayfd), so
# tests running side by side never race for a number.
xvfb_start() {
  local number=$xvfb_work/display
  : >"$number"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
  [ -s "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
  xvfb_display=$(tr -d '\n' <"$number")
  DISPLAY=:$xvfb_display
  export DISPLAY
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  unset QT_QPA_PLATFORM
  [ -z "$xvfb_wm" ] || xvfb_start_wm
}

# xvfb_alone WORK: a server of our own with no window manager, its display
# number kept in WORK; no cleanup is armed.
xvfb_alone() {
  xvfb_work=$1
  xvfb_wm=
  xvfb_start
}

# Ends our server with TERM and waits for it, so that it removes its lock
# files itself and the next server may take its number; a server still
# there after 5 s is killed and its locks removed here.
xvfb_stop() {
  [ -n "$xvfb_pid" ] || return 0
  local _
  kill "$xvfb_pid" 2>/dev/null || true
  for _ in $(seq 100); do
    xvfb_alive "$xvfb_pid" || break
    sleep 0.05
  done
  if xvfb_alive "$xvfb_pid"; then
    kill -KILL "$xvfb_pid" 2>/dev/null || true
    [ -z "$xvfb_display" ] || rm -f "/tmp/.X$xvfb_display-lock" "/tmp/.X11-unix/X$xvfb_display"
  fi
  xvfb_pid=
}

# PID runs and has not ended (an ended child not yet reaped is a zombie).
xvfb_alive() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# The window manager on our display, with the Japanese locale that names
# windows in a form xdotool can match (generated when missing, as root).
xvfb_start_wm() {
  [ "$xvfb_wm" = openbox ] || { echo "unknown window manager $xvfb_wm" >&2; exit 1; }
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    # Through locale.gen: a locale made by localedef alone goes at the
    # next locale-gen of the machine.
    if ! { grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
           echo 'ja_JP.UTF-8 UTF-8' 2>/dev/null >> /etc/locale.gen; } ||
       ! locale-gen >/dev/null 2>&1; then
      echo "the locale ja_JP.UTF-8 is missing and cannot be made" >&2
      exit 1
    fi
  fi
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  # A configuration of its own: the same on every machine, whatever
  # ~/.config/openbox holds.
  mkdir -p "$xvfb_work/openbox"
  cp /etc/xdg/openbox/rc.xml "$xvfb_work/openbox/rc.xml"
  local _
  # A start can lose a race with the server's own start-up; one more try.
  for _ in 1 2; do
    openbox --config-file "$xvfb_work/openbox/rc.xml" >>"$xvfb_work/openbox/log" 2>&1 &
    xvfb_wm_pid=$!
    for _ in $(seq 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$xvfb_wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_wm_pid" 2>/dev/null || true
    wait "$xvfb_wm_pid" 2>/dev/null || true
  done
  echo "openbox did not start:" >&2
  cat "$xvfb_work/openbox/log" >&2
  exit 1
}

# wm_frame WINDOW: "LEFT RIGHT TOP BOTTOM", the frame the window manager
# put around the window (0 0 0 0 without one).
wm_frame() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  echo "${extents:-0 0 0 0}"
}

# wm_state WINDOW: the window's _NET_WM_STATE atoms, one line.
wm_state() {
  xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/.*= *//p' | tr -d ','
}

# wm_iconic WINDOW: true when the window is minimised (WM_STATE Iconic).
wm_iconic() {
  xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'
}

# A private runtime directory, exported as XDG_RUNTIME_DIR: one desktop
# session to the single-instance lock.
xvfb_runtime() {
  mkdir -p "$1"
  chmod 700 "$1"
  export XDG_RUNTIME_DIR=$1
}

# lay_program BUILD_DIR MAKEFILES DIR [makefiles options...]: a program
# folder as an office installs it from that build, with its pelmoria.ini and
# pelmoria.dat written by MAKEFILES.
lay_program() {
  local build=$1 makefiles=$2 dir=$3
  shift 3
  mkdir -p "$dir"
  cmake --install "$build" --prefix "$dir" >/dev/null
  "$makefiles" --out "$dir" "$@" >/dev/null
}

# window_geometry WINDOW: "X Y WIDTH HEIGHT", where the window is on the
# screen.
window_geometry() {
  { xdotool getwindowgeometry --shell "$1" 2>/dev/null || true; } |
    awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}

# frame_geometry WINDOW: "X Y WIDTH HEIGHT" of the window with the window
# manager's frame round it, from the server itself (xdotool's figure counts
# a frame twice).
frame_geometry() {
  local x y width height left right top bottom
  read -r x y width height < <(xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
  read -r left right top bottom <<<"$(wm_frame "$1")"
  echo $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))
}

# on_screen WINDOW [SECONDS]: waits until the window, frame and all, lies
# inside the screen.
on_screen() {
  local screen_width screen_height x y width height _
  read -r screen_width screen_height <<<"$(xdotool getdisplaygeometry)"
  for _ in $(seq $((${2:-5} * 10))); do
    read -r x y width height <<<"$(frame_geometry "$1")"
    [ -n "$height" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] &&
      [ $((x + width)) -le "$screen_width" ] && [ $((y + height)) -le "$screen_height" ] && return 0
    sleep 0.1
  done
  return 1
}

shot() {  # name: the whole screen
  import -window root "$xvfb_shots/$1" 2>/dev/null || true
}

shot_window() {  # name window: the screen cut to the window
  local x y width height
  read -r x y width height <<<"$(window_geometry "$2")"
  import -window root -crop "${width}x$height+$x+$y" +repage "$xvfb_shots/$1" 2>/dev/null || true
}

fail() {
  echo "FAIL: $*" >&2
  shot "$xvfb_failure_shot"
  exit 1
}

# wait_window TITLE SECONDS [PID]: the id of the first window mapped with
# that title (of that process, when PID is given). xdotool's search can end
# at once with an X error when a window goes while it looks (a program's
# start maps and unmaps windows of its own), so it is asked again until the
# time is up.
wait_window() {
  local deadline=$((SECONDS + $2)) id left
  while :; do
    left=$((deadline - SECONDS))
    [ "$left" -gt 0 ] || return 0
    if [ -n "${3:-}" ]; then
      id=$(timeout "$left" xdotool search --sync --all --onlyvisible --pid "$3" --name "$1" 2>/dev/null | head -n 1) || true
    else
      id=$(timeout "$left" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    fi
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
}

# need_window TITLE SECONDS WHAT [PID]: the window's id, or fail with "WHAT
# did not appear". Call as: id=$(need_window ...) || exit 1
need_window() {
  local id
  id=$(wait_window "$1" "$2" "${4:-}") || true
  [ -n "$id" ] || fail "$3 did not appear"
  echo "$id"
}

gone() {  # title: true once no window with it is mapped (5 s at most)
  local _
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

# click_pause SECONDS: the pause after each click from now on; a test sets
# it when the program must settle before the next step (none by default).
click_pause() {
  xvfb_click_pause=$1
}
click_at() {  # screen x, y
  xdotool mousemove "$1" "$2" click 1
  [ "$xvfb_click_pause" = 0 ] || sleep "$xvfb_click_pause"
}

# click_in WINDOW X Y: a point relative to the window's top-left corner.
click_in() {
  local x y width height
  read -r x y width height <<<"$(window_geometry "$1")"
  click_at $((x + $2)) $((y + $3))
}

place() {  # window, expected "X Y WIDTH HEIGHT"
  local geometry
  geometry=$(window_geometry "$1")
  [ "$geometry" = "$2" ] || fail "window at $geometry, not $2"
}

hex() {  # file: its bytes as one line of hex digits
  od -An -v -tx1 "$1" | tr -d ' \n'
}

# expect_bytes FILE HEX_REGEX [SECONDS]: waits until the file's bytes, in
# hex, match the extended regular expression (anchored at both ends).
expect_bytes() {
  local file=$1 pattern=$2 tries=$((${3:-5} * 10)) _
  for _ in $(seq "$tries"); do
    [ -f "$file" ] && [[ "$(hex "$file")" =~ ^($pattern)$ ]] && return 0
    sleep 0.1
  done
  return 1
}

# Hex of text, encoded as the status files are (code page 932).
sjis_hex() {
  printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n'
}
