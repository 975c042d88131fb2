#!/bin/bash
# 伝言 in a mixed office, under Xvfb and Wine: the Windows store writes for
# a Linux PC's person the very bytes the Linux store writes for the same
# memo, and the Linux store lists it; a message the Linux store leaves while
# Pelmoria.exe's away display is up is shown when a click ends the display,
# and 確認しました there moves it into read/, where Linux finds it.
#   messages_wine.sh ZIP MAKEFILES LINUX_HELPER WINDOWS_HELPER SHOTS_DIR
# (the helpers: message_helper of the Linux and of the Windows build)
set -euo pipefail
zip=$(realpath "$1")
makefiles=$(realpath "$2")
linux_helper=$(realpath "$3")
windows_helper=$(realpath "$4")
shots=$(realpath -m "$5")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" messages-wine-failure.png unzip iconv wine xclip xwininfo
. "$here/wine_office.sh"
wine_begin "$work"
wine_pc "$work/wine"

program=$work/program
shared=$work/shared
mkdir -p "$shared"
winshared="Z:${shared//\//\\}"
wine_program "$zip" "$makefiles" "$program" "$winshared" 山田
xvfb_start
wine_fonts

# --- Windows writes, Linux reads ---------------------------------------------
said=$("$linux_helper" "$shared" prepare 佐藤) || fail "Linux could not make 佐藤's folder: $said"
said=$(run_wine "$windows_helper" "$winshared" leave 佐藤 1 窓口) || fail "the Windows store refused: $said"
mapfile -t written < <(find "$shared/.伝言/佐藤" -maxdepth 1 -type f)
[ "${#written[@]}" = 1 ] || fail "the Windows store left ${#written[@]} files: ${written[*]}"
name=$(basename "${written[0]}")
[[ "$name" =~ ^[0-9]{8}-[0-9]{6}-[A-Za-z0-9-]{1,32}-[0-9a-f]{16}\.txt$ ]] || fail "the Windows file's name: $name"
linux=$work/linux-share
mkdir -p "$linux"
"$linux_helper" "$linux" prepare 佐藤 >/dev/null
"$linux_helper" "$linux" leave 佐藤 1 窓口 >/dev/null
[ "$(hex "${written[0]}")" = "$(hex "$(find "$linux/.伝言/佐藤" -maxdepth 1 -type f)")" ] ||
  fail "the Windows file's bytes differ from Linux's: $(hex "${written[0]}")"
listed=$("$linux_helper" "$shared" list 佐藤)
[ "$listed" = "$name"$'\t'"窓口 1" ] || fail "Linux lists: $listed"
echo "PASS: the Windows store's message, byte for byte a Linux PC's, listed on Linux"

# --- Linux writes, Pelmoria.exe shows -------------------------------------
folder=$shared/.伝言/山田
(cd "$program" && exec "$here/wine-run.sh" ./Pelmoria.exe) &
track $!
main=$(need_window '^行き先表示板  Ver2.1$' 60 "Pelmoria.exe's main window") || exit 1
for _ in $(seq 100); do [ -d "$folder/read" ] && break; sleep 0.1; done
[ -d "$folder/read" ] || fail "Pelmoria.exe made no message folder of its own: $(ls -la "$shared/.伝言")"
sleep 1
wine_execute "$main" 会議室 15:00
need_window '^pelmoriablack$' 20 "the away display" >/dev/null || exit 1
said=$("$linux_helper" "$shared" leave 山田 1 見積書の件) || fail "the Linux store refused: $said"
sleep 1.5
[ -z "$(wait_window '^伝言があります' 1)" ] || fail "the messages showed over the away display"

xdotool mousemove 640 512 click 1
list=$(need_window '^伝言があります（1件）$' 30 "Pelmoria.exe's window of messages") || exit 1
sleep 1
shot wine-messages.png
# 確認しました, the first button at the bottom left: the newest, selected.
read -r x y _ height < <(xwininfo -id "$list" | awk '/Absolute upper-left X/ {x = $NF}
  /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}')
xdotool mousemove $((x + 50)) $((y + height - 22)) click 1
gone '^伝言があります' || fail "確認しました did not close Pelmoria.exe's window"
[ -z "$(find "$folder" -maxdepth 1 -type f)" ] || fail "the message is still unread: $(ls "$folder")"
[ -n "$(find "$folder/read" -maxdepth 1 -type f -name "$(date +%Y%m%d)-*.txt")" ] ||
  fail "no message in read/: $(ls "$folder/read")"
[ -z "$("$linux_helper" "$shared" list 山田)" ] || fail "Linux still lists 山田's message"
echo "PASS: Pelmoria.exe shows the Linux store's message and files it as read"
