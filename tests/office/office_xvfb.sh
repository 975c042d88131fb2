#!/bin/bash
# An office on one machine: three people (私, 山田, 佐藤), each with a program
# folder and a desktop of their own, share one directory on one X server.
# They go away and come back, leave on a trip, go home, move their status
# file with the settings window, and read each other's files in the viewer;
# every status file is checked by its bytes after every step.
#   office_xvfb.sh BUILD_DIR MAKEFILES SHOTS_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The accessibility tree needs a session bus of our own.
if [ -z "${office_bus:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "missing dbus-run-session" >&2; exit 1; }
  office_bus=1 exec dbus-run-session -- bash "$0" "$@"
fi

build=$1
makefiles=$2
shots=$3
. "$here/../support/xvfb.sh"
# The window manager the test runs under ("" without one).
wm=${PELMORIA_WM:-}
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" office-failure.png iconv /usr/bin/python3 /usr/libexec/at-spi-bus-launcher

office=$work/office
shared=$office/shared
moved=$office/shared2
mkdir -p "$shared" "$moved"
users=(私 山田 佐藤)
declare -A folder pid win MX MY
# Apart on the screen, clear of the dialogs in the middle and of the corner
# the away displays are clicked in.
MX=([私]=30 [山田]=780 [佐藤]=30)
MY=([私]=40 [山田]=40 [佐藤]=780)
for u in "${users[@]}"; do
  folder[$u]=$office/$u
  lay_program "$build" "$makefiles" "${folder[$u]}" --shared "$shared" --name "$u"
done

xvfb_start
a11y_bus_start
a11y() { /usr/bin/python3 "$here/../support/a11y.py" "$@"; }

main_title='^行き先表示板  Ver2.1$'

# origin WINDOW: "X Y", the top-left corner of the window's client area on
# the screen. From xwininfo: under a window manager xdotool's place of a
# framed window is off by the frame.
origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}'
}
click_in() {  # window x y: a point relative to the client area's corner
  local x y
  read -r x y < <(origin "$1")
  click_at $((x + $2)) $((y + $3))
}
# place WINDOW "X Y WIDTH HEIGHT": where the window's client area is on a
# bare server. Under a window manager only its size is fixed; the frame
# around it must lie on the screen.
place() {
  local x y width height want_width want_height left right top bottom
  read -r _ _ want_width want_height <<<"$2"
  read -r x y < <(origin "$1")
  read -r width height < <(xwininfo -id "$1" | awk '/^  Width/ {w = $NF} /^  Height/ {h = $NF} END {print w, h}')
  if [ -z "$wm" ]; then
    [ "$x $y $width $height" = "$2" ] || fail "window at $x $y $width $height, not $2"
    return 0
  fi
  [ "$width $height" = "$want_width $want_height" ] || fail "window is ${width}x$height, not ${want_width}x$want_height"
  read -r left right top bottom < <(wm_frame "$1")
  { [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + width + right)) -le 1280 ] &&
    [ $((y + height + bottom)) -le 1024 ]; } || fail "window at $x $y with frame $left $right $top $bottom is off the screen"
}

# run USER PROGRAM: as the person runs it on their own desktop, from the
# folder. Sets $! to the program's pid.
run() {
  (
    cd "${folder[$1]}"
    mkdir -p "$work/runtime-$1"
    chmod 700 "$work/runtime-$1"
    export XDG_RUNTIME_DIR=$work/runtime-$1
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    exec "./$2"
  ) >>"$shots/office-$1.log" 2>&1 &
}

# start USER: the main program, its window moved to the person's place.
start() {
  local u=$1 x y _
  run "$u" Pelmoria
  pid[$u]=$!
  track "${pid[$u]}"
  win[$u]=$(need_window "$main_title" 20 "the main window of $u" "${pid[$u]}") || exit 1
  xdotool windowmove "${win[$u]}" "${MX[$u]}" "${MY[$u]}"
  for _ in $(seq 50); do
    read -r x y _ <<<"$(window_geometry "${win[$u]}")"
    [ "$x $y" = "${MX[$u]} ${MY[$u]}" ] && return 0
    sleep 0.1
  done
  fail "the main window of $u did not move"
}

# at USER X Y: a click on the person's main window, brought to the front
# first. The people share one screen here: a window manager keeps the
# focused full-screen away display above every window that is only raised,
# so the window is activated, as a person's own desktop would have it.
at() {
  if [ -n "$wm" ]; then
    # Only when it is not already: activating it anew moves the focus back
    # to where it was, away from the control about to be clicked.
    [ "$(xdotool getactivewindow 2>/dev/null)" = "${win[$1]}" ] ||
      xdotool windowactivate --sync "${win[$1]}" 2>/dev/null || true
  else
    xdotool windowraise "${win[$1]}"
  fi
  click_at $((${MX[$1]} + $2)) $((${MY[$1]} + $3))
}
# Places in the main window: the menu bar is 18 high above the controls.
menu_settings=(150 9) menu_home=(212 9)
destination=(200 36) destination_arrow=(303 36) return_time=(200 68)
phone=(150 94) trip=(272 94) execute=(236 131) go_home=(368 200) editor_button=(376 38)

# Milliseconds between typed keys. xdotool types a character missing from
# the key map by borrowing a key for it; with a window manager, which follows
# every such change of the map, a shorter pause drops characters.
type_delay=30
[ -z "$wm" ] || type_delay=120
type_into() {  # text [pid title [click...]]: replaces the text of the box that has the focus
  # With the window's pid and title it types again until that window shows
  # the text: xdotool can drop a character it types through a remapped key.
  # The click, when given, puts the focus back into the box before each new
  # try: a window manager following the key map may have moved it. A slow
  # program under a window manager can lose every try; the last one hands
  # the text over whole, as an input method does.
  local text=$1 program=${2:-} title=${3:-} try
  shift $(($# < 3 ? $# : 3))
  for try in 1 2 3 4 5; do
    if [ "$try" -gt 1 ] && [ $# -gt 0 ]; then
      "$@"
      sleep 0.3
    fi
    xdotool key ctrl+a
    if [ "$try" = 5 ] && [ -n "$program" ]; then
      a11y "$program" "$title" enter "$text" || true
    else
      xdotool type --delay "$type_delay" "$text"
    fi
    [ -z "$program" ] && return 0
    # xdotool gives its borrowed keys back after typing, and a window
    # manager takes the input while it follows the new key map: a click
    # right then is lost.
    until_true yes has_text "$program" "$title" "$text" && sleep 0.5 && return 0
  done
  fail "typing $text did not reach $title; its boxes hold: $(a11y "$program" "$title" texts </dev/null | tr '\n' '|')"
}

# until_true WANT COMMAND...: waits until the command prints WANT (5 s at
# most); the accessibility tree follows the widgets a moment later.
until_true() {
  local want=$1 _
  shift
  for _ in $(seq 50); do
    [ "$("$@" </dev/null 2>/dev/null)" = "$want" ] && return 0
    sleep 0.1
  done
  return 1
}
windows_of() { xdotool search --all --onlyvisible --pid "$1" --class . | wc -l; }
has_text() {  # pid title text: yes when a text box on show holds the text
  a11y "$1" "$2" texts | grep -qxF "$3" && echo yes
}
picker=行先表示共有ディレクトリー指定
picker_entries() { a11y "$1" "$picker" items 1 | cut -f1 | tr '\n' ' '; }
chain_of() {  # path: the picker's entries for it, the root first
  local part chain='/ '
  IFS=/ read -ra parts <<<"${1#/}"
  for part in "${parts[@]}"; do chain+="$part "; done
  echo "$chain"
}
open_entry() {  # pid entry: a double click on the picker's entry
  local row='' _
  for _ in $(seq 50); do
    row=$(a11y "$1" "$picker" items 1 </dev/null | grep -P "^\Q$2\E\t") && break
    sleep 0.1
  done
  [ -n "$row" ] || fail "the picker offers no $2"
  xdotool mousemove "$(cut -f2 <<<"$row")" "$(cut -f3 <<<"$row")" click --repeat 2 --delay 80 1
}

ended() {  # user: true once the person's program has ended (10 s at most)
  local _
  for _ in $(seq 100); do
    kill -0 "${pid[$1]}" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# The bytes of the four forms, in hex. The timestamp line by its shape: the
# date in the locale's short form (digits, letters, / - . and spaces), a
# space and H:mm:ss (the date alone at midnight), CR LF.
crlf=0d0a
stamp='(3[0-9]|2f|2d|2e|20|[46][1-9a-f]|[57][0-9a])+(20(3[0-9]){1,2}3a(3[0-9]){2}3a(3[0-9]){2})?0d0a'
line() { echo "$(sjis_hex "$1")$crlf"; }
away_hex() {  # name destination return-time phone(ok|ng)
  local phone_line='　電話はＯＫです'
  [ "$4" = ok ] || phone_line='　緊急時以外のTELはＮＧ'
  echo "$(line "$1  は下記にいます")$(line "行先: $2")$(line "着席予定: $3")$(line "$phone_line")$stamp"
}
trip_hex() {  # name destination day
  echo "$(line "$1　は出張中です")$(line "行先: $2")$(line "$3　には出社します")$stamp"
}
home_hex() { echo "$(line "$1　は")$(line 帰宅しました)$stamp"; }
seat_hex() { line "$1  は自席にいます"; }

# expect USER-FILE HEX WHAT
expect() {
  expect_bytes "$1" "$2" || fail "$3: $(basename "$1") holds $(hex "$1" 2>/dev/null || echo nothing)"
}

for u in "${users[@]}"; do start "$u"; done
shot office-three-desktops.png
shot_window office-main-window.png "${win[私]}"
# A start turns nothing into a status file; each one makes its person's
# own message folder.
for u in "${users[@]}"; do
  for _ in $(seq 50); do [ -d "$shared/.伝言/$u/read" ] && break; sleep 0.1; done
done
[ "$(ls -A "$shared")" = .伝言 ] || fail "a start wrote into the shared directory: $(ls -A "$shared")"
folders=$(find "$shared/.伝言" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
[ "$folders" = "$(printf '%s\n' "${users[@]}" | sort)" ] || fail "the message folders are $folders"
# A second start on 私's desktop says so and ends; the others start anyway.
run 私 Pelmoria
second=$!
track "$second"
need_window '^PELMORIA$' 20 "the second start's message" "$second" >/dev/null || exit 1
until_true すでにpelmoriaは起動されています a11y "$second" PELMORIA labels ||
  fail "the second start's message reads: $(a11y "$second" PELMORIA labels </dev/null | tr '\n' ' ')"
xdotool key --window "$(wait_window '^PELMORIA$' 1 "$second")" Return 2>/dev/null || xdotool key Return
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start did not end"
kill -0 "${pid[私]}" 2>/dev/null || fail "the first copy of 私 ended"

# --- Away, all three at once, each on their own display ---------------------
# 私: the box as it stands.
at 私 "${execute[@]}"
need_window '^pelmoriablack$' 10 "the away display of 私" "${pid[私]}" >/dev/null || exit 1
expect "$shared/私.txt" "$(away_hex 私 その辺り そのうち ok)" "私 away"
sleep 0.5
shot office-away-display.png

# 山田: a destination and a time typed, no calls.
at 山田 "${destination[@]}"
type_into 会議室 "${pid[山田]}" "行き先表示板  Ver2.1" at 山田 "${destination[@]}"
at 山田 "${return_time[@]}"
type_into 15:00 "${pid[山田]}" "行き先表示板  Ver2.1" at 山田 "${return_time[@]}"
at 山田 "${phone[@]}"
at 山田 "${execute[@]}"
need_window '^pelmoriablack$' 10 "the away display of 山田" "${pid[山田]}" >/dev/null || exit 1
expect "$shared/山田.txt" "$(away_hex 山田 会議室 15:00 ng)" "山田 away"

# 佐藤: a new destination in 行先メンテ, then picked from the next drop-down.
at 佐藤 "${editor_button[@]}"
editor=$(need_window '^行き先メンテ$' 10 "the destination editor of 佐藤" "${pid[佐藤]}") || exit 1
place "$editor" "425 365 430 295"
# The ninth box (left column, 9th row), the first one the folder leaves empty.
click_in "$editor" 60 229
type_into 応接室 "${pid[佐藤]}" 行き先メンテ
sleep 0.2
shot_window office-destination-editor.png "$editor"
click_in "$editor" 368 224  # 保存＆終了
gone '^行き先メンテ$' || fail "保存＆終了 did not close the editor"
entries=$(hex "${folder[佐藤]}/pelmoria.dat")
[[ "$entries" =~ ^(22[0-9a-f]*220d0a){8}$(sjis_hex '"応接室"')0d0a(22220d0a){21}$ ]] ||
  fail "pelmoria.dat does not hold 応接室 as its ninth entry: $entries"
at 佐藤 "${destination_arrow[@]}"
# The list is a window of its own, without a title.
until_true 2 windows_of "${pid[佐藤]}" || fail "the drop-down of 佐藤 did not open"
sleep 0.2
shot office-destination-drop-down.png
# The list holds the non-empty entries in file order: 応接室 is the last.
# A slow program may not have the keys on its list yet: again until it
# closes, so that the click below lands on 実行, not on an open list.
for _ in 1 2 3; do
  xdotool key End Return
  until_true 1 windows_of "${pid[佐藤]}" && break
done
until_true yes has_text "${pid[佐藤]}" "行き先表示板  Ver2.1" 応接室 ||
  fail "応接室 picked from the drop-down did not reach the box of 佐藤"
at 佐藤 "${execute[@]}"
need_window '^pelmoriablack$' 10 "the away display of 佐藤" "${pid[佐藤]}" >/dev/null || exit 1
expect "$shared/佐藤.txt" "$(away_hex 佐藤 応接室 そのうち ok)" "佐藤 away after the drop-down"

# --- The viewer, on 私's desktop, over the away displays --------------------
run 私 PELMORIV
viewer_pid=$!
track "$viewer_pid"
viewer=$(need_window '^Pelmoria View$' 20 "the viewer" "$viewer_pid") || exit 1
place "$viewer" "92 132 465 294"
listed=$(a11y "$viewer_pid" 'Pelmoria View' items 2) || fail "no file list in the accessibility tree"
[ "$(cut -f1 <<<"$listed" | sort | tr '\n' ' ')" = "$(printf '%s.txt\n' "${users[@]}" | sort | tr '\n' ' ')" ] ||
  fail "the viewer lists $(cut -f1 <<<"$listed" | tr '\n' ' ')"
while IFS=$'\t' read -r name x y; do
  click_at "$x" "$y"
  want=$(iconv -f CP932 -t UTF-8 <"$shared/$name" | tr -d '\r')
  shown=
  for _ in $(seq 50); do
    shown=$(a11y "$viewer_pid" 'Pelmoria View' text 2 </dev/null) || true
    [ "$shown" = "$want" ] && break
    sleep 0.1
  done
  [ "$shown" = "$want" ] || fail "the viewer shows '$shown' for $name, not '$want'"
done <<<"$listed"
sleep 0.2
shot_window office-viewer.png "$viewer"

# A second viewer on the same desktop says so above every window and ends.
run 私 PELMORIV
second=$!
track "$second"
box=$(need_window '^PELMOR~1$' 20 "the second viewer's message" "$second") || exit 1
until_true すでにpelmoriaviewは起動されています a11y "$second" PELMOR~1 labels ||
  fail "the second viewer's message reads: $(a11y "$second" PELMOR~1 labels </dev/null | tr '\n' ' ')"
# What a person sees where the box is: its light face, not an away display.
seen=0
for _ in $(seq 30); do
  read -r X Y < <(origin "$box")
  HEIGHT=$(xwininfo -id "$box" | awk '/^  Height/ {print $NF}')
  seen=$(import -window root -crop "20x20+$((X + 4))+$((Y + HEIGHT - 24))" +repage -colorspace gray -format '%[fx:mean>0.7]' info: 2>/dev/null || echo 0)
  [ "$seen" = 1 ] && break
  sleep 0.1
done
[ "$seen" = 1 ] || fail "the second viewer's message is hidden"
if [ -n "$wm" ]; then
  top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //')
  [ "$((top))" = "$box" ] || fail "the second viewer's message is not the top window"
fi
xdotool key --window "$box" Return 2>/dev/null || xdotool key Return
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second viewer did not end"
kill -0 "$viewer_pid" 2>/dev/null || fail "the first viewer ended"

# --- Back at the seat: a click ends the display on top, the last one first --
for u in 佐藤 山田 私; do
  before=()
  for other in "${users[@]}"; do before+=("$(hex "$shared/$other.txt")"); done
  click_at 1270 1010
  expect "$shared/$u.txt" "$(seat_hex "$u")" "$u back at the seat"
  wait_window "$main_title" 10 "${pid[$u]}" >/dev/null || fail "the main window of $u did not come back"
  i=0
  for other in "${users[@]}"; do
    [ "$other" = "$u" ] || [ "$(hex "$shared/$other.txt")" = "${before[$i]}" ] ||
      fail "$u coming back changed the file of $other"
    i=$((i + 1))
  done
done

# --- A trip: the status is written and the program ends; a start turns it back
declare -A trip_to=([私]=大阪支店 [山田]=福岡営業所 [佐藤]=札幌) trip_day=([私]=明日 [山田]=月曜日 [佐藤]=12/24)
for u in "${users[@]}"; do
  at "$u" "${trip[@]}"
  at "$u" "${destination[@]}"
  type_into "${trip_to[$u]}" "${pid[$u]}" "行き先表示板  Ver2.1" at "$u" "${destination[@]}"
  at "$u" "${return_time[@]}"
  type_into "${trip_day[$u]}" "${pid[$u]}" "行き先表示板  Ver2.1" at "$u" "${return_time[@]}"
  if [ "$u" = 私 ]; then shot_window office-trip-mode.png "${win[$u]}"; fi
  at "$u" "${execute[@]}"
  ended "$u" || fail "出張モード実行 did not end the program of $u"
  expect "$shared/$u.txt" "$(trip_hex "$u" "${trip_to[$u]}" "${trip_day[$u]}")" "$u on a trip"
  [ ! -e "${folder[$u]}/pelmoria.prv" ] || fail "the trip of $u wrote the last destination"
  start "$u"
  expect "$shared/$u.txt" "$(seat_hex "$u")" "$u started again"
done

# --- Going home: 帰宅終了 for 私, the menu's 帰宅 for the others ----------------
for u in "${users[@]}"; do
  if [ "$u" = 私 ]; then at "$u" "${go_home[@]}"; else at "$u" "${menu_home[@]}"; fi
  ended "$u" || fail "going home did not end the program of $u"
  expect "$shared/$u.txt" "$(home_hex "$u")" "$u gone home"
done
# 帰宅終了 keeps the destination for the next start, the menu's 帰宅 does not.
expect "${folder[私]}/pelmoria.prv" "$(line その辺り)2031200d0a" "私's last destination"
for u in 山田 佐藤; do
  [ ! -e "${folder[$u]}/pelmoria.prv" ] || fail "帰宅 of $u wrote the last destination"
done
for u in "${users[@]}"; do
  start "$u"
  expect "$shared/$u.txt" "$(seat_hex "$u")" "$u back the next morning"
done

# --- New name and shared directory, the directory from the picker ----------
declare -A renamed=([私]=鈴木 [山田]=山田太郎 [佐藤]=佐藤花子)
for u in "${users[@]}"; do
  at "$u" "${menu_settings[@]}"
  settings=$(need_window '^その他の設定$' 10 "the settings window of $u" "${pid[$u]}") || exit 1
  place "$settings" "411 384 458 256"
  read -r SX SY < <(origin "$settings")
  click_at $((SX + 133)) $((SY + 40))  # 共有, in the front row
  click_at $((SX + 304)) $((SY + 105)) # ...
  picker_window=$(need_window "^$picker\$" 10 "the picker of $u" "${pid[$u]}") || exit 1
  # Up to the office, then into shared2: a double click opens an entry.
  open_entry "${pid[$u]}" office
  open_entry "${pid[$u]}" shared2
  until_true "$(chain_of "$moved")" picker_entries "${pid[$u]}" || fail "the picker of $u did not open $moved"
  if [ "$u" = 私 ]; then shot_window office-picker.png "$picker_window"; fi
  click_in "$picker_window" 216 168  # OK
  gone "^$picker\$" || fail "OK did not close the picker of $u"
  until_true yes has_text "${pid[$u]}" その他の設定 "$moved" ||
    fail "the picker did not hand $moved to the settings window of $u"
  if [ "$u" = 私 ]; then shot_window office-settings-shared.png "$settings"; fi
  click_at $((SX + 32)) $((SY + 20))   # 私, in the back row now
  click_at $((SX + 196)) $((SY + 90))  # 氏名
  type_into "${renamed[$u]}" "${pid[$u]}" その他の設定
  if [ "$u" = 私 ]; then shot_window office-settings-name.png "$settings"; fi
  click_at $((SX + 408)) $((SY + 200)) # 保存終了
  gone '^その他の設定$' || fail "保存終了 did not close the settings window of $u"
  ini=$(hex "${folder[$u]}/pelmoria.ini")
  [[ "$ini" == *"$(line "\"ikisaki_dir\",\"$moved\"")$(line "\"name\",\"${renamed[$u]}\"")"* ]] ||
    fail "pelmoria.ini of $u does not hold the new directory and name"
  [ ! -e "$shared/$u.txt" ] || fail "the old status file of $u is still there"
  expect "$moved/${renamed[$u]}.txt" "$(seat_hex "${renamed[$u]}")" "${renamed[$u]} moved"
done

# --- The shared directory goes away: the warning, and the main window stays -
mv "$moved" "$office/offline"
u=佐藤
at "$u" "${execute[@]}"
warning=$(need_window '^！警告！Pelmoria$' 10 "the warning of $u" "${pid[$u]}") || exit 1
place "$warning" "312 290 230 102"
[ ! -e "$moved" ] || fail "Execute made the missing shared directory"
# The same click would have shown the away display by now; the board
# cannot say away, so the screen does not either.
[ -z "$(wait_window '^pelmoriablack$' 2 "${pid[$u]}")" ] || fail "an away display without a status file"
[ -n "$(wait_window "$main_title" 2 "${pid[$u]}")" ] || fail "the main window of $u went after a failed 実行"
sleep 0.3
shot office-warning.png
shot_window office-warning-window.png "$warning"
expect "$office/offline/${renamed[$u]}.txt" "$(seat_hex "${renamed[$u]}")" "the file left behind"
click_in "$warning" 116 75  # OK
gone '^！警告！Pelmoria$' || fail "OK did not close the warning"

echo "PASS"
