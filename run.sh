#!/bin/bash
# Builds the programs and starts them on a demo office: demo/program is one
# PC's program folder, demo/shared the shared directory with three
# colleagues in it (away, on a trip, gone home). Both are made when missing;
# an existing demo keeps its settings, destinations and statuses.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORIA_WERROR=ON
cmake --build build --parallel

program=$PWD/demo/program
shared=$PWD/demo/shared
mkdir -p "$program" "$shared"
cmake --install build --prefix "$program" --component programs
if [ ! -f "$program/pelmoria.ini" ]; then
  build/main/install/pelmoria_makefiles --out "$program" --shared "$shared" --name 山田
fi
if [ -z "$(ls -A "$shared")" ]; then
  build/main/install/pelmoria_makefiles --demo-office --out "$program" --shared "$shared"
fi

if [ ! -x "$program/Pelmoria" ]; then
  echo "The demo folder is ready in $program (shared directory $shared),"
  echo "but the main program Pelmoria is not built yet."
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start Pelmoria from a desktop session (or set DISPLAY)." >&2
  exit 1
fi
cd "$program"
# The viewer and the board beside it, on the same shared directory.
pids=()
./Pelmoria & pids+=($!)
if [ -x ./PELMORIV ]; then ./PELMORIV & pids+=($!); fi
if [ -x ./PelmoriaBoard ]; then ./PelmoriaBoard --share "$shared" & pids+=($!); fi

# Pelmoria and the viewer side by side at the top, the board below them,
# so that no window covers another's menu bar or controls.
window_of() {  # pid
  local window
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}
# The outer size: the client's and the window manager's frame around it.
outer() {  # window -> "width height"
  local width height extents left=0 right=0 top=0 bottom=0
  read -r width height <<<"$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  [ -z "$extents" ] || read -r left right top bottom <<<"$extents"
  echo $((width + left + right)) $((height + top + bottom))
}
if command -v xdotool >/dev/null && command -v xprop >/dev/null && [ -n "${DISPLAY:-}" ]; then
  x=0 row_height=0
  for i in "${!pids[@]}"; do
    window=$(window_of "${pids[$i]}")
    [ -n "$window" ] || continue
    read -r width height <<<"$(outer "$window")"
    if [ "$i" -lt 2 ]; then
      xdotool windowmove "$window" "$x" 0
      x=$((x + width + 8))
      [ "$height" -le "$row_height" ] || row_height=$height
    else
      xdotool windowmove "$window" 0 $((row_height + 8))
    fi
  done
fi
wait "${pids[0]}"
