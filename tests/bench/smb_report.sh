#!/bin/bash
# Run by hand, alone or by perf_report.sh (as root: the share is a Samba
# server of our own, tests/support/smbshare.sh): the board on a real SMB
# share, 1,000 and then 10,000 status files made on the server's side, each
# figure beside its floor measured in the same run, on the server's own
# folder (a local disk) and through the smbnetfs mount, and through the
# kernel's cifs client where it mounts here:
#   - the board's first table beside `cat` of all the files, its idle poll
#     beside `find -printf` of the directory, and both beside a plain Python
#     poller (tests/bench/python_poller.py);
#   - the longest stall of the board's event loop while it polls;
#   - one file changed on the server's side, replaced as the status writer
#     does (a temporary file renamed over it) and edited in place: the time
#     until the board shows it, beside one poll's cycle (the wait after a
#     poll and the poll);
#   - the share's daemons' CPU (the Samba server's processes and the
#     client's, in CPUs: 1 is one core busy) over SECONDS while the board's
#     poller idles on the mount at the default 2 s, while the Python poller
#     polls every 2 s, and while nothing runs.
#   tests/bench/smb_report.sh [BUILD_DIR] [SECONDS] [FILES...]
#   (a Release build; 60 s; 1000 10000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
counts=("${@:3}")
[ ${#counts[@]} -gt 0 ] || counts=(1000 10000)
bench=$build/tests/bench
# Fewer rounds than on a local disk: at 10,000 files one look at the share
# takes seconds.
rounds=3
changes=4
stall_polls=3
# The goal: a fifth of the 0.9 CPUs an idle board cost the
# daemons at 10,000 files before.
daemon_goal=0.18
for tool in awk python3 nsenter mount; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -x "$bench/bench_board" ] || { echo "missing $bench/bench_board: cmake --build $build --target benchmarks" >&2; exit 1; }
grep -q 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
  echo "warning: $build is not a Release build" >&2
. "$here/report_rows.sh"

work=$(mktemp -d)
smb=$work/smb
kernel_mount=$work/cifs
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  if mountpoint -q "$kernel_mount" 2>/dev/null; then umount "$kernel_mount" 2>/dev/null || umount -l "$kernel_mount" || true; fi
  bash "$here/../support/smbshare.sh" stop "$smb"
  rm -rf "$work"
}
trap cleanup EXIT

echo "SMB share: starting the server and the smbnetfs mount" >&2
rc=0
bash "$here/../support/smbshare.sh" start "$smb" 2>"$work/share-start" || rc=$?
if [ "$rc" = 77 ]; then
  echo "SMB share: not measured here: $(tr '\n' ' ' <"$work/share-start")"
  exit 0
fi
[ "$rc" = 0 ] || { cat "$work/share-start" >&2; exit 1; }
server=$smb/share
smbnetfs_mount=$smb/mnt/127.0.0.1/office
smbd_pid=$(cat "$smb/run/smbd.pid")
smbnetfs_pid=$(cat "$smb/run/smbnetfs.pid")

# The kernel's client, in the server's network namespace (where 127.0.0.1
# is that server); why not, as measured, when it does not mount.
mkdir -p "$kernel_mount"
cifs_reason=
if nsenter --net="/proc/$smbd_pid/ns/net" mount -t cifs //127.0.0.1/office "$kernel_mount" \
     -o guest,vers=3.0 2>"$work/cifs-error"; then
  :
else
  cifs_reason="mount -t cifs failed: $(tr '\n' ' ' <"$work/cifs-error" | sed 's/ *dmesg(1).*//')"
  grep -qw cifs /proc/filesystems || cifs_reason+="; no cifs in /proc/filesystems"
  if [ -r /proc/config.gz ]; then
    for option in CONFIG_MODULES CONFIG_NETWORK_FILESYSTEMS CONFIG_CIFS; do
      zcat /proc/config.gz | grep -qx "$option=[ym]" || cifs_reason+=", $option not set in the kernel"
    done
  fi
  command -v mount.cifs >/dev/null || cifs_reason+="; mount.cifs missing (package cifs-utils)"
fi

hz=$(getconf CLK_TCK)
# ticks PID: CPU ticks of the process, its threads, its children reaped, and
# of every process under it (smbd forks one per client connection, smbnetfs
# its workers).
ticks() {
  local pid=$1 child children total
  children=$(cat /proc/"$pid"/task/*/children 2>/dev/null) || true
  total=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | awk '{print $12 + $13 + $14 + $15}') || total=0
  for child in $children; do
    total=$((total + $(ticks "$child")))
  done
  echo "${total:-0}"
}
daemon_ticks() {  # the roots of the daemons' trees
  local sum=0 root
  for root in "$@"; do sum=$((sum + $(ticks "$root"))); done
  echo "$sum"
}
# busy SECONDS ROOTS...: the daemons' CPUs busy on average over the interval.
busy() {
  local secs=$1 before after
  shift
  before=$(daemon_ticks "$@")
  sleep "$secs"
  after=$(daemon_ticks "$@")
  awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$secs" 'BEGIN {printf "%.3f\n", (a - b) / hz / s}'
}
# busy_beside RESULT OUT ROOTS... -- COMMAND...: the daemons' CPUs while
# COMMAND runs, from its "ready" on (it runs SECONDS more), into the file
# RESULT; COMMAND's output goes to OUT.
busy_beside() {
  local result=$1 out=$2 roots=() pid _
  shift 2
  while [ "$1" != -- ]; do roots+=("$1"); shift; done
  shift
  "$@" >"$out" &
  pid=$!
  pids+=("$pid")
  # The first poll reads every file: minutes at most.
  for _ in $(seq 3000); do
    grep -qx ready "$out" && break
    kill -0 "$pid" 2>/dev/null || { echo "$* ended before it was ready" >&2; exit 1; }
    sleep 0.2
  done
  busy "$seconds" "${roots[@]}" >"$result"
  wait "$pid" || { echo "$* failed" >&2; exit 1; }
}

field() { awk -v p="$1" 'index($0, p) == 1 {print $(NF - 1)}' "$2"; }

# measure PLACE DIR FILES [DAEMON_ROOTS...]: every figure on DIR, its rows
# printed under PLACE; the daemons' rows when their roots are given.
measure() {
  local place=$1 dir=$2 files=$3 out
  shift 3
  out=$work/$place-$files
  mkdir -p "$out"
  echo "SMB share: $files files, $place" >&2
  "$bench/bench_board" cat "$dir" "$rounds" >"$out/cat"
  python3 "$here/python_poller.py" "$dir" once >"$out/python"
  LC_ALL=ja_JP.UTF-8 "$bench/bench_board" first "$dir" "$rounds" >"$out/first"
  LC_ALL=ja_JP.UTF-8 "$bench/bench_board" share "$dir" "$server" "$changes" >"$out/share"
  LC_ALL=ja_JP.UTF-8 "$bench/bench_board" stall "$dir" "$stall_polls" >"$out/stall"
  local cat find first idle python_first python_idle cycle replaced in_place stall_first stall_later
  cat=$(field "cat of" "$out/cat")
  python_first=$(awk '/^first:/ {print $2}' "$out/python")
  python_idle=$(awk '/^idle:/ {print $2}' "$out/python")
  first=$(field "first table" "$out/first")
  idle=$(awk '/^idle poll with the marks/ {print $6}' "$out/share")
  find=$(awk '/^find -printf/ {print $3}' "$out/share")
  cycle=$(awk '/^poll cycle/ {print $3}' "$out/share")
  replaced=$(awk '/^one change replaced, longest/ {print $5}' "$out/share")
  in_place=$(awk '/^one change edited in place, longest/ {print $7}' "$out/share")
  stall_first=$(field "longest stall, first poll" "$out/stall")
  stall_later=$(field "longest stall, later polls" "$out/stall")
  {
    echo "-- $files files, $place"
    row "board first table (median of $rounds)" "$first" "$cat" ms 1.1
    row "python poller's first poll" "$python_first" "$cat" ms -
    row "board first table beside python's" "$first" "$python_first" ms -
    row "board idle poll (median of 5)" "$idle" "$find" ms 2
    row "python poller's idle poll" "$python_idle" "$find" ms -
    row "board idle poll beside python's" "$idle" "$python_idle" ms -
    # The stall's floor is its goal: 50 ms.
    row "board stall, first poll" "$stall_first" 50 ms 1
    row "board stall, later polls" "$stall_later" 50 ms 1
    row "change replaced shown, longest of $changes" "$replaced" "$cycle" ms 2
    row "change in place shown, longest of $changes" "$in_place" "$cycle" ms 2
  } >>"$work/rows"
  if [ $# -gt 0 ]; then
    local board python none
    echo "SMB share: $files files, $place: the daemons' CPU, ${seconds} s each" >&2
    busy_beside "$out/board-cpu" "$out/idle" "$@" -- "$bench/bench_board" idle "$dir" "$seconds"
    busy_beside "$out/python-cpu" "$out/poll" "$@" -- python3 "$here/python_poller.py" "$dir" poll "$seconds"
    board=$(cat "$out/board-cpu")
    python=$(cat "$out/python-cpu")
    none=$(busy "$seconds" "$@")
    {
      # Its floor is its goal; the others' floor is that same goal.
      row "daemons' CPU, board idle, ${seconds} s" "$board" "$daemon_goal" cpu 1
      row "daemons' CPU, python poller, ${seconds} s" "$python" "$daemon_goal" cpu -
      row "daemons' CPU, board beside python's" "$board" "$python" cpu -
      row "daemons' CPU, nothing runs, ${seconds} s" "$none" "$daemon_goal" cpu -
    } >>"$work/rows"
  fi
  for part in cat python first share stall idle poll; do
    [ -s "$out/$part" ] || continue
    { grep -vx ready "$out/$part" || true; } | sed "s/^/$files files, $place, $part: /" >>"$work/details"
  done
  return 0
}

: >"$work/rows"
: >"$work/details"
for files in "${counts[@]}"; do
  "$bench/bench_board" make "$server" "$files"
  measure "local folder" "$server" "$files"
  measure smbnetfs "$smbnetfs_mount" "$files" "$smbd_pid" "$smbnetfs_pid"
  [ -n "$cifs_reason" ] || measure "kernel cifs" "$kernel_mount" "$files" "$smbd_pid"
done

echo
echo "SMB share: Samba on 127.0.0.1, Release build $build, $(nproc) CPUs"
echo "(the daemons' CPU in CPUs, 1 = one core busy; a change's floor is one poll cycle, the wait after a poll and the poll)"
row_header
cat "$work/rows"
[ -z "$cifs_reason" ] || echo "kernel cifs client: not measured: $cifs_reason"
echo
cat "$work/details"
