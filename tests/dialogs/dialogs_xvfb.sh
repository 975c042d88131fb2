#!/bin/bash
# The dialogs of the real Pelmoria on a real X server, opened from the main
# window's menu: each where it belongs (centred by its outer size, frame
# included, under a window manager), the password message from the real
# desktop, the picker from "...", a save that moves the status file, and the
# warning with no caption buttons and no task-bar entry.
#   dialogs_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
build=$1
makefiles=$2
shots=$3
. "$(dirname "$0")/../support/xvfb.sh"
# The window manager the test runs under ("" without one).
wm=${PELMORIA_WM:-}
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" dialogs-failure.png xwininfo
click_pause 0.3

program=$work/program
shared=$work/shared
mkdir -p "$shared"
lay_program "$build" "$makefiles" "$program" --shared "$shared" --name Yamada
xvfb_start
xvfb_runtime "$work/runtime"

(cd "$program" && exec ./Pelmoria) &
app_pid=$!
track "$app_pid"
main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window") || exit 1
sleep 0.5
MX=406 MY=399
place "$main" "$MX $MY 469 226"

# client_at WINDOW: "X Y WIDTH HEIGHT" of the window's client area on the
# screen. (xdotool counts a window manager's frame offset twice.)
client_at() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}

# click_client WINDOW X Y: a point of the window's client area.
click_client() {
  local x y _
  read -r x y _ <<<"$(client_at "$1")"
  click_at $((x + $2)) $((y + $3))
}

# place_centred WINDOW WIDTH HEIGHT: the window of that client size stands
# in the middle of the screen by its outer size, the window manager's frame
# included.
place_centred() {
  local left right top bottom
  read -r left right top bottom <<<"$(wm_frame "$1")"
  local outer_w=$(($2 + left + right)) outer_h=$(($3 + top + bottom))
  local expected="$(((1280 - outer_w + 1) / 2 + left)) $(((1024 - outer_h + 1) / 2 + top)) $2 $3"
  [ "$(client_at "$1")" = "$expected" ] || fail "window at $(client_at "$1") (frame $left $right $top $bottom), not $expected"
}

# wm_offers WINDOW: the window manager's actions on the window, without the
# prefix (CLOSE MOVE MINIMIZE ...), nothing without a window manager.
wm_offers() {
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',' | sed 's/_NET_WM_ACTION_//g'
}

# no_maximise WINDOW WHAT: under a window manager, a window of one size.
no_maximise() {
  [ -z "$wm" ] && return 0
  local offers
  offers=$(wm_offers "$1")
  [ -n "$offers" ] || fail "$2: no allowed actions from $wm"
  case " $offers " in *" MAXIMIZE_"*|*" RESIZE "*) fail "$2 can be maximised or resized: $offers" ;; esac
}

# 行先メンテ, the second item of the menu bar: centred, then closed unsaved.
click_at $((MX + 60)) $((MY + 9))
editor=$(need_window '^行き先メンテ$' 10 "the destination editor") || exit 1
sleep 0.3
place_centred "$editor" 430 295
no_maximise "$editor" "the destination editor"
shot ikisakiform.png
click_client "$editor" 368 144
gone '^行き先メンテ$' || fail "終了(保管無し) did not close the editor"

# その他の設定, the third item: centred, on its ScreenPASS tab.
click_at $((MX + 150)) $((MY + 9))
settings=$(need_window '^その他の設定$' 10 "the settings window") || exit 1
sleep 0.3
place_centred "$settings" 458 256
no_maximise "$settings" "the settings window"
read -r SX SY _ <<<"$(client_at "$settings")"
shot where_coler.png

# z, then a: the message from the real desktop, and the box empty again.
click_at $((SX + 176)) $((SY + 92))
xdotool type --delay 80 za
need_window '^入力 ERROR!$' 10 "the message for the password za" >/dev/null || exit 1
shot password-message.png
xdotool key Return
gone '^入力 ERROR!$' || fail "the message did not close"

# 共有, in the front row while ScreenPASS is up, then "...".
click_at $((SX + 133)) $((SY + 40))
click_at $((SX + 304)) $((SY + 105))
picker=$(need_window '^行先表示共有ディレクトリー指定$' 10 "the picker") || exit 1
sleep 0.3
place_centred "$picker" 256 199
no_maximise "$picker" "the picker"
shot list_F.png
click_client "$picker" 216 168  # OK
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
# Its own frame and caption, 3450 x 1530 twips outside, and none from the
# window manager: no caption buttons, no task-bar entry.
[ "$(client_at "$warning")" = "312 290 230 102" ] || fail "the warning at $(client_at "$warning"), not 312 290 230 102"
if [ -n "$wm" ]; then
  [ "$(wm_frame "$warning")" = "0 0 0 0" ] || fail "the warning got a frame: $(wm_frame "$warning")"
  offers=$(wm_offers "$warning")
  case " $offers " in *" CLOSE "*|*" MINIMIZE "*|*" MAXIMIZE_"*) fail "the warning offers: $offers" ;; esac
  wm_state "$warning" | grep -qw _NET_WM_STATE_SKIP_TASKBAR || fail "the warning is in the task bar: $(wm_state "$warning")"
fi
# Nothing was published: no away display, the main window stays.
[ -z "$(wait_window '^pelmoriablack$' 2)" ] || fail "an away display without a status file"
sleep 0.5
shot keikoku_non_kyoyu.png
echo "PASS"
