#!/bin/bash
# The dialogs of the real Pelmoria on a real X server, opened from the main
# window's menu: each where it belongs, the password message from the real
# desktop, the picker from "...", and a save that moves the status file.
#   dialogs_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
. "$(dirname "$0")/../support/xvfb.sh"
xvfb_begin "$shots" dialogs-failure.png
click_pause=0.3

program=$work/program
shared=$work/shared
mkdir -p "$shared"
lay_program "$program" --shared "$shared" --name Yamada
xvfb_start
xvfb_runtime "$work/runtime"

(cd "$program" && exec ./Pelmoria) &
app_pid=$!
track "$app_pid"
main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window") || exit 1
sleep 0.5
MX=406 MY=399
place "$main" "$MX $MY 469 226"

# 行先メンテ, the second item of the menu bar: centred, then closed unsaved.
click_at $((MX + 60)) $((MY + 9))
editor=$(need_window '^行き先メンテ$' 10 "the destination editor") || exit 1
place "$editor" "425 365 430 295"
sleep 0.3
shot ikisakiform.png
click_at $((425 + 368)) $((365 + 144))
gone '^行き先メンテ$' || fail "終了(保管無し) did not close the editor"

# その他の設定, the third item: centred, on its ScreenPASS tab.
click_at $((MX + 150)) $((MY + 9))
settings=$(need_window '^その他の設定$' 10 "the settings window") || exit 1
SX=411 SY=384
place "$settings" "$SX $SY 458 256"
sleep 0.3
shot where_coler.png

# z, then a: the message from the real desktop, and the box empty again.
click_at $((SX + 176)) $((SY + 92))
xdotool type --delay 80 za
box=$(need_window '^入力 ERROR!$' 10 "the message for the password za") || exit 1
shot password-message.png
xdotool key Return
gone '^入力 ERROR!$' || fail "the message did not close"

# 共有, in the front row while ScreenPASS is up, then "...".
click_at $((SX + 170)) $((SY + 40))
click_at $((SX + 304)) $((SY + 105))
picker=$(need_window '^行先表示共有ディレクトリー指定$' 10 "the picker") || exit 1
place "$picker" "512 413 256 199"
sleep 0.3
shot list_F.png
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
expect_bytes "$shared/Tanaka.txt" 54616e616b61202082cd8ea990c882c982a282dc82b70d0a || fail "no at-seat line in the new status file"

# The warning: the shared directory gone, then 実行; it stands at the thirds.
rm -rf "$shared"
click_at $((MX + 236)) $((MY + 18 + 113))
warning=$(need_window '^！警告！Pelmoria$' 10 "the warning") || exit 1
place "$warning" "312 290 222 75"
click_at 1270 1010  # back from the away display
sleep 0.5
shot keikoku_non_kyoyu.png
echo "PASS"
