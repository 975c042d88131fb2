#!/bin/bash
# 伝言 from the real PelmoriaBoard on a real X server: the row's context
# menu, the form filled from the keyboard (the Japanese text as an input
# method hands it over), OK, and the file in the person's folder, byte for
# byte; the count on the board. Then two boards leave messages for the same
# person at the same moment, and two writers a burst each: none is lost.
# Then the whole way: a message from the board shown by the recipient's
# own Pelmoria back from the away display, 確認しました, the count 0.
# On a local folder, or (smb) a real SMB share, a Samba server on 127.0.0.1
# (of a network namespace of its own) mounted through FUSE, everyone writing
# and reading through the mount.
#   message_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR [local|smb]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The accessibility tree needs a session bus of our own.
if [ -z "${message_bus:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "missing dbus-run-session" >&2; exit 1; }
  message_bus=1 exec dbus-run-session -- bash "$0" "$@"
fi

build=$1
makefiles=$2
shots=$3
mode=${4:-local}
writer=$build/tests/board/message_writer
poster=$build/tests/board/board_writer
for tool in "$writer" "$poster"; do [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }; done
. "$here/../support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" "message-$mode-failure.png" iconv cmp /usr/bin/python3 /usr/libexec/at-spi-bus-launcher
# The mount goes before the folder under it is removed.
trap 'bash "$here/../support/smbshare.sh" stop "$work/smb"; xvfb_cleanup' EXIT

if [ "$mode" = smb ]; then
  rc=0
  bash "$here/../support/smbshare.sh" start "$work/smb" || rc=$?
  [ "$rc" = 77 ] && { echo "SKIP: no SMB share here"; exit 77; }
  [ "$rc" = 0 ] || exit "$rc"
  shared=$work/smb/mnt/127.0.0.1/office
else
  shared=$work/shared
  mkdir -p "$shared"
fi
"$poster" "$shared" 山田 away 銀行 15:00 ng
"$poster" "$shared" 佐藤 home
# As 山田's own Pelmoria makes it at its start; 佐藤 has never run it.
folder=$shared/.伝言/山田
mkdir -p "$folder/read"
# The server's own modes hold on the share.
[ "$mode" = smb ] || chmod 2775 "$shared/.伝言" "$folder" "$folder/read"

# Two reception PCs: the board's folder with its pelmoria.ini, whose name
# is the form's 受付者.
for pc in 受付 受付2; do lay_program "$build" "$makefiles" "$work/$pc" --shared "$shared" --name "$pc"; done

xvfb_start
a11y_bus_start
table() { /usr/bin/python3 "$here/board_a11y.py" "$@" </dev/null; }
form() { /usr/bin/python3 "$here/../support/a11y.py" "$@" </dev/null; }

run() {  # DIR PROGRAM ARGS...: from its folder, on a desktop session of its own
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
  ) >>"$shots/message-$mode-$(basename "$dir").log" 2>&1 &
}
focus() {  # window: takes the keyboard
  if [ -n "$xvfb_wm" ]; then
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  else
    xdotool windowfocus --sync "$1"
  fi
  sleep 0.3
}
# open_form PID [NAME]: right-click on the person's row (山田's), 伝言を残す
# from its menu; the form's window id.
open_form() {
  local at who=${2:-山田}
  at=$(table "$1" "行き先一覧 - " where "^$who"$'\t') || fail "no row of $who on board $1"
  read -r x y <<<"$at"
  xdotool mousemove "$x" "$y" click 3
  sleep 0.5
  xdotool key m
  need_window "^伝言 — $who さんへ\$" 10 "the form of board $1" "$1"
}
files() {  # the message files in 山田's folder, one a line
  find "$folder" -maxdepth 1 -type f -name '*.txt' -printf '%f\n' | LC_ALL=C sort
}

run "$work/受付" PelmoriaBoard --interval 1
board=$!
track "$board"
win=$(need_window "^行き先一覧 - " 20 "the board" "$board") || exit 1
focus "$win"
table "$board" "行き先一覧 - " wait $'^山田\t.*未読の伝言 0 件' 5 >/dev/null ||
  fail "山田's count is not 0: $(table "$board" "行き先一覧 - " rows | tr '\t\n' '| ')"

# --- The form, from the row's context menu ------------------------------------
dialog=$(open_form "$board") || exit 1
title='伝言 — 山田 さんへ'
form "$board" "$title" enter '株式会社三河 田中様' || fail "no focused box for 相手"
xdotool key Tab space Tab space Tab Tab Tab Tab
xdotool type --delay 20 '052-123-4567'
xdotool key Tab
form "$board" "$title" enter $'見積の件。\n明日までにお願いします' || fail "no focused box for the text"
xdotool key Tab
sleep 0.3
boxes=$(form "$board" "$title" texts)
want=$'株式会社三河 田中様\n052-123-4567\n見積の件。\\n明日までにお願いします\n受付'
[ "$boxes" = "$want" ] || fail "the form reads $(echo "$boxes" | tr '\n' '|')"
shot message-dialog.png
shot_window message-form.png "$dialog"
xdotool key Return
gone '^伝言 — 山田 さんへ$' || fail "OK left the form open"

[ "$(files | wc -l)" = 1 ] || fail "OK wrote $(files | wc -l) files: $(files | tr '\n' ' ')"
name=$(files)
[[ "$name" =~ ^([0-9]{4})([0-9]{2})([0-9]{2})-([0-9]{2})([0-9]{2})([0-9]{2})-[A-Za-z0-9-]{1,32}-[0-9a-f]{16}\.txt$ ]] ||
  fail "the file's name is $name"
when="${BASH_REMATCH[1]}/${BASH_REMATCH[2]}/${BASH_REMATCH[3]} ${BASH_REMATCH[4]}:${BASH_REMATCH[5]}:${BASH_REMATCH[6]}"
printf '%s\r\n' 'Pelmoria 伝言 1' '宛先: 山田' "日時: $when" '相手: 株式会社三河 田中様' \
  '用件: 電話がありました、折り返しお電話ください' '電話番号: 052-123-4567' '受付者: 受付' '本文:' \
  '見積の件。' '明日までにお願いします' | iconv -f UTF-8 -t CP932 >"$work/expected"
cmp "$work/expected" "$folder/$name" || fail "the file's bytes: $(od -c "$folder/$name" | head -20)"
echo "OK wrote $name, byte for byte"
took=$(table "$board" "行き先一覧 - " wait $'^山田\t.*未読の伝言 1 件' 3) ||
  fail "the board does not count the message: $(table "$board" "行き先一覧 - " rows | tr '\t\n' '| ')"
echo "the board counts it after $took s"
# From the keyboard: the menu key on the row the mouse chose; Esc writes
# nothing.
focus "$win"
xdotool key Menu
sleep 0.5
xdotool key m
dialog=$(need_window '^伝言 — 山田 さんへ$' 10 "the form from the menu key") || exit 1
form "$board" "$title" enter 'やめた' || fail "no focused box for 相手"
xdotool key Escape
gone '^伝言 — 山田 さんへ$' || fail "Esc left the form open"
[ "$(files | wc -l)" = 1 ] || fail "Esc wrote a file"
focus "$win"
shot_window message-board.png "$win"

# --- Two boards at the same moment, two writers in a burst ------------------
run "$work/受付2" PelmoriaBoard --interval 1
board2=$!
track "$board2"
win2=$(need_window "^行き先一覧 - " 20 "the second board" "$board2") || exit 1
xdotool windowmove "$win2" 600 300
sleep 0.5
focus "$win2"
dialog2=$(open_form "$board2") || exit 1
form "$board2" "$title" enter '二台目の受付から' || fail "no focused box on the second form"
focus "$win"
dialog=$(open_form "$board") || exit 1
form "$board" "$title" enter '一台目の受付から' || fail "no focused box on the first form"
# Both OKs in one go, a few milliseconds apart.
take=windowfocus
[ -n "$xvfb_wm" ] && take=windowactivate
xdotool "$take" --sync "$dialog" key Return "$take" --sync "$dialog2" key Return
"$writer" "$shared" 山田 50 writerA & a=$!
"$writer" "$shared" 山田 50 writerB & b=$!
wait "$a" || fail "writer A was refused"
wait "$b" || fail "writer B was refused"
for _ in $(seq 50); do [ "$(files | wc -l)" -ge 103 ] && break; sleep 0.1; done
gone '^伝言 — 山田 さんへ$' || fail "a form stayed open"
count=$(files | wc -l)
[ "$count" = 103 ] || fail "$count messages, not 103: $(files | tr '\n' ' ')"
for tag in 一台目の受付から 二台目の受付から; do
  n=$(for f in "$folder"/*.txt; do iconv -f CP932 -t UTF-8 "$f"; done | grep -c "^相手: $tag"$'\r$') || true
  [ "$n" = 1 ] || fail "$n messages from $tag"
done
for tag in writerA writerB; do
  n=$(for f in "$folder"/*.txt; do iconv -f CP932 -t UTF-8 "$f"; done | grep -c "^$tag [0-9]*"$'\r$') || true
  [ "$n" = 50 ] || fail "$n messages from $tag, not 50"
done
for b in "$board" "$board2"; do
  table "$b" "行き先一覧 - " wait $'^山田\t.*未読の伝言 103 件' 4 >/dev/null ||
    fail "board $b does not count 103: $(table "$b" "行き先一覧 - " rows | tr '\t\n' '| ')"
done
echo "two boards and two writers at once: all 103 messages there, and counted"

# --- The recipient: the board's message waits for 鈴木's own Pelmoria ------
# It makes 鈴木's folder at its start; back from the away display it shows
# the message, and 確認しました takes the board's count to 0.
"$poster" "$shared" 鈴木 away 会議室 16:00 ok
lay_program "$build" "$makefiles" "$work/鈴木" --shared "$shared" --name 鈴木
run "$work/鈴木" Pelmoria
pelmoria=$!
track "$pelmoria"
mainwin=$(need_window '^行き先表示板  Ver2.1$' 20 "鈴木's Pelmoria" "$pelmoria") || exit 1
own=$shared/.伝言/鈴木
for _ in $(seq 50); do [ -d "$own/read" ] && break; sleep 0.1; done
[ -d "$own/read" ] || fail "鈴木's Pelmoria did not make its message folder"
table "$board" "行き先一覧 - " wait $'^鈴木\t.*未読の伝言 0 件' 5 >/dev/null ||
  fail "鈴木's count is not 0: $(table "$board" "行き先一覧 - " rows | tr '\t\n' '| ')"
focus "$win"
open_form "$board" 鈴木 >/dev/null || exit 1
form "$board" '伝言 — 鈴木 さんへ' enter '田中様' || fail "no focused box on 鈴木's form"
xdotool key Return
gone '^伝言 — 鈴木 さんへ$' || fail "OK left 鈴木's form open"
[ "$(find "$own" -maxdepth 1 -type f -name '*.txt' | wc -l)" = 1 ] || fail "no message for 鈴木"
table "$board" "行き先一覧 - " wait $'^鈴木\t.*未読の伝言 1 件' 3 >/dev/null || fail "the board does not count 鈴木's message"
xdotool windowraise "$mainwin"
focus "$mainwin"
read -r main_x main_y _ _ <<<"$(window_geometry "$mainwin")"
click_at $((main_x + 236)) $((main_y + 131))
need_window '^pelmoriablack$' 10 "鈴木's away display" "$pelmoria" >/dev/null || exit 1
sleep 1
click_at 1270 1010
list=$(need_window '^伝言があります（1件）$' 10 "鈴木's window of messages" "$pelmoria") || exit 1
sleep 1
shot message-received.png
read -r x y _ height < <(xwininfo -id "$list" | awk '/Absolute upper-left X/ {x = $NF}
  /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}')
# 確認しました, the first button at the bottom left.
click_at $((x + 50)) $((y + height - 22))
gone '^伝言があります' || fail "確認しました did not close 鈴木's window of messages"
took=$(table "$board" "行き先一覧 - " wait $'^鈴木\t.*未読の伝言 0 件' 3) ||
  fail "the board still counts 鈴木's read message: $(table "$board" "行き先一覧 - " rows | tr '\t\n' '| ')"
echo "鈴木's Pelmoria showed the board's message; read, the board's count 0 after $took s"
kill "$pelmoria"

# --- The reception screen: the count beside the name, a tap opens the form ---
kill "$board2"
kill "$board"
for _ in $(seq 50); do kill -0 "$board" 2>/dev/null || break; sleep 0.1; done
run "$work/受付" PelmoriaBoard --reception
board=$!
track "$board"
rec=$(need_window '^行き先一覧$' 20 "the reception screen" "$board") || exit 1
sleep 1
shot message-reception.png
# 山田 is the second of two rows: below the clock's bar (a 14th of the
# height), rows of a fifth of the rest each, as the screen lays them out.
read -r _ _ width height <<<"$(window_geometry "$rec")"
bar=$((height / 14))
row=$(((height - bar) / 5))
click_at $((width / 2)) $((bar + row + row / 2))
need_window '^伝言 — 山田 さんへ$' 10 "the form from a tap on the reception screen" "$board" >/dev/null || exit 1
shot message-reception-form.png
xdotool key Escape
gone '^伝言 — 山田 さんへ$' || fail "Esc left the reception's form open"
[ "$(files | wc -l)" = 103 ] || fail "the reception's form wrote a file on Esc"
echo "the reception screen: a tap on 山田 opens the form"
