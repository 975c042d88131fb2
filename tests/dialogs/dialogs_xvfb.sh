#!/bin/bash
# The dialogs of the real Pelmoria on a real X server, opened from the main
# window's menu: each where it belongs, the password message from the real
# desktop, the picker from "...", and a save that moves the status file.
#   dialogs_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

program=$work/program
shared=$work/shared
mkdir -p "$program" "$shared"
cmake --install "$build" --prefix "$program" >/dev/null
"$makefiles" --out "$program" --shared "$shared" --name Yamada >/dev/null

display=
for n in $(seq 121 160); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; import -window root "$shots/dialogs-failure.png" || true; exit 1; }
wait_window() {  # title, seconds
  timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}
gone() {  # title
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
click_at() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
place() {  # window, expected "X Y WIDTH HEIGHT"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  [ "$X $Y $WIDTH $HEIGHT" = "$2" ] || fail "window at $X $Y $WIDTH $HEIGHT, not $2"
}

(cd "$program" && exec ./Pelmoria) &
app_pid=$!
main=$(wait_window '^行き先表示板  Ver2.1$' 20) || fail "the main window did not appear"
[ -n "$main" ] || fail "the main window did not appear"
sleep 0.5
MX=406 MY=408
place "$main" "$MX $MY 469 208"

# 行先メンテ, the second item of the menu bar: centred, then closed unsaved.
click_at $((MX + 60)) $((MY + 9))
editor=$(wait_window '^行き先メンテ$' 10) || fail "the destination editor did not appear"
[ -n "$editor" ] || fail "the destination editor did not appear"
place "$editor" "425 365 430 295"
sleep 0.3
import -window root "$shots/ikisakiform.png"
click_at $((425 + 368)) $((365 + 144))
gone '^行き先メンテ$' || fail "終了(保管無し) did not close the editor"

# その他の設定, the third item: centred, on its ScreenPASS tab.
click_at $((MX + 150)) $((MY + 9))
settings=$(wait_window '^その他の設定$' 10) || fail "the settings window did not appear"
[ -n "$settings" ] || fail "the settings window did not appear"
SX=411 SY=384
place "$settings" "$SX $SY 458 256"
sleep 0.3
import -window root "$shots/where_coler.png"

# z, then a: the message from the real desktop, and the box empty again.
click_at $((SX + 176)) $((SY + 92))
xdotool type --delay 80 za
box=$(wait_window '^入力 ERROR!$' 10) || fail "no message for the password za"
[ -n "$box" ] || fail "no message for the password za"
import -window root "$shots/password-message.png"
xdotool key Return
gone '^入力 ERROR!$' || fail "the message did not close"

# 共有, in the front row while ScreenPASS is up, then "...".
click_at $((SX + 170)) $((SY + 40))
click_at $((SX + 304)) $((SY + 105))
picker=$(wait_window '^行先表示共有ディレクトリー指定$' 10) || fail "the picker did not appear"
[ -n "$picker" ] || fail "the picker did not appear"
place "$picker" "512 413 256 199"
sleep 0.3
import -window root "$shots/list_F.png"
click_at $((512 + 216)) $((413 + 168))  # OK
gone '^行先表示共有ディレクトリー指定$' || fail "OK did not close the picker"

# 私, in the back row now, a new name, then 保存終了.
click_at $((SX + 32)) $((SY + 20))
click_at $((SX + 8 + 188)) $((SY + 8 + 82))
xdotool key ctrl+a
xdotool type --delay 50 Tanaka
click_at $((SX + 408)) $((SY + 200))
gone '^その他の設定$' || fail "保存終了 did not close the settings window"
grep -q '^"name","Tanaka"' "$program/pelmoria.ini" || fail "the name was not saved"
grep -q "^\"ikisaki_dir\",\"$shared\"" "$program/pelmoria.ini" || fail "the picked directory was not saved"
[ "$(od -An -tx1 "$shared/Tanaka.txt" | tr -d ' \n')" = 54616e616b61202082cd8ea990c882c982a282dc82b70d0a ] \
  || fail "no at-seat line in the new status file"

# The warning: the shared directory gone, then 実行; it stands at the thirds.
rm -rf "$shared"
click_at $((MX + 236)) $((MY + 19 + 113))
warning=$(wait_window '^！警告！Pelmoria$' 10) || fail "the warning did not appear"
[ -n "$warning" ] || fail "the warning did not appear"
place "$warning" "312 290 222 75"
click_at 1270 1010  # back from the away display
sleep 0.5
import -window root "$shots/keikoku_non_kyoyu.png"
echo "PASS"
