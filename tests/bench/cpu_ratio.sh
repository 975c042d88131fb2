#!/bin/bash
# Run by hand: CPU time of the running away display over 10 seconds under
# Xvfb, and of the X server meanwhile, beside a minimal window that moves a
# transparent label with the same text every 20 ms, and their ratios. What
# the program has the server draw counts as much as what it draws itself.
#   tests/bench/cpu_ratio.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-1}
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
measure() {  # pid -> "program server": CPU seconds of each over the interval
  local before server_before after server_after
  before=$(cpu_ticks "$1")
  server_before=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  server_after=$(cpu_ticks "$xvfb_pid")
  awk -v a="$after" -v b="$before" -v sa="$server_after" -v sb="$server_before" -v hz="$(getconf CLK_TCK)" \
    'BEGIN {printf "%.2f %.2f\n", (a - b) / hz, (sa - sb) / hz}'
}
stop() { kill -9 "$1" 2>/dev/null || true; while kill -0 "$1" 2>/dev/null; do sleep 0.01; done; }

mkdir -p "$work/program" "$work/shared"
cmake --install "$build" --prefix "$work/program" >/dev/null
"$build/main/install/pelmoria_makefiles" --out "$work/program" --shared "$work/shared" --name 山田 >/dev/null

for run in $(seq "$runs"); do
  (cd "$work/program" && exec ./Pelmoria) &
  pid=$!
  pids+=("$pid")
  main=$(timeout 20 xdotool search --sync --onlyvisible --name '^行き先表示板  Ver2.1$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + 236)) $((Y + 132)) click 1
  timeout 10 xdotool search --sync --onlyvisible --name '^pelmoriablack$' >/dev/null
  sleep 1
  read -r away away_server < <(measure "$pid")
  stop "$pid"

  "$build/tests/bench/label_mover" &
  pid=$!
  pids+=("$pid")
  timeout 10 xdotool search --sync --onlyvisible --name '^label_mover$' >/dev/null
  sleep 1
  read -r label label_server < <(measure "$pid")
  stop "$pid"

  awk -v a="$away" -v as="$away_server" -v l="$label" -v ls="$label_server" -v s="$seconds" -v run="$run" 'BEGIN {
    printf "run %d, CPU seconds in %d s: program, X server, both\n", run, s
    printf "  away display: %5.2f %5.2f %5.2f\n", a, as, a + as
    printf "  label mover:  %5.2f %5.2f %5.2f\n", l, ls, l + ls
    printf "  ratio: program %.2f, program and X server %.2f\n", a / l, (a + as) / (l + ls)
  }'
done
