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
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

display=:$((90 + RANDOM % 30))
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display XDG_RUNTIME_DIR=$work
unset QT_QPA_PLATFORM
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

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
away=$(measure "${pids[1]}")
kill -9 "${pids[1]}"

"$build/tests/bench/label_mover" &
pids+=($!)
timeout 10 xdotool search --sync --onlyvisible --name '^label_mover$' >/dev/null
sleep 1
label=$(measure "${pids[2]}")

echo "away display: ${away} s CPU in ${seconds} s"
echo "label mover:  ${label} s CPU in ${seconds} s"
echo "ratio: $(echo "scale=2; $away / $label" | bc)"
