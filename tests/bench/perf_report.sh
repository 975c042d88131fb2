#!/bin/bash
# Run by hand: the performance report, measured side by side in one run
# under an X server of its own at 96 dpi, each figure beside its yardstick
# and as a ratio:
#   - start-up of Pelmoria until its window is mapped, beside a minimal Qt
#     window program (median of several starts each);
#   - resident memory of the idle main program once its window is up, beside
#     the same minimal window;
#   (both also beside the minimal window showing one line of Japanese, for
#   what fonts alone cost: no goal there)
#   - CPU time of the running away display over 10 s, beside a window that
#     only moves a transparent label every 20 ms; and the same with the X
#     server's CPU meanwhile added to each, what the program has it draw;
#   - the viewer opening a directory of 10,000 status files until its list
#     shows them, beside `ls -f` of the directory;
#   - the board on 10,000 status files: from its start until the table is
#     shown beside `cat` of all the files, an idle poll beside `find -printf`
#     of the directory, one changed file shown within one poll, and its
#     resident memory beside the viewer's on the same directory;
#   - the board's first table on 100,000 status files (every file read,
#     the rows sorted by name in the Japanese collation) beside `cat` of
#     all the files; there also, with change notices on, a file replaced as
#     the writers do at a random moment until the board's model has it
#     (median and longest), beside the goal of 50 ms.
#   (the board's web page: 200 open event streams on 10,000 rows, one file
#   changed, the time until every stream has it; no yardstick)
#   - the board's web page under attack: the longest wait for a well-behaved
#     GET /board.json during a slowloris of 2,000 connections from one
#     address and from 50, and beside 1,000 clients opening event streams;
#     its resident memory on 100,000 files once the first poll is done,
#     and once 500 clients have each read / and /board.json, each beside
#     the Python poller's on the same files (python_poller.py).
#   (the screen password's hold on the desktop: the away display's CPU under
#   openbox with a password beside without one; lock_cpu.sh)
#   - the board on a real SMB share, 1,000 and 10,000 files, beside the same
#     on a local disk and its floors; smb_report.sh, as root.
#   tests/bench/perf_report.sh [BUILD_DIR]      (a Release build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
starts=${PERF_STARTS:-21}
memory_runs=${PERF_MEMORY_RUNS:-5}
seconds=10
for tool in Xvfb xdotool awk; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
for file in tests/bench/bench_mapwait tests/bench/minimal_window tests/bench/label_mover \
            tests/bench/bench_viewerlist tests/bench/bench_board tests/bench/bench_webstreams \
            tests/bench/bench_webload board/PelmoriaBoard main/install/pelmoria_makefiles; do
  [ -x "$build/$file" ] || { echo "missing $build/$file: cmake --build $build --target benchmarks" >&2; exit 1; }
done
grep -q 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
  echo "warning: $build is not a Release build" >&2

work=$(mktemp -d)
pids=()
# The X server on a free display, ended with TERM so that it takes its locks
# with it; the programs measured are killed.
. "$(dirname "$0")/../support/xvfb.sh"
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; xvfb_stop; rm -rf "$work"; }
trap cleanup EXIT
xvfb_alone "$work"

program=$work/program
mkdir -p "$program" "$work/shared"
cmake --install "$build" --prefix "$program" >/dev/null
"$build/main/install/pelmoria_makefiles" --out "$program" --shared "$work/shared" --name 山田 >/dev/null
main_title='行き先表示板  Ver2.1'
bench=$build/tests/bench

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
runtime() { mktemp -d -p "$work" runtime.XXXX; }
stop() { kill -9 "$1" 2>/dev/null || true; while kill -0 "$1" 2>/dev/null; do sleep 0.01; done; }

# The three programs compared: title, directory, command line.
# shellcheck disable=SC2034 # read through declare -n below
main=("$main_title" "$program" ./Pelmoria)
# shellcheck disable=SC2034 # read through declare -n below
minimal=(minimal_window "$bench" ./minimal_window)
# shellcheck disable=SC2034 # read through declare -n below
text=(minimal_window "$bench" ./minimal_window --text)

# One start: the milliseconds until the window was mapped; the program ends.
start_once() {  # title, directory, program [arguments]
  local ms pid
  read -r ms pid < <(XDG_RUNTIME_DIR=$(runtime) "$bench/bench_mapwait" "$@")
  stop "$pid"
  echo "$ms"
}
# One start left idle: the resident memory, in KiB, once the window is up;
# its parts go to the file named by the first argument.
memory_once() {  # parts file, title, directory, program [arguments]
  local parts=$1 ms pid rss
  shift
  read -r ms pid < <(XDG_RUNTIME_DIR=$(runtime) "$bench/bench_mapwait" "$@")
  sleep 3
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  awk '/^Rss(Anon|File|Shmem):/ {printf "%s %s ", $1, $2} END {print ""}' "/proc/$pid/status" >> "$parts"
  stop "$pid"
  echo "$rss"
}

echo "start-up: $starts starts each, taking turns" >&2
# The first start of each fills the caches; it is not counted.
for kind in main minimal text; do
  declare -n cmd=$kind
  start_once "${cmd[@]}" >/dev/null
  : > "$work/start-$kind"
done
for _ in $(seq "$starts"); do
  for kind in main minimal text; do
    declare -n cmd=$kind
    start_once "${cmd[@]}" >> "$work/start-$kind"
  done
done
start_main=$(median < "$work/start-main")
start_minimal=$(median < "$work/start-minimal")
start_text=$(median < "$work/start-text")

echo "memory: $memory_runs idle starts each" >&2
for kind in main minimal text; do : > "$work/mem-$kind"; done
for _ in $(seq "$memory_runs"); do
  for kind in main minimal text; do
    declare -n cmd=$kind
    memory_once "$work/rss-$kind" "${cmd[@]}" >> "$work/mem-$kind"
  done
done
mem_main=$(median < "$work/mem-main")
mem_minimal=$(median < "$work/mem-minimal")
mem_text=$(median < "$work/mem-text")

echo "away display: ${seconds} s each" >&2
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_seconds() {  # pid -> "program server": CPU seconds of each over the interval
  local before server_before after server_after
  before=$(cpu_ticks "$1")
  server_before=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  server_after=$(cpu_ticks "$xvfb_pid")
  awk -v a="$after" -v b="$before" -v sa="$server_after" -v sb="$server_before" -v hz="$(getconf CLK_TCK)" \
    'BEGIN {printf "%.2f %.2f\n", (a - b) / hz, (sa - sb) / hz}'
}
read -r _ pid < <(XDG_RUNTIME_DIR=$(runtime) "$bench/bench_mapwait" "$main_title" "$program" ./Pelmoria)
pids+=("$pid")
window=$(xdotool search --onlyvisible --name "^$main_title\$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
# 実行: 24,96 in the client area, below the 19 pixels of the menu bar.
xdotool mousemove $((X + 236)) $((Y + 132)) click 1
timeout 10 xdotool search --sync --onlyvisible --name '^pelmoriablack$' >/dev/null
sleep 1
read -r cpu_away xserver_away < <(cpu_seconds "$pid")
stop "$pid"
read -r _ pid < <(XDG_RUNTIME_DIR=$(runtime) "$bench/bench_mapwait" label_mover "$bench" ./label_mover)
pids+=("$pid")
sleep 1
read -r cpu_label xserver_label < <(cpu_seconds "$pid")
stop "$pid"

echo "viewer list: 10,000 status files" >&2
XDG_RUNTIME_DIR=$(runtime) "$bench/bench_viewerlist" 10000 > "$work/viewerlist"
list_viewer=$(awk '/^viewer/ {print $(NF - 1)}' "$work/viewerlist")
list_ls=$(awk '/^ls -f/ {print $(NF - 1)}' "$work/viewerlist")

echo "board: 10,000 status files" >&2
boarddir=$work/board-share
"$bench/bench_board" make "$boarddir" 10000
# The viewer of the memory figure, in a folder of its own on that directory.
viewer_program=$work/viewer-program
mkdir -p "$viewer_program"
cmake --install "$build" --prefix "$viewer_program" >/dev/null
"$build/main/install/pelmoria_makefiles" --out "$viewer_program" --shared "$boarddir" --name 受付 >/dev/null
board=("行き先一覧 - $boarddir" "$program" ./PelmoriaBoard --share "$boarddir")
viewer=("Pelmoria View" "$viewer_program" ./PELMORIV)
start_once "${board[@]}" >/dev/null
: > "$work/start-board"
for _ in $(seq $(( (starts + 1) / 2 ))); do start_once "${board[@]}" >> "$work/start-board"; done
start_board=$(median < "$work/start-board")
cat_board=$(awk '/^cat of/ {print $(NF - 1)}' < <("$bench/bench_board" cat "$boarddir"))
"$bench/bench_board" poll "$boarddir" > "$work/boardpoll"
poll_idle=$(awk '/^idle poll with the marks/ {print $6}' "$work/boardpoll")
poll_find=$(awk '/^find -printf/ {print $3}' "$work/boardpoll")
change_longest=$(awk '/^one change, longest/ {print $4}' "$work/boardpoll")
: > "$work/mem-board"
: > "$work/mem-viewer"
for _ in $(seq "$memory_runs"); do
  memory_once "$work/rss-board" "${board[@]}" >> "$work/mem-board"
  memory_once "$work/rss-viewer" "${viewer[@]}" >> "$work/mem-viewer"
done
mem_board=$(median < "$work/mem-board")
mem_viewer=$(median < "$work/mem-viewer")

echo "board: the first table on 100,000 status files" >&2
bigdir=$work/board-big
"$bench/bench_board" make "$bigdir" 100000
cat_big=$(awk '/^cat of/ {print $(NF - 1)}' < <("$bench/bench_board" cat "$bigdir"))
LC_ALL=ja_JP.UTF-8 "$bench/bench_board" first "$bigdir" > "$work/boardfirst"
first_big=$(awk '/^first table/ {print $(NF - 1)}' "$work/boardfirst")
echo "board: its event loop while it polls 100,000 status files" >&2
LC_ALL=ja_JP.UTF-8 "$bench/bench_board" stall "$bigdir" > "$work/boardstall"
stall_first=$(awk '/^longest stall, first poll/ {print $(NF - 1)}' "$work/boardstall")
stall_later=$(awk '/^longest stall, later polls/ {print $(NF - 1)}' "$work/boardstall")
echo "board: a local change with change notices on, 100,000 status files" >&2
LC_ALL=ja_JP.UTF-8 "$bench/bench_board" notice "$bigdir" > "$work/boardnotice"
notice_median=$(awk '/^local change, median/ {print $(NF - 1)}' "$work/boardnotice")
notice_longest=$(awk '/^local change, longest/ {print $(NF - 1)}' "$work/boardnotice")
rm -rf "$bigdir"

echo "web page: 200 event streams on 10,000 rows" >&2
"$bench/bench_webstreams" 10000 200 5 > "$work/webstreams"
web_all=$(awk '/^all streams/ {print $(NF - 1)}' "$work/webstreams")
web_poll=$(awk '/^board poll with one change:/ {print $(NF - 1)}' "$work/webstreams")

echo "web page under attack: slowloris, event streams; its memory on 100,000 files, 500 clients" >&2
"$bench/bench_webload" slowloris "$build/board/PelmoriaBoard" 2000 1 15 > "$work/loris-one"
"$bench/bench_webload" slowloris "$build/board/PelmoriaBoard" 2000 50 15 > "$work/loris-fifty"
"$bench/bench_webload" streams "$build/board/PelmoriaBoard" 1000 50 15 > "$work/stream-flood"
# In the office's locale: the board's order of names keeps sort keys.
LC_ALL=ja_JP.UTF-8 "$bench/bench_webload" memory "$build/board/PelmoriaBoard" "$(dirname "$0")/python_poller.py" \
  100000 500 > "$work/web-memory"
longest() { awk '/^longest:/ {print $2}' "$1"; }
loris_one=$(longest "$work/loris-one")
loris_fifty=$(longest "$work/loris-fifty")
stream_flood=$(longest "$work/stream-flood")
web_polled=$(awk '/^resident after the first poll:/ {print $(NF - 1)}' "$work/web-memory")
web_fetched=$(awk '/^resident after [0-9]* clients/ {print $(NF - 1)}' "$work/web-memory")
web_python=$(awk '/^python poller:/ {print $(NF - 1)}' "$work/web-memory")

. "$(dirname "$0")/report_rows.sh"
mib() { awk -v k="$1" 'BEGIN {print k / 1024}'; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN {print a + b}'; }
echo
echo "Release build $build, $(nproc) CPUs, Xvfb -dpi 96"
row_header
row "start-up until mapped (median)" "$start_main" "$start_minimal" ms 1.2
row "resident memory, idle (median)" "$(mib "$mem_main")" "$(mib "$mem_minimal")" MiB 1.3
row "CPU of the away display, ${seconds} s" "$cpu_away" "$cpu_label" s 0.5
row "  with the X server's, ${seconds} s" "$(sum "$cpu_away" "$xserver_away")" \
  "$(sum "$cpu_label" "$xserver_label")" s 1
row "viewer lists 10,000 files (median)" "$list_viewer" "$list_ls" ms 3
# The window is up at once now, its rows coming as they are read.
row "board start until its window (median)" "$start_board" "$cat_board" ms 3
row "board idle poll, 10,000 files (median)" "$poll_idle" "$poll_find" ms 2
row "board: one change shown, longest of 5" "$change_longest" 2000 ms 1
row "board first table, 100,000 files" "$first_big" "$cat_big" ms 1.1
# The stall's floor is its goal: 50 ms.
row "board stall while polling, 100k, later" "$stall_later" 50 ms 1
row "board stall in the first poll, 100k" "$stall_first" 50 ms 1
row "board: local change shown, 100k, median" "$notice_median" 50 ms 1
row "board: local change shown, 100k" "$notice_longest" 50 ms 1
# The memory goal is 1.5 x the viewer + 20 MiB: the floor is that sum.
row "board memory, 10,000 rows (median)" "$(mib "$mem_board")" \
  "$(awk -v v="$mem_viewer" 'BEGIN {print v * 1.5 / 1024 + 20}')" MiB 1
echo "  (the viewer's idle memory on the same directory: $(mib "$mem_viewer") MiB; the change's floor is one poll interval)"
# The web page's floors are their goals: 1 s, 100 ms; its memory's is the
# Python poller's on the same files, the goal 1.5 times that.
row "web: GET under slowloris, 1 address" "$loris_one" 1000 ms 1
row "web: GET under slowloris, 50 addresses" "$loris_fifty" 1000 ms 1
row "web: GET beside 1,000 opening streams" "$stream_flood" 100 ms 1
row "web: memory, 100k, first poll done" "$web_polled" "$web_python" MiB 1.5
row "web: memory, 100k, 500 clients read" "$web_fetched" "$web_python" MiB 1.5
echo "beside the minimal window with one line of Japanese:"
row "start-up until mapped (median)" "$start_main" "$start_text" ms -
row "resident memory, idle (median)" "$(mib "$mem_main")" "$(mib "$mem_text")" MiB -
echo
for kind in main minimal text board; do
  echo "start-up, ms, $kind: $(sort -g "$work/start-$kind" | tr '\n' ' ')"
done
echo "X server's CPU in ${seconds} s: beside the away display $xserver_away s, beside the label mover $xserver_label s"
sed 's/^/board: /' "$work/boardpoll"
sed 's/^/board, 100,000 files: /' "$work/boardfirst"
sed 's/^/board, 100,000 files, a 5 ms timer beside the polls: /' "$work/boardstall"
sed 's/^/board, 100,000 files, a local change with notices on: /' "$work/boardnotice"
echo "board, 100,000 files: cat of all the files $cat_big ms"
for kind in main minimal text; do
  echo "memory of the last idle start, KiB, $kind: $(tail -n 1 "$work/rss-$kind")"
done
echo "web page, 200 event streams on 10,000 rows, one file changed: every stream has it after $web_all ms (median of 5; the board's poll $web_poll ms of it)"
for kind in loris-one loris-fifty stream-flood web-memory; do sed "s/^/$kind: /" "$work/$kind"; done
"$(dirname "$0")/lock_cpu.sh" "$build" | sed 's/^/screen password: /'
echo
"$(dirname "$0")/smb_report.sh" "$build"
