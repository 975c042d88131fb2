#!/bin/bash
# Pelmoria.exe from the zip under Wine on an X server of its own, as on a
# Japanese Windows PC: 実行 writes the status file a Linux PC writes for the
# same input, byte for byte (a wave dash typed as U+301C among it), the away
# display covers the screen and a click ends it with the at-seat line;
# PELMORIV.exe and PelmoriaBoard.exe show it. Screenshots go to SHOTS_DIR.
#   e2e_wine.sh ZIP MAKEFILES SHOTS_DIR   (MAKEFILES: the Linux pelmoria_makefiles)
# PELMORIA_LINUX_STATUS_HELPER: the Linux build's status_helper, to have a
# Linux PC's file in the share beside the Windows PC's.
set -euo pipefail
zip=$(realpath "$1")
makefiles=$(realpath "$2")
shots=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" wine-failure.png unzip iconv wine xclip

. "$here/wine_office.sh"
wine_begin "$work"
wine_pc "$work/wine"

program=$work/program
shared=$work/shared
mkdir -p "$shared"
# The settings of a person at this PC: the share as Wine's Z: drive sees it.
winshared="Z:${shared//\//\\}"
wine_program "$zip" "$makefiles" "$program" "$winshared" 山田

xvfb_start
wine_fonts

(cd "$program" && exec "$here/wine-run.sh" ./Pelmoria.exe) &
track $!
main=$(need_window '^行き先表示板  Ver2.1$' 60 "Pelmoria.exe's main window") || exit 1
sleep 1

# The destination with a wave dash as a Linux input method types it.
wine_execute "$main" '会議室〜二階' 15:00 wine-main-window.png

status=$shared/山田.txt
for _ in $(seq 100); do [ -s "$status" ] && break; sleep 0.1; done
[ -s "$status" ] || fail "実行 wrote no status file: $(ls -la "$shared" "$program")"
away=$(need_window '^pelmoriablack$' 20 "the away display") || exit 1
sleep 1
shot wine-away-display.png
read -r _ _ width height <<<"$(window_geometry "$away")"
[ "$width $height" = "1280 1024" ] || fail "the away display is ${width}x$height, not the screen"

want=$(away_hex 山田 '会議室〜二階' 15:00)
got=$(hex "$status")
grep -qxE "$want" <<<"$got" || fail "the status file's bytes differ: $got, not $want"
# 〜 typed as U+301C: 81 60, as glibc writes it (Windows alone writes "?").
grep -q '8160' <<<"$got" || fail "the wave dash is not 81 60"
echo "status file as a Linux PC writes it: $got"

xdotool mousemove 640 512 click 1
for _ in $(seq 100); do
  [ "$(hex "$status")" = "$(atseat_hex 山田)" ] && break
  sleep 0.1
done
[ "$(hex "$status")" = "$(atseat_hex 山田)" ] || fail "a click did not bring 山田 back: $(hex "$status")"
gone '^pelmoriablack$' || fail "the away display stayed"
sleep 0.5

echo "PASS: Pelmoria.exe under Wine"

# A mixed office: a Linux PC's main program writes into the same share
# (its status step alone, from the Linux build).
if [ -n "${PELMORIA_LINUX_STATUS_HELPER:-}" ]; then
  "$PELMORIA_LINUX_STATUS_HELPER" "$shared" 佐藤 away >/dev/null
  [ -s "$shared/佐藤.txt" ] || fail "the Linux PC wrote no status file"
fi

# The viewer of the same folder lists the share's files.
(cd "$program" && exec "$here/wine-run.sh" ./PELMORIV.exe) &
track $!
viewer=$(need_window '^Pelmoria View$' 60 "PELMORIV.exe's window") || exit 1
sleep 2
# A click on the file's row shows it.
click_in "$viewer" 50 108
sleep 1
shot_window wine-viewer.png "$viewer"
echo "PASS: PELMORIV.exe under Wine"

# The board of the same folder: both people's rows.
(cd "$program" && exec "$here/wine-run.sh" ./PelmoriaBoard.exe) &
track $!
board=$(need_window '^行き先一覧 - ' 60 "PelmoriaBoard.exe's window") || exit 1
sleep 2
shot_window wine-board.png "$board"
echo "PASS: PelmoriaBoard.exe under Wine"
