#!/bin/bash
# Builds the programs and starts them on a demo office: demo/program is one
# PC's program folder, demo/shared the shared directory with three
# colleagues in it (away, on a trip, gone home). Both are made when missing;
# an existing demo keeps its settings, destinations and statuses.
#   run.sh                      installs what the programs need (.ci/packages-run),
#                               builds them in build/, starts the demo in demo/
#   run.sh --start BUILD DEMO   starts the demo in DEMO with the programs built
#                               in BUILD: nothing installed, nothing built
set -euo pipefail
cd "$(dirname "$0")"
# The programs, the folder's files they are installed with and the tool
# that writes a folder's settings: none of the tests.
targets=(Pelmoria PELMORIV PelmoriaBoard pelmoria_makefiles pelmoria_folder)

if [ "${1:-}" = --start ]; then
  [ $# -eq 3 ] || { echo "usage: run.sh [--start BUILD DEMO]" >&2; exit 2; }
  build=$2
  demo=$3
else
  [ $# -eq 0 ] || { echo "usage: run.sh [--start BUILD DEMO]" >&2; exit 2; }
  .ci/install-packages .ci/packages-run
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORIA_WERROR=ON
  cmake --build build --parallel --target "${targets[@]}"
  build=build
  demo=$PWD/demo
fi

mkdir -p "$demo/program" "$demo/shared"
program=$(cd "$demo/program" && pwd)
shared=$(cd "$demo/shared" && pwd)
cmake --install "$build" --prefix "$program" --component programs
makefiles=$build/main/install/pelmoria_makefiles
if [ ! -f "$program/pelmoria.ini" ]; then
  "$makefiles" --out "$program" --shared "$shared" --name 山田
fi
if [ -z "$(ls -A "$shared")" ]; then
  "$makefiles" --demo-office --out "$program" --shared "$shared"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start Pelmoria from a desktop session (or set DISPLAY)." >&2
  exit 1
fi
cd "$program"
./Pelmoria & main=$!
./PELMORIV & viewer=$!
./PelmoriaBoard --share "$shared" & board=$!

# The program's own window, not a box it shows (a second start's): the
# first normal window the process maps; none once the process has ended.
window_of() {  # pid
  local window type _
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null) || continue
      [[ $type == *_NET_WM_WINDOW_TYPE_DIALOG* ]] && continue
      echo "$window"
      return 0
    done
    sleep 0.1
  done
}
# Under a window manager, once it has framed the window.
managed() {
  [ -z "$wm" ] || xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =
}
# The window's place and size with the window manager's frame round it:
# "X Y WIDTH HEIGHT".
outer() {  # window
  local x y width height left=0 right=0 top=0 bottom=0 extents
  read -r x y width height < <(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
  [ -z "$extents" ] || read -r left right top bottom <<<"$extents"
  echo $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))
}
# The outer place once two looks 0.1 s apart agree: a window just mapped
# may still be taking its size.
settled() {  # window
  local last now _
  last=$(outer "$1")
  for _ in $(seq 30); do
    sleep 0.1
    now=$(outer "$1")
    [ "$now" = "$last" ] && break
    last=$now
  done
  echo "$last"
}
# Puts the frame's top-left corner at X, Y. A window manager reads a move
# by the window's gravity, as the client's place or the frame's: the next
# try asks for as much more as the last one missed by.
place() {  # window x y
  local ask_x=$2 ask_y=$3 x y _
  for _ in 1 2 3; do
    xdotool windowmove "$1" "$ask_x" "$ask_y"
    for _ in $(seq 20); do
      read -r x y _ <<<"$(outer "$1")"
      [ "$x $y" = "$2 $3" ] && return 0
      sleep 0.05
    done
    ask_x=$((ask_x + $2 - x)) ask_y=$((ask_y + $3 - y))
  done
}

# Pelmoria and the viewer side by side at the top of the work area, the
# board under them, frames apart, so that no window covers another's title
# bar or menu; then Pelmoria in front with the focus.
if command -v xdotool >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null && [ -n "${DISPLAY:-}" ]; then
  wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*' || true)
  read -r left top _ < <(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,) || true
  left=${left:-0} top=${top:-0}
  gap=8
  windows=()
  for pid in "$main" "$viewer" "$board"; do
    window=$(window_of "$pid")
    for _ in $(seq 50); do
      [ -z "$window" ] || managed "$window" && break
      sleep 0.1
    done
    windows+=("$window")
  done
  x=$left row=0
  for i in 0 1 2; do
    window=${windows[$i]}
    [ -n "$window" ] || continue
    if [ "$i" -lt 2 ]; then
      place "$window" "$x" "$top"
      read -r _ _ width height <<<"$(settled "$window")"
      x=$((x + width + gap))
      [ "$height" -le "$row" ] || row=$height
    else
      place "$window" "$left" $((top + row + gap))
    fi
  done
  if [ -n "${windows[0]}" ]; then
    if [ -n "$wm" ]; then
      timeout 5 xdotool windowactivate --sync "${windows[0]}" 2>/dev/null || true
    else
      xdotool windowraise "${windows[0]}" windowfocus "${windows[0]}" 2>/dev/null || true
    fi
  fi
  echo "The demo office is laid out."
fi
wait "$main"
