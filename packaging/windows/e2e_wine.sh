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
root=$(cd "$here/../.." && pwd)
. "$root/tests/support/xvfb.sh"
xvfb_begin "$shots" wine-failure.png unzip iconv wine xclip

# A Wine prefix of this run's own: its wineserver is ended at the exit.
export PELMORIA_WINEPREFIX=$work/wine
wine_end() { WINEPREFIX=$PELMORIA_WINEPREFIX wineserver -k 2>/dev/null || true; xvfb_cleanup; }
trap wine_end EXIT
run_wine() { "$here/wine-run.sh" "$@"; }

program=$work/program
shared=$work/shared
mkdir -p "$program" "$shared"
unzip -q "$zip" -d "$work/unzipped"
cp "$work"/unzipped/Pelmoria/* "$program"/
# The settings of a person at this PC: the share as Wine's Z: drive sees it.
winshared="Z:$(tr / '\\' <<<"$shared")"
# The program folder's own settings writer, here only to set the share and
# the name; the rest of the file stays as the zip has it.
# The writer takes a Linux path: the share's line is put in Windows' form.
"$makefiles" --out "$work/settings" --shared /share-here --name 山田 >/dev/null
sed "s|\"ikisaki_dir\",\"/share-here\"|\"ikisaki_dir\",\"${winshared//\\/\\\\}\"|" \
  "$work/settings/pelmoria.ini" >"$program/pelmoria.ini"
grep -aqF "\"ikisaki_dir\",\"$winshared\"" "$program/pelmoria.ini" || fail "the share is not set in pelmoria.ini"

xvfb_start
# Fonts of the MS names from IPA's, for Qt under Wine (FontSubstitutes is
# not what Qt reads).
run_wine wineboot -i >/dev/null 2>&1
reg=$work/fonts.reg
{
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for name in 'MS Gothic' 'ＭＳ ゴシック' 'MS UI Gothic' 'MS PGothic' 'ＭＳ Ｐゴシック'; do
    printf '"%s"="IPAGothic"\r\n' "$name"
  done
  for name in 'MS Mincho' 'ＭＳ 明朝' 'MS PMincho' 'ＭＳ Ｐ明朝'; do
    printf '"%s"="IPAMincho"\r\n' "$name"
  done
} | iconv -f UTF-8 -t UTF-16 >"$reg"
run_wine regedit /S "$(winepath -w "$reg" 2>/dev/null || echo "Z:${reg//\//\\}")"

(cd "$program" && exec "$here/wine-run.sh" ./Pelmoria.exe) &
track $!
main=$(need_window '^行き先表示板  Ver2.1$' 60 "Pelmoria.exe's main window") || exit 1
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
MX=$X MY=$Y

# The destination with a wave dash as a Linux input method types it.
xdotool mousemove $((MX + 200)) $((MY + 36)) click 1
sleep 0.3
xdotool key ctrl+a
# Wine reads the key map once, so xdotool's borrowed keys all give the first
# character they stood for: the text comes through the clipboard, as a
# paste from another program would.
printf '%s' '会議室〜二階' | xclip -selection clipboard -i
sleep 0.3
xdotool key ctrl+v
xdotool mousemove $((MX + 200)) $((MY + 68)) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 60 '15:00'
sleep 0.5
shot_window wine-main-window.png "$main"
xdotool mousemove $((MX + 236)) $((MY + 131)) click 1

status=$shared/山田.txt
for _ in $(seq 100); do [ -s "$status" ] && break; sleep 0.1; done
[ -s "$status" ] || fail "実行 wrote no status file: $(ls -la "$shared" "$program")"
away=$(need_window '^pelmoriablack$' 20 "the away display") || exit 1
sleep 1
shot wine-away-display.png
eval "$(xdotool getwindowgeometry --shell "$away")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ] || fail "the away display is ${WIDTH}x$HEIGHT, not the screen"

# The bytes a Linux PC writes: glibc's CP932 of the same lines, the date
# line as Windows' short form writes it.
crlf=0d0a
line() { echo "$(sjis_hex "$1")$crlf"; }
stamp='(3[0-9]){4}2f(3[0-9]){2}2f(3[0-9]){2}20(3[0-9]){1,2}3a(3[0-9]){2}3a(3[0-9]){2}0d0a'
want="$(line '山田  は下記にいます')$(line '行先: 会議室〜二階')$(line '着席予定: 15:00')$(line '　電話はＯＫです')$stamp"
got=$(od -An -v -tx1 "$status" | tr -d ' \n')
grep -qxE "$want" <<<"$got" || fail "the status file's bytes differ: $got, not $want"
# 〜 typed as U+301C: 81 60, as glibc writes it (Windows alone writes "?").
grep -q '8160' <<<"$got" || fail "the wave dash is not 81 60"
echo "status file as a Linux PC writes it: $got"

xdotool mousemove 640 512 click 1
for _ in $(seq 100); do
  [ "$(od -An -v -tx1 "$status" | tr -d ' \n')" = "$(line '山田  は自席にいます')" ] && break
  sleep 0.1
done
[ "$(od -An -v -tx1 "$status" | tr -d ' \n')" = "$(line '山田  は自席にいます')" ] ||
  fail "a click did not bring 山田 back: $(od -An -v -tx1 "$status" | tr -d ' \n')"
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
