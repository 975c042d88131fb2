#!/bin/bash
# Pelmoria.exe from the zip under Wine, at the seat, when the session ends
# (`wineboot --end-session`: WM_QUERYENDSESSION, then WM_ENDSESSION): the
# status file holds the went-home lines a Linux PC's 帰宅終了 writes, byte
# for byte but for the time stamp, and the program has ended.
#   session_end_wine.sh ZIP MAKEFILES STATUS_HELPER SHOTS_DIR
#   (MAKEFILES, STATUS_HELPER: the Linux build's)
set -euo pipefail
zip=$(realpath "$1")
makefiles=$(realpath "$2")
helper=$(realpath "$3")
shots=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" session-end-wine-failure.png unzip iconv wine

. "$here/wine_office.sh"
wine_begin "$work"
wine_pc "$work/wine"

program=$work/program
shared=$work/shared
mkdir -p "$shared"
wine_program "$zip" "$makefiles" "$program" "Z:${shared//\//\\}" 山田
status=$shared/山田.txt
# At the seat already: the start writes its line over a status file alone.
printf '%s\r\n' '山田  は自席にいます' | iconv -f UTF-8 -t CP932 >"$status"

xvfb_start
wine_fonts
(cd "$program" && exec "$here/wine-run.sh" ./Pelmoria.exe) &
app=$!
track "$app"
need_window '^行き先表示板  Ver2.1$' 60 "Pelmoria.exe's main window" >/dev/null || exit 1
sleep 1
[ "$(hex "$status")" = "$(atseat_hex 山田)" ] || fail "not at the seat at the start: $(hex "$status")"

run_wine wineboot --end-session >/dev/null 2>&1 || true
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the session's end did not end Pelmoria.exe"

# What the Linux writer writes for 山田's 帰宅終了, and the Windows PC's.
mkdir -p "$work/linux"
"$helper" "$work/linux" 山田 home >/dev/null
lines() { LC_ALL=C sed '$d' "$1" | od -An -v -tx1 | tr -d ' \n'; }
want=$(lines "$work/linux/山田.txt")
[ "$want" = "$(wine_line '山田　は')$(wine_line 帰宅しました)" ] || fail "the Linux writer wrote $(hex "$work/linux/山田.txt")"
got=$(hex "$status")
grep -qxE "$want$(wine_stamp)" <<<"$got" || fail "the session's end wrote $got, not $want and the time stamp"
echo "the session's end under Wine: $got"
echo "PASS: the session's end writes 帰宅 under Wine"
