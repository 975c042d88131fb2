#!/bin/bash
# Run by hand: CPU time of Pelmoria's running away display over 10 s under
# Xvfb and openbox, with a screen password (the display then holds the
# desktop) and without, and what the hold adds. While nothing happens on the
# screen the hold should add nothing.
#   tests/bench/lock_cpu.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=10
export PELMORIA_WM=openbox
. "$(dirname "$0")/../support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$work/shots" failure.png xwininfo
xvfb_start
mkdir -p "$work/shared"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# away PASSWORD: the CPU seconds of the away display over the interval
# ("" for none).
away() {
  local program=$work/program-${1:-none} pid main mx my before after _
  lay_program "$build" "$build/main/install/pelmoria_makefiles" "$program" --shared "$work/shared" --name 山田
  [ -z "$1" ] || sed -i "s/^\"Screen_PASS\",\"\"\r\$/\"Screen_PASS\",\"$1\"\r/" "$program/pelmoria.ini"
  xvfb_runtime "$work/runtime-${1:-none}"
  (cd "$program" && exec ./Pelmoria) &
  pid=$!
  track "$pid"
  main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window" "$pid") || exit 1
  sleep 0.5
  xdotool windowactivate "$main" 2>/dev/null || true
  sleep 0.5
  read -r mx my < <(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
  # 実行: 24,96 in the client area, below the 19 pixels of the menu bar.
  click_at $((mx + 236)) $((my + 19 + 113))
  need_window '^pelmoriablack$' 10 "the away display" "$pid" >/dev/null || exit 1
  sleep 2
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  kill -9 "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  awk -v a="$after" -v b="$before" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", (a - b) / hz}'
}

with=$(away secret)
without=$(away "")
echo "away display under openbox, CPU in ${seconds} s: with a screen password ${with} s, without ${without} s"
awk -v w="$with" -v o="$without" -v s="$seconds" \
  'BEGIN {printf "the hold adds %.2f s, %.1f %% of one CPU\n", w - o, 100 * (w - o) / s}'
