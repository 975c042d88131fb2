# shellcheck shell=bash
# Shared steps of the runs that drive the Windows programs under Wine on an
# X server of their own. Source it after tests/support/xvfb.sh and
# xvfb_begin, then:
#
#   wine_begin WORK        the run's work folder (xvfb_begin's), which
#                          holds the fonts' registry file and the unzipped
#                          programs; every PC is ended at exit
#   wine_pc DIR            this PC's Wine prefix from now on (made at the
#                          first run_wine); every one is ended at exit, or
#                          by wine_kill
#   wine_fonts             the MS font names from IPA's, for Qt under Wine
#   wine_program ZIP MAKEFILES DIR SHARE NAME
#                          the zip's program folder at DIR, its pelmoria.ini
#                          naming SHARE (a Windows path) and the person
#   wine_paste TEXT        TEXT typed into the focused field
#   wine_execute WINDOW DESTINATION TIME [SHOT]
#                          the main window's destination and time set, 実行
#                          (the window shot before, when SHOT names a file)
#   away_hex NAME DESTINATION TIME
#                          the bytes a Linux PC writes for that, in hex (an
#                          extended regular expression: the time stamp varies)
#   atseat_hex NAME        the at-seat line's bytes
#   wine_stamp             the time stamp line's bytes (a regular expression)

wine_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_work=
wine_prefixes=()
wine_kill() {  # every PC's programs and wineserver
  local prefix
  for prefix in "${wine_prefixes[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
}
wine_end() { wine_kill; xvfb_cleanup; }

wine_begin() {
  wine_work=$1
  trap wine_end EXIT
}

wine_pc() {
  export PELMORIA_WINEPREFIX=$1
  wine_prefixes+=("$1")
}
run_wine() { "$wine_here/wine-run.sh" "$@"; }

wine_fonts() {
  # FontSubstitutes is not what Qt reads.
  run_wine wineboot -i >/dev/null 2>&1
  local reg=$wine_work/fonts.reg name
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
}

wine_program() {
  local zip=$1 makefiles=$2 dir=$3 share=$4 name=$5
  local work=$wine_work
  mkdir -p "$dir" "$work/unzipped"
  [ -d "$work/unzipped/Pelmoria" ] || unzip -q "$zip" -d "$work/unzipped"
  cp -r "$work"/unzipped/Pelmoria/. "$dir"/
  # The program folder's own settings writer sets the share and the name;
  # it takes a Linux path, so the share's line is put in Windows' form, in
  # the file's code page.
  rm -rf "$work/settings"
  "$makefiles" --out "$work/settings" --shared /share-here --name "$name" >/dev/null
  local bytes line
  bytes=$(printf '%s' "$share" | iconv -f UTF-8 -t CP932)
  while IFS= read -r line; do
    [ "$line" = $'"ikisaki_dir","/share-here"\r' ] && line="\"ikisaki_dir\",\"$bytes\""$'\r'
    printf '%s\n' "$line"
  done <"$work/settings/pelmoria.ini" >"$dir/pelmoria.ini"
  LC_ALL=C grep -aqF "\"ikisaki_dir\",\"$bytes\"" "$dir/pelmoria.ini" || fail "the share is not set in $dir/pelmoria.ini"
}

wine_paste() {
  # Wine reads the key map once, so xdotool's borrowed keys all give the
  # first character they stood for: the text comes through the clipboard,
  # as a paste from another program would.
  printf '%s' "$1" | xclip -selection clipboard -i
  sleep 0.3
  xdotool key ctrl+v
}

wine_execute() {
  local x y _
  read -r x y _ <<<"$(window_geometry "$1")"
  xdotool mousemove $((x + 200)) $((y + 36)) click 1
  sleep 0.3
  xdotool key ctrl+a
  wine_paste "$2"
  xdotool mousemove $((x + 200)) $((y + 68)) click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 60 "$3"
  sleep 0.5
  [ -z "${4:-}" ] || shot_window "$4" "$1"
  xdotool mousemove $((x + 236)) $((y + 131)) click 1
}

# The bytes a Linux PC writes: glibc's CP932 of the same lines, the date
# line as Windows' short form writes it.
wine_crlf=0d0a
wine_line() { echo "$(sjis_hex "$1")$wine_crlf"; }
# wine_stamp: the time stamp line's bytes, as an extended regular expression.
wine_stamp() { echo '(3[0-9]){4}2f(3[0-9]){2}2f(3[0-9]){2}20(3[0-9]){1,2}3a(3[0-9]){2}3a(3[0-9]){2}0d0a'; }
away_hex() {
  echo "$(wine_line "$1  は下記にいます")$(wine_line "行先: $2")$(wine_line "着席予定: $3")$(wine_line '　電話はＯＫです')$(wine_stamp)"
}
atseat_hex() { wine_line "$1  は自席にいます"; }
