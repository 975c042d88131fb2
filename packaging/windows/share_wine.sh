#!/bin/bash
# A mixed office on a real SMB share: a Samba server on 127.0.0.1, mounted
# through the FUSE client smbnetfs, both in a network namespace of their own
# (tests/support/smbshare.sh); Wine reaches the share only through that
# mount, which every process of the machine sees. A Linux PC writes its person's status
# file through the mount; two Windows PCs under Wine name the same folder as
# a UNC path (\\127.0.0.1\office\総務部) and as a mapped drive letter
# (S:\総務部). Pelmoria.exe's 実行 and the click on the away display write
# the bytes the Linux writer writes for the same input, a settings save
# under another name moves the file on the share, one that names the share
# by its drive letter instead keeps it; PELMORIV.exe and
# PelmoriaBoard.exe through the UNC path, and the Linux PELMORIV and board
# through the mount, show everyone's file.
#   share_wine.sh ZIP MAKEFILES SHOTS_DIR LINUX_BUILD
# LINUX_BUILD: the Linux build holding board_writer, PELMORIV, PelmoriaBoard.
#
# Wine 8 finds \\server\share\rest at dosdevices/unc/server/share/rest of
# its prefix and a drive letter at dosdevices/<letter>:, so both are links
# to the mount here. Measured through them: attributes, CreateFileW
# (CREATE_NEW), WriteFile, FlushFileBuffers, FindFirstFileW, DeleteFileW and
# GetNamedSecurityInfoW work, and Qt sees the folders and their files.
# A rename does not: Wine renames through a handle it holds open on the
# source, smbnetfs opens files without sharing their deletion, so Samba
# refuses (EBUSY, ERROR_LOCK_VIOLATION) every MoveFileExW and ReplaceFileW,
# even to a new name, and a rename over a name first removes what is there
# (libsmbclient's unlink before its second try). A Windows PC's own SMB
# client renames through the open handle. So the run shows that refusal
# once (the program tells it and leaves nothing behind), then points the
# writing PCs' mapping at the same folder as the server holds it, and the
# reading programs' back at the mount.
set -euo pipefail
zip=$(realpath "$1")
makefiles=$(realpath "$2")
shots=$(realpath -m "$3")
linux=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "a server on port 445 needs root"
. "$here/../../tests/support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" share-failure.png unzip iconv wine xclip curl smbd smbnetfs
. "$here/wine_office.sh"
wine_begin "$work"
smbshare=$root/tests/support/smbshare.sh
smb=$work/smb
share_end() { wine_kill; bash "$smbshare" stop "$smb"; xvfb_cleanup; }
trap share_end EXIT
started=$SECONDS
writer=$linux/tests/board/board_writer
# A Japanese desktop writes its dates as Windows does (yyyy/MM/dd).
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

bash "$smbshare" start "$smb"
smb_share=$smb/mnt/127.0.0.1/office
smb_server_dir=$smb/share
folder=総務部
mkdir -p "$smb_share/$folder"
shared=$smb_share/$folder
server=$smb_server_dir/$folder
unc="\\\\127.0.0.1\\office\\$folder"
letter="S:\\$folder"

# map TARGET: this PC's \\127.0.0.1\office and S: lead to TARGET.
map() {
  local devices=$PELMORIA_WINEPREFIX/dosdevices
  mkdir -p "$devices/unc/127.0.0.1"
  ln -sfn "$1" "$devices/unc/127.0.0.1/office"
  ln -sfn "$1" "$devices/s:"
}
# same_as_linux FILE NAME FORM ARGS...: FILE holds the bytes the Linux
# writer writes for that input, but for the time stamp's value.
same_as_linux() {
  local file=$1 name=$2
  shift 2
  rm -rf "$work/reference" && mkdir -p "$work/reference"
  # The at-seat line is written only over a file that is there.
  [ "$1" != seat ] || "$writer" "$work/reference" "$name" home || fail "the Linux writer failed"
  "$writer" "$work/reference" "$name" "$@" || fail "the Linux writer failed"
  local want got
  want=$(hex "$work/reference/$name.txt")
  got=$(hex "$file")
  if [ "$1" = away ]; then
    # Each writes its own moment.
    want=${want%"$(hex <(tail -n 1 "$work/reference/$name.txt"))"}
    [[ "$got" =~ ^$want$(wine_stamp)$ ]] || fail "$file: $got, not the Linux writer's $want and a time stamp"
  else
    [ "$got" = "$want" ] || fail "$file: $got, not the Linux writer's $want"
  fi
}
# wait_file FILE: until FILE is there with something in it (10 s).
wait_file() {
  local _
  for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}
# pane_text WINDOW X Y: the text of the pane at that point of the window,
# through the clipboard.
pane_text() {
  printf '' | xclip -selection clipboard -i
  click_in "$1" "$2" "$3"
  sleep 0.3
  xdotool key ctrl+a ctrl+c
  sleep 0.5
  xclip -selection clipboard -o 2>/dev/null | tr -d '\r'
}
# shows FILE WINDOW ROW_Y PANE_X PANE_Y WHAT: a click on the file list's row
# shows FILE's text in the pane.
shows() {
  local want got
  click_in "$2" 50 "$3"
  sleep 1
  want=$(iconv -f CP932 -t UTF-8 <"$1" | tr -d '\r')
  got=$(pane_text "$2" "$4" "$5")
  [ "$got" = "$want" ] || fail "$6 shows '$got', not '$want'"
  echo "$6: $(head -n 1 <<<"$got")"
}

# The Linux PC: 佐藤 out, written through the mount.
"$writer" "$shared" 佐藤 away 応接室 16:00 ok || fail "the Linux PC wrote no status file"
same_as_linux "$server/佐藤.txt" 佐藤 away 応接室 16:00 ok
echo "Linux PC: 佐藤.txt through the mount"

xvfb_start
# The first Windows PC: 山田, the share as a UNC path.
wine_pc "$work/pc1"
wine_fonts
map "$smb_share"
wine_program "$zip" "$makefiles" "$work/pc1-program" "$unc" 山田
(cd "$work/pc1-program" && exec "$here/wine-run.sh" ./Pelmoria.exe) &
track $!
main=$(need_window '^行き先表示板  Ver2.1$' 60 "Pelmoria.exe's main window") || exit 1
sleep 1
wine_execute "$main" '会議室〜二階' 15:00 share-main-window.png
limit=
for _ in $(seq 100); do
  [ -s "$server/山田.txt" ] && break
  refused=$(xdotool search --onlyvisible --name '^File ERROR!$' 2>/dev/null | head -n 1) || true
  if [ -n "$refused" ]; then limit=1; break; fi
  sleep 0.1
done
[ -n "$limit" ] || [ -s "$server/山田.txt" ] || fail "実行 wrote nothing and told nothing: $(xdotool search --onlyvisible --name . getwindowname %@ 2>&1 | tr '\n' '|')"
if [ -n "$limit" ]; then
  sleep 0.5
  shot share-rename-refused.png
  xdotool key --window "$refused" Return
  gone '^File ERROR!$' || fail "the message stayed"
  # A write that failed opens no away display: the main window stays up
  # for another try.
  sleep 1
  [ -z "$(xdotool search --onlyvisible --name '^pelmoriablack$' 2>/dev/null)" ] ||
    fail "the away display came after a write that failed"
  need_window '^行き先表示板  Ver2.1$' 5 "Pelmoria.exe's main window after the write that failed" >/dev/null || exit 1
  # Beside the status files, the message folder Pelmoria.exe makes at start.
  left=$(find "$server" -mindepth 1 -maxdepth 1 ! -name .伝言 -printf '%f\n')
  [ "$left" = 佐藤.txt ] || fail "a refused rename left: $left"
  echo "LIMIT: Wine's rename through smbnetfs refused, as measured; nothing left on the share"
  map "$smb_server_dir"
  sleep 1
  wine_execute "$main" '会議室〜二階' 15:00
  wait_file "$server/山田.txt" || fail "実行 wrote no status file through $unc"
fi
same_as_linux "$server/山田.txt" 山田 away '会議室〜二階' 15:00 ok
echo "Windows PC 1: 山田.txt through $unc, the Linux writer's bytes"
need_window '^pelmoriablack$' 20 "the away display" >/dev/null || exit 1
sleep 1
xdotool mousemove 640 512 click 1
gone '^pelmoriablack$' || fail "the away display stayed"
for _ in $(seq 50); do [ "$(hex "$server/山田.txt")" = "$(atseat_hex 山田)" ] && break; sleep 0.1; done
same_as_linux "$server/山田.txt" 山田 seat
echo "Windows PC 1: a click on the away display, the at-seat line through $unc"

# 山田 saves his settings under his full name: the status file moves, the
# new name's at-seat line written, the old name's file gone from the share.
sleep 1
click_in "$main" 160 8
settings=$(need_window '^その他の設定$' 20 "the settings window") || exit 1
sleep 1
# The 共有 tab shows the share as it was given.
click_in "$settings" 133 40
sleep 0.5
shot share-settings.png
# The 私 tab (its row then comes next to the page), its name field.
click_in "$settings" 32 18
sleep 0.5
click_in "$settings" 194 90
xdotool key ctrl+a
wine_paste 山田太郎
sleep 0.3
click_in "$settings" 400 198
gone '^その他の設定$' || fail "the settings window stayed"
wait_file "$server/山田太郎.txt" || fail "the save wrote no 山田太郎.txt through $unc"
for _ in $(seq 50); do [ -e "$server/山田.txt" ] || break; sleep 0.1; done
[ ! -e "$server/山田.txt" ] || fail "the save left 山田.txt on the share"
same_as_linux "$server/山田太郎.txt" 山田太郎 seat
echo "Windows PC 1: the settings saved as 山田太郎, 山田.txt gone from the share through $unc"

# He names the share by its drive letter now: the same folder, so the save
# keeps his status file (the at-seat line written through the new path).
sleep 1
click_in "$main" 160 8
settings=$(need_window '^その他の設定$' 20 "the settings window") || exit 1
sleep 1
click_in "$settings" 133 40
sleep 0.5
click_in "$settings" 160 105
xdotool key ctrl+a
wine_paste "$letter"
sleep 0.3
shot share-settings-letter.png
click_in "$settings" 400 198
gone '^その他の設定$' || fail "the settings window stayed"
sleep 1
[ -e "$server/山田太郎.txt" ] || fail "saving the share as $letter deleted 山田太郎.txt, the same file"
same_as_linux "$server/山田太郎.txt" 山田太郎 seat
# Nothing else: no probe of the save's left behind.
{ [ "$(find "$server" -mindepth 1 -maxdepth 1 ! -name .伝言 | wc -l)" = 2 ] && [ -e "$server/佐藤.txt" ]; } ||
  fail "the share holds: $(cd "$server" && ls -A)"
grep -aqF "\"ikisaki_dir\",\"$(printf '%s' "$letter" | iconv -f UTF-8 -t CP932)\"" "$work/pc1-program/pelmoria.ini" ||
  fail "pelmoria.ini does not name $letter"
echo "Windows PC 1: the share saved as $letter, 山田太郎.txt kept on the share"

# The second Windows PC: 鈴木, the share as a drive letter; the PC is
# turned off while he is away.
wine_pc "$work/pc2"
wine_fonts
if [ -n "$limit" ]; then map "$smb_server_dir"; else map "$smb_share"; fi
wine_program "$zip" "$makefiles" "$work/pc2-program" "$letter" 鈴木
(cd "$work/pc2-program" && exec "$here/wine-run.sh" ./Pelmoria.exe) &
track $!
main2=
for _ in $(seq 600); do
  main2=$(xdotool search --onlyvisible --name '^行き先表示板  Ver2.1$' 2>/dev/null | grep -vx "$main" | head -n 1) || true
  [ -n "$main2" ] && break
  sleep 0.1
done
[ -n "$main2" ] || fail "the second PC's Pelmoria.exe did not appear"
sleep 1
wine_execute "$main2" '大阪支店' 17:30
wait_file "$server/鈴木.txt" || fail "実行 wrote no status file through $letter"
same_as_linux "$server/鈴木.txt" 鈴木 away '大阪支店' 17:30 ok
echo "Windows PC 2: 鈴木.txt through $letter, the Linux writer's bytes"
need_window '^pelmoriablack$' 20 "the second PC's away display" >/dev/null || exit 1
WINEPREFIX=$PELMORIA_WINEPREFIX wineserver -k
gone '^pelmoriablack$' || fail "the second PC's away display stayed"

people=(佐藤 山田太郎 鈴木)
# The first PC reads through the SMB client again.
export PELMORIA_WINEPREFIX=$work/pc1
map "$smb_share"
(cd "$work/pc1-program" && exec "$here/wine-run.sh" ./PELMORIV.exe) &
track $!
viewer=$(need_window '^Pelmoria View$' 60 "PELMORIV.exe's window") || exit 1
sleep 2
shot_window share-viewer.png "$viewer"
row=0
for name in "${people[@]}"; do
  shows "$server/$name.txt" "$viewer" $((108 + row * 20)) 300 60 "PELMORIV.exe, $name.txt through $unc"
  row=$((row + 1))
done
shot_window share-viewer-shown.png "$viewer"

(cd "$work/pc1-program" && exec "$here/wine-run.sh" ./PelmoriaBoard.exe --share "$unc") &
track $!
board=$(need_window '^行き先一覧 - ' 60 "PelmoriaBoard.exe's window") || exit 1
title=$(xdotool getwindowname "$board")
[ "$title" = "行き先一覧 - $unc" ] || fail "PelmoriaBoard.exe's window is '$title'"
sleep 3
shot_window share-board.png "$board"
# A row's name cell, copied.
row=0
for name in "${people[@]}"; do
  printf '' | xclip -selection clipboard -i
  click_in "$board" 50 $((87 + row * 21))
  sleep 0.3
  xdotool key ctrl+c
  sleep 0.5
  got=$(xclip -selection clipboard -o 2>/dev/null) || true
  [ "$got" = "$name" ] || fail "PelmoriaBoard.exe's row $((row + 1)) is '$got', not $name"
  row=$((row + 1))
done
echo "PelmoriaBoard.exe --share $unc: ${people[*]}"

# The Linux PC's viewer and board, through the mount.
lin=$work/linux-program
mkdir -p "$lin"
cp "$linux/viewer/PELMORIV" "$linux/board/PelmoriaBoard" "$lin"/
"$makefiles" --out "$lin" --shared "$shared" --name 受付 >/dev/null
xvfb_runtime "$work/runtime"
(cd "$lin" && exec ./PELMORIV) >"$shots/share-linux-viewer.log" 2>&1 &
linux_viewer=$!
track $linux_viewer
lviewer=$(need_window '^Pelmoria View$' 30 "the Linux PELMORIV" $linux_viewer) || exit 1
sleep 2
shot_window share-linux-viewer.png "$lviewer"
row=0
for name in "${people[@]}"; do
  shows "$server/$name.txt" "$lviewer" $((108 + row * 20)) 300 60 "the Linux PELMORIV, $name.txt through the mount"
  row=$((row + 1))
done
kill "$linux_viewer"

port=$((20000 + RANDOM % 20000))
(cd "$lin" && exec ./PelmoriaBoard --share "$shared" --serve "127.0.0.1:$port" --no-window) \
  >"$shots/share-linux-board.log" 2>&1 &
linux_board=$!
track $linux_board
json=
for _ in $(seq 100); do
  json=$(curl -fsS "http://127.0.0.1:$port/board.json" 2>/dev/null) && [[ "$json" == *鈴木* ]] && break
  sleep 0.1
done
for name in "${people[@]}"; do
  [[ "$json" == *"$name"* ]] || fail "the Linux board has no row of $name: $json"
done
echo "the Linux board through the mount: $json"
kill "$linux_board"
note=
[ -z "$limit" ] || note=" (Wine's renames through smbnetfs refused, writes through the server's folder)"
echo "PASS: a mixed office on a real share in $((SECONDS - started)) s$note"
