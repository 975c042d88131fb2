#!/bin/bash
# The real PelmoriaBoard from an installed program folder on a real X
# server, reading a shared directory that three people write into: a local
# folder, or (smb) a real SMB share, a Samba server on 127.0.0.1 (of a
# network namespace of its own) mounted through FUSE, everyone writing and reading through the mount. Each change
# must show on the board within one poll interval plus a second, read
# through the accessibility tree.
#   board_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR WRITER local|smb
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The accessibility tree needs a session bus of our own.
if [ -z "${board_bus:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "missing dbus-run-session" >&2; exit 1; }
  board_bus=1 exec dbus-run-session -- bash "$0" "$@"
fi

build=$1
makefiles=$2
shots=$3
writer=$4
mode=$5
. "$here/../support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" "board-$mode-failure.png" iconv /usr/bin/python3 /usr/libexec/at-spi-bus-launcher
# The mount goes before the folder under it is removed.
trap 'bash "$here/../support/smbshare.sh" stop "$work/smb"; xvfb_cleanup' EXIT

if [ "$mode" = smb ]; then
  bash "$here/../support/smbshare.sh" start "$work/smb"
  shared=$work/smb/mnt/127.0.0.1/office
  server_side=$work/smb/share
else
  shared=$work/shared
  server_side=$shared
  mkdir -p "$shared"
fi
interval=2
bound=$((interval + 1))

# The people's program folders, and the board's beside 私's.
for u in 私 山田 佐藤; do lay_program "$build" "$makefiles" "$work/$u" --shared "$shared" --name "$u"; done

xvfb_start
a11y_bus_start
a11y() { /usr/bin/python3 "$here/board_a11y.py" "$@"; }
labels() { /usr/bin/python3 "$here/../support/a11y.py" "$@"; }

# write NAME FORM ARGS...: the person's status file, by the main program's
# own writer, through the mount; sets $written to the moment it was done.
write() {
  "$writer" "$shared" "$@" || fail "writing the status of $1"
  written=$(date +%s.%N)
}
# shows PID REGEX WHAT: the board shows a row matching REGEX within the
# bound, counted from the last write.
shows() {
  local took
  took=$(a11y "$1" "行き先一覧 - " wait "$2" "$bound" "$written" </dev/null) ||
    fail "$3 not shown within $bound s; the board reads: $(a11y "$1" "行き先一覧 - " rows </dev/null | tr '\t\n' '| ')"
  echo "$3: shown after $took s (bound $bound s)"
}

# run DIR PROGRAM ARGS...: from its folder, on a desktop session of its own.
run() {
  local dir=$1 program=$2
  shift 2
  (
    cd "$dir"
    runtime=$work/runtime-$(basename "$dir")
    mkdir -p "$runtime"
    chmod 700 "$runtime"
    export XDG_RUNTIME_DIR=$runtime
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    exec "./$program" "$@"
  ) >>"$shots/board-$mode-$(basename "$dir").log" 2>&1 &
}

write 山田 away 会議室 15:00 ng
write 佐藤 home
# Written at the server's side, as another PC's write arrives there.
printf '%s\r\n' '高橋　は出張中です' '行先: 大阪支店' '12/24　には出社します' '2026/12/19 9:00:00' |
  iconv -f UTF-8 -t CP932 >"$server_side/高橋.txt"

# --- The board starts on pelmoria.ini's shared directory ---------------------
run "$work/私" PelmoriaBoard
board=$!
track "$board"
win=$(need_window "^行き先一覧 - " 20 "the board" "$board") || exit 1
# The window is up at once; its rows come as the first poll reads them.
expected=$'佐藤\t帰宅\n山田\t外出\t会議室\t15:00\tＮＧ\n高橋\t出張\t大阪支店\t12/24'
want=$(printf '%s\n' "$expected" | LC_ALL=C sort)
for _ in $(seq 50); do
  rows=$(a11y "$board" "行き先一覧 - " rows) || fail "no table in the accessibility tree"
  got=$(printf '%s\n' "$rows" | cut -f1-5 | sed 's/（前日以前）//; s/\t*$//' | LC_ALL=C sort)
  [ "$got" = "$want" ] && break
  sleep 0.1
done
[ "$got" = "$want" ] || fail "the board reads $(echo "$rows" | tr '\t\n' '| '), not the three files"
# 高橋's status is from before today: greyed, and so said.
printf '%s\n' "$rows" | grep -q $'^高橋（前日以前）\t' || fail "高橋's old status is not marked"

# --- Live: three people write, the board follows by itself ------------------
write 山田 seat
shows "$board" $'^山田\t在席\t' "山田 back at the seat"
write 私 away 銀行 そのうち ok
shows "$board" $'^私\t外出\t銀行\tそのうち\tＯＫ' "a new person, 私"
write 佐藤 trip 福岡 明日
shows "$board" $'^佐藤\t出張\t福岡\t明日' "佐藤 on a trip"
rm -f "$shared/高橋.txt"
written=$(date +%s.%N)
took=$(a11y "$board" "行き先一覧 - " gone $'^高橋' "$bound" "$written" </dev/null) || fail "高橋's removed file still shown"
echo "a removed file: gone after $took s"
# Another PC's write reaches the server, not this client: on the share no
# notice reports it, so only the board's poll can find it.
"$writer" "$server_side" 鈴木 away 応接室 16:00 ok
written=$(date +%s.%N)
shows "$board" $'^鈴木\t外出\t応接室\t16:00\tＯＫ' "another PC's write at the server"
"$writer" "$server_side" 鈴木 seat
written=$(date +%s.%N)
shows "$board" $'^鈴木\t在席\t' "another PC's rewrite at the server"

# The real main program of 私, through the same share: Execute, then back.
run "$work/私" Pelmoria
main=$!
track "$main"
mainwin=$(need_window '^行き先表示板  Ver2.1$' 20 "私's main program" "$main") || exit 1
xdotool windowmove "$mainwin" 700 500
sleep 0.5
xdotool windowraise "$mainwin"
click_at $((700 + 236)) $((500 + 132))
written=$(date +%s.%N)
need_window '^pelmoriablack$' 10 "the away display of 私" "$main" >/dev/null || exit 1
shows "$board" $'^私\t外出\tその辺り\tそのうち\tＯＫ' "私's Execute in the main program"
click_at 5 5
written=$(date +%s.%N)
shows "$board" $'^私\t在席\t' "私 back from the away display"

xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowraise "$win"
sleep 0.3
[ "$mode" = local ] && shot_window board.png "$win"

# --- One copy per desktop ------------------------------------------------------
run "$work/私" PelmoriaBoard
second=$!
track "$second"
need_window '^行き先一覧$' 20 "the second start's message" "$second" >/dev/null || exit 1
for _ in $(seq 50); do
  [ "$(labels "$second" 行き先一覧 labels </dev/null 2>/dev/null)" = すでに行き先一覧は起動されています ] && break
  sleep 0.1
done
[ "$(labels "$second" 行き先一覧 labels </dev/null)" = すでに行き先一覧は起動されています ] ||
  fail "the second start says $(labels "$second" 行き先一覧 labels </dev/null)"
xdotool key --window "$(wait_window '^行き先一覧$' 1 "$second")" Return 2>/dev/null || xdotool key Return
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start did not end"
kill -0 "$board" 2>/dev/null || fail "the first board ended"

if [ "$mode" = local ]; then
  # --- A share that mounts late: said, then filled without a new start -------
  late=$work/late
  mkdir -p "$work/受付"
  cp -r "$work/私"/. "$work/受付"/
  run "$work/受付" PelmoriaBoard --share "$late" --interval 1
  waiting=$!
  track "$waiting"
  need_window '^Dir WARNING!$' 20 "the missing-directory message" "$waiting" >/dev/null || exit 1
  # Mapped, the box may not have its text in the accessibility tree yet.
  for _ in $(seq 20); do
    said=$(labels "$waiting" 'Dir WARNING!' labels </dev/null) || true
    [ -n "$said" ] && break
    sleep 0.1
  done
  [[ "$said" == "$late"がありません。* ]] || fail "the late share's message reads: $said"
  mkdir -p "$late"
  "$writer" "$late" 受付 away 玄関 10:00 ok
  written=$(date +%s.%N)
  took=$(a11y "$waiting" "行き先一覧 - " wait $'^受付\t外出' 2 "$written" </dev/null) ||
    fail "the late share's file did not show behind the message"
  echo "late share: its file shown after $took s"
  # With the share there, the box has nothing more to say.
  gone '^Dir WARNING!$' || fail "the missing-directory box stayed up after the share appeared"
  kill "$waiting"
  # Its window may lie over the first board's, where the next click goes.
  for _ in $(seq 100); do kill -0 "$waiting" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$waiting" 2>/dev/null && fail "the late share's board did not end"
  gone "^行き先一覧 - $late\$" || fail "the late share's board left its window"

  # --- Back from the reception screen to where the window was ----------------
  xdotool windowmove "$win" 200 150
  sleep 0.5
  before=$(window_geometry "$win")
  click_in "$win" 100 120
  sleep 0.3
  xdotool key F11
  wait_window '^行き先一覧$' 10 "$board" >/dev/null
  gone "^行き先一覧 - " || fail "F11 did not leave the window for the reception screen"
  sleep 0.5
  xdotool key Escape
  win=$(need_window "^行き先一覧 - " 10 "the window after the reception screen" "$board") || exit 1
  sleep 0.5
  place "$win" "$before"
  echo "back from the reception screen at $before"

  # --- Reception mode -----------------------------------------------------------
  kill "$board"
  for _ in $(seq 50); do kill -0 "$board" 2>/dev/null || break; sleep 0.1; done
  run "$work/私" PelmoriaBoard --reception
  board=$!
  track "$board"
  rec=$(need_window '^行き先一覧$' 20 "the reception screen" "$board") || exit 1
  sleep 0.5
  read -r _ _ width height <<<"$(window_geometry "$rec")"
  [ "$width x $height" = "1280 x 1024" ] || fail "the reception screen is ${width}x$height, not the screen"
  shot board-reception.png
fi
echo "board on $mode: all shown within $bound s"
