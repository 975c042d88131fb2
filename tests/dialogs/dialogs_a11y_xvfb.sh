#!/bin/bash
# The dialogs as a screen reader meets them: every tab of the settings window
# a page tab named by its caption, the selected one marked, each selected by
# its action; the picker's directory and drive lists, each entry by its name.
#   dialogs_a11y_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
if [ -z "${dialogs_bus:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "missing dbus-run-session" >&2; exit 1; }
  dialogs_bus=1 exec dbus-run-session -- bash "$0" "$@"
fi
build=$1
makefiles=$2
shots=$3
here=$(dirname "$0")
. "$here/../support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" dialogs-a11y-failure.png /usr/bin/python3 /usr/libexec/at-spi-bus-launcher
a11y() { /usr/bin/python3 "$here/a11y_dialogs.py" "$@"; }

program=$work/program
shared=$work/office/shared
mkdir -p "$shared"
lay_program "$build" "$makefiles" "$program" --shared "$shared" --name Yamada
xvfb_start
xvfb_runtime "$work/runtime"
a11y_bus_start
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
(cd "$program" && exec ./Pelmoria) &
app_pid=$!
track "$app_pid"
main=$(need_window '^行き先表示板  Ver2.1$' 20 "the main window") || exit 1
sleep 0.5

# その他の設定, the third item of the menu bar.
click_in "$main" 150 9
need_window '^その他の設定$' 10 "the settings window" >/dev/null || exit 1
expected=$(printf '%s\t0\n' 私 フォント 色 大きさ 移動量 終了時 共有; printf 'ScreenPASS\t1\n自動\t0')
tabs=$(a11y "$app_pid" その他の設定 tabs) || fail "no settings window in the accessibility tree"
[ "$tabs" = "$expected" ] || fail "the page tabs read: $(echo "$tabs" | tr '\t\n' ': ')"

# Each tab by its action: it is selected and its page is on show.
select_tab() {  # caption, a control of its page: role and name
  a11y "$app_pid" その他の設定 press "page tab" "$1" || fail "no page tab $1 to press"
  local _
  for _ in $(seq 30); do
    a11y "$app_pid" その他の設定 showing "$2" "$3" && break
    sleep 0.1
  done
  a11y "$app_pid" その他の設定 showing "$2" "$3" || fail "pressing $1 did not show its page"
  local tabs
  tabs=$(a11y "$app_pid" その他の設定 tabs)
  [ "$(echo "$tabs" | grep '	1$')" = "$1	1" ] || fail "pressing $1 left the tabs: $(echo "$tabs" | tr '\t\n' ': ')"
}
select_tab 私 label 氏名
select_tab フォント "check box" "太字(ボールド)"
select_tab 色 label 緑
select_tab 終了時 "check box" "終了時の「行先」保存"
select_tab 自動 "check box" "ログアウトで帰宅"
select_tab 共有 "check box" "共有ディレクトリを使う"
shot where_coler-a11y.png

# The picker from "...", pressed through its action too.
a11y "$app_pid" その他の設定 press "push button" ... || fail "no ... to press"
need_window '^行先表示共有ディレクトリー指定$' 10 "the picker" >/dev/null || exit 1
dirs=$(a11y "$app_pid" 行先表示共有ディレクトリー指定 items list 1) || fail "no directory list in the tree"
want=$(echo "$shared" | tr '/' '\n' | sed '/^$/d')
for name in $want; do
  grep -qxF "$name" <<<"$dirs" || fail "the directory list lacks $name: $(echo "$dirs" | tr '\n' ' ')"
done
drives=$(a11y "$app_pid" 行先表示共有ディレクトリー指定 items "combo box" 1) || fail "no drive list in the tree"
grep -qx / <<<"$drives" || fail "the drive list lacks /: $(echo "$drives" | tr '\n' ' ')"
shot list_F-a11y.png
echo "PASS"
