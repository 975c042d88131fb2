#!/bin/bash
# Run by hand: CPU time of the running away display over 10 seconds under
# Xvfb, beside a minimal window that moves a transparent label with the same
# text every 20 ms, and their ratio.
#   tests/bench/cpu_ratio.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=10
work=$(mktemp -d)
pids=()
# The X server on a free display, ended with TERM so that it takes its locks
# with it; the programs measured are killed.
. "$(dirname "$0")/../support/xvfb.sh"
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; xvfb_stop; rm -rf "$work"; }
trap cleanup EXIT
xvfb_alone "$work"
export XDG_RUNTIME_DIR=$work

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # pid -> CPU seconds over the interval
  local before after
  before=$(cpu_ticks "$1")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  echo "scale=3; ($after - $before) / $(getconf CLK_TCK)" | bc
}

mkdir -p "$work/program" "$work/shared"
cmake --install "$build" --prefix "$work/program" >/dev/null
"$build/main/install/pelmoria_makefiles" --out "$work/program" --shared "$work/shared" --name 山田 >/dev/null
(cd "$work/program" && exec ./Pelmoria) &
pids+=($!)
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^行き先表示板  Ver2.1$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 236)) $((Y + 132)) click 1
timeout 10 xdotool search --sync --onlyvisible --name '^pelmoriablack$' >/dev/null
sleep 1
away=$(measure "${pids[0]}")
kill -9 "${pids[0]}"

"$build/tests/bench/label_mover" &
pids+=($!)
timeout 10 xdotool search --sync --onlyvisible --name '^label_mover$' >/dev/null
sleep 1
label=$(measure "${pids[1]}")

echo "away display: ${away} s CPU in ${seconds} s"
echo "label mover:  ${label} s CPU in ${seconds} s"
echo "ratio: $(echo "scale=2; $away / $label" | bc)"
