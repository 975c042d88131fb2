#!/bin/bash
# The MSI under Wine on an X server of its own, as an office's IT deploys it:
# a silent install naming the office's share by its UNC path and asking for
# the start at logon; Pelmoria.exe started from its Start-menu entry's
# target (the MSI's Shortcut table, and the .lnk that names it); at the
# first start the user's folder (%APPDATA%\Pelmoria) is made from the
# office's defaults, and 実行 writes into the share the bytes a Linux PC
# writes. A newer MSI (made here from the same folder with a higher
# version) replaces the programs and keeps the user's files; uninstalling
# removes programs, entries and defaults and leaves the user's files and the
# status file.
#   msi_wine.sh MSI FOLDER MAKEFILES SHOTS_DIR
# (FOLDER: the program folder the MSI was made of; MAKEFILES: the Linux
# pelmoria_makefiles.)
#
# What Wine 8 shows, and what it cannot: its msiexec puts a per-machine
# package's Start-menu and Startup entries in the installing user's
# profile (Windows puts them in all users'), so both places are looked in;
# Wine has no shell that starts the Startup folder's entries at a logon, so
# the entry is checked, not a logon.
set -euo pipefail
msi=$(realpath "$1")
folder=$(realpath "$2")
makefiles=$(realpath "$3")
shots=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/support/xvfb.sh"
work=$(mktemp -d -t pelmoria-XXXXXX)
xvfb_begin "$work" "$shots" wine-msi-failure.png wine msiinfo xclip iconv

. "$here/wine_office.sh"
wine_begin "$work"
prefix=$work/wine
wine_pc "$prefix"

xvfb_start
wine_fonts

# The share as \\pelmoria-server\share (wine-run.sh's), its folder 行先.
share_dir=$prefix/pelmoria-share/行先
mkdir -p "$share_dir"
unc_share='\\pelmoria-server\share\行先'
installed=$prefix/drive_c/Program\ Files/Pelmoria

wineserver_wait() { WINEPREFIX=$prefix wineserver -w 2>/dev/null || true; }
winpath() { echo "Z:${1//\//\\}"; }
msiexec_quiet() {  # ARGS...: msiexec, silent, its log shown on a failure
  local log=$work/msiexec.log
  run_wine msiexec "$@" /qn /l*v "$(winpath "$log")" >/dev/null 2>&1 ||
    { tail -40 "$log" >&2 || true; fail "msiexec $* failed"; }
  rm -f "$log"
  wineserver_wait
}
# The Start menu's and Startup's entries wherever this msiexec put them.
entries() {  # NAME: the .lnk files of that name
  find "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu" \
    "$prefix/drive_c/users" -path '*Start Menu*' -name "$1.lnk" 2>/dev/null | sort
}
defaults_value() {  # NAME: the value the MSI left for the first settings, as
  # Wine's registry file spells it (after msiexec_quiet: the server has
  # written it out)
  awk -v name="\"$1\"" '/^\[/ { here = ($0 ~ /^\[Software\\\\Pelmoria\\\\Defaults\]/) }
    here && index($0, name "=") == 1 { print substr($0, length(name) + 2) }' "$prefix/system.reg"
}
# The share as the registry file spells it: \ doubled, 行先 as \x884c\x5148.
unc_share_reg='"\\\\pelmoria-server\\share\\\x884c\x5148"'

echo "--- install, silently, with the office's share and the start at logon"
msiexec_quiet /i "$(winpath "$msi")" "SHAREDIR=$unc_share" STARTATLOGON=1
for file in Pelmoria.exe PELMORIV.exe PelmoriaBoard.exe pelmoria.html pelmoria.dat pelmoria-defaults.ini \
            licenses/Qt.txt licenses/README.txt; do
  [ -f "$installed/$file" ] || fail "the MSI did not install $file: $(ls -R "$installed" 2>&1)"
done
cmp -s "$installed/pelmoria.html" "$folder/pelmoria.html" || fail "the installed help is not the folder's"
[ ! -e "$installed/pelmoria.ini" ] || fail "the installed folder has a pelmoria.ini of its own"
[ "$(defaults_value dir_ckeck)" = '"#TRUE#"' ] || fail "no sharing in the office's defaults"
[ "$(defaults_value ikisaki_dir)" = "$unc_share_reg" ] || fail "the office's share is $(defaults_value ikisaki_dir)"

# Each entry is the MSI's own, pointing at its program.
shortcuts=$(msiinfo export "$msi" Shortcut | tail -n +4 | cut -f1,2,3,5 | sort)
want=$(printf '%s\n' \
  $'MenuBoard\tMenuDir\t行き先一覧\t[INSTALLDIR]PelmoriaBoard.exe' \
  $'MenuPelmoria\tMenuDir\t行き先表示板\t[INSTALLDIR]Pelmoria.exe' \
  $'MenuViewer\tMenuDir\t行き先ビューア\t[INSTALLDIR]PELMORIV.exe' \
  $'StartupPelmoria\tStartupFolder\t行き先表示板\t[INSTALLDIR]Pelmoria.exe' | sort)
[ "$shortcuts" = "$want" ] || fail "the MSI's Shortcut table is $shortcuts"
target_of() {  # LNK: the Windows path it starts, as the .lnk holds it
  { strings -a "$1"; strings -a -el "$1"; } | grep -m1 -i '^C:\\Program Files\\Pelmoria\\[A-Za-z]*\.exe$' || true
}
for pair in 行き先表示板=Pelmoria.exe 行き先ビューア=PELMORIV.exe 行き先一覧=PelmoriaBoard.exe; do
  mapfile -t lnks < <(entries "${pair%%=*}" | grep -v '/StartUp/' || true)
  [ ${#lnks[@]} = 1 ] || fail "Start-menu entries ${pair%%=*}: ${lnks[*]:-none}"
  [[ ${lnks[0]} == */Programs/Pelmoria/* ]] || fail "${lnks[0]} is not in the Start menu's Pelmoria folder"
  target=$(target_of "${lnks[0]}")
  [ "$target" = "C:\\Program Files\\Pelmoria\\${pair#*=}" ] || fail "${lnks[0]} starts '$target'"
done
startup=$(entries 行き先表示板 | grep '/StartUp/' || true)
[ -n "$startup" ] || fail "STARTATLOGON=1 put no entry in Startup"
[ "$(target_of "$startup")" = 'C:\Program Files\Pelmoria\Pelmoria.exe' ] || fail "the Startup entry starts something else"
echo "installed: programs, help, licences; Start menu 行き先表示板 行き先ビューア 行き先一覧; Startup 行き先表示板"

user=$(WINEPREFIX=$prefix WINEDEBUG=-all wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
appdata=$prefix/drive_c/users/$user/AppData/Roaming/Pelmoria
[ ! -e "$appdata" ] || fail "the user's folder is there before the first start"

start_pelmoria() {  # as the entry starts it: its target in its working folder
  (cd "$installed" && exec "$here/wine-run.sh" 'C:\Program Files\Pelmoria\Pelmoria.exe') &
  track $!
  main=$(need_window '^行き先表示板  Ver2.1$' 60 "Pelmoria.exe from the Start-menu entry") || exit 1
  sleep 1
}

echo "--- the first start from the entry's target, 実行 into the share"
start_pelmoria
# The first settings: the office's share, sharing on, the account's name.
rm -rf "$work/settings"
"$makefiles" --out "$work/settings" --shared /share-here --name "$user" --settings-only >/dev/null
unc_bytes=$(printf '%s' "$unc_share" | iconv -f UTF-8 -t CP932)
while IFS= read -r line; do
  [ "$line" = $'"ikisaki_dir","/share-here"\r' ] && line="\"ikisaki_dir\",\"$unc_bytes\""$'\r'
  printf '%s\n' "$line"
done <"$work/settings/pelmoria.ini" >"$work/first.ini"
cmp "$appdata/pelmoria.ini" "$work/first.ini" ||
  fail "the user's first pelmoria.ini: $(hex "$appdata/pelmoria.ini"), not $(hex "$work/first.ini")"
cmp -s "$appdata/pelmoria.dat" "$installed/pelmoria.dat" || fail "the user's pelmoria.dat is not the installed one"

wine_execute "$main" '会議室' 15:00 wine-msi-main-window.png
status=$share_dir/$user.txt
for _ in $(seq 100); do grep -q "$(sjis_hex 会議室)" <<<"$(hex "$status" 2>/dev/null)" && break; sleep 0.1; done
want=$(away_hex "$user" 会議室 15:00)
got=$(hex "$status")
grep -qxE "$want" <<<"$got" || fail "the status file's bytes differ: $got, not $want"
echo "status file $unc_share\\$user.txt as a Linux PC writes it: $got"
need_window '^pelmoriablack$' 20 "the away display" >/dev/null || exit 1
sleep 1
shot wine-msi-away-display.png
xdotool mousemove 640 512 click 1
for _ in $(seq 100); do [ "$(hex "$status")" = "$(atseat_hex "$user")" ] && break; sleep 0.1; done
[ "$(hex "$status")" = "$(atseat_hex "$user")" ] || fail "the click did not write the at-seat line"
wine_kill
wineserver_wait

# The user's other files, as a person would have them by now.
printf '10:00\r\n' >"$appdata/time.ini"
printf '"\x89\xef\x8b\x63\x8e\xba",#TRUE#\r\n' >"$appdata/pelmoria.prv"
printf '"\x8a\x4f\x8f\x6f"\r\n' >"$appdata/pelmoria.dat"
users_files=(pelmoria.ini pelmoria.dat time.ini pelmoria.prv)
keep=$work/kept
mkdir -p "$keep"
for file in "${users_files[@]}"; do cp "$appdata/$file" "$keep/$file"; done
cp "$status" "$keep/status"
kept() {  # WHEN: every user's file and the status file as they were
  local file
  for file in "${users_files[@]}"; do
    cmp -s "$appdata/$file" "$keep/$file" || fail "$1: the user's $file changed or went: $(ls -la "$appdata" 2>&1)"
  done
  cmp -s "$status" "$keep/status" || fail "$1: the status file changed or went"
}

echo "--- an upgrade to a newer MSI: the share not given again, the start at logon turned off"
newer=$work/newer
cp -r "$folder" "$newer"
printf '<!-- the newer version -->\r\n' >>"$newer/pelmoria.html"
"$here/msi.sh" "$newer" 99.0.1 "$work/pelmoria-newer.msi"
msiexec_quiet /i "$(winpath "$work/pelmoria-newer.msi")" STARTATLOGON=0
[ "$(defaults_value ikisaki_dir)" = "$unc_share_reg" ] ||
  fail "the upgrade lost the office's share: '$(defaults_value ikisaki_dir)'"
cmp -s "$installed/pelmoria.html" "$newer/pelmoria.html" || fail "the upgrade did not replace the help"
products=$(WINEPREFIX=$prefix WINEDEBUG=-all wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
  tr -d '\r' | grep -c 'DisplayName *REG_SZ *Pelmoria' || true)
[ "$products" = 1 ] || fail "$products Pelmoria products after the upgrade, not 1"
kept "after the upgrade"
[ -z "$(entries 行き先表示板 | grep '/StartUp/' || true)" ] || fail "the start at logon stayed with STARTATLOGON=0"
[ -n "$(entries 行き先一覧)" ] || fail "the upgrade lost the Start-menu entries"
# The user's own settings and destinations are the ones the new programs take.
start_pelmoria
sleep 2
wine_kill
wineserver_wait
kept "after the upgraded programs ran"
cmp -s "$appdata/pelmoria.html" "$newer/pelmoria.html" || fail "the user's help did not follow the upgrade"
echo "upgraded to 99.0.1: one product, the new help, the office's share kept, no start at logon, the user's files as they were"

echo "--- uninstall"
msiexec_quiet /x "$(winpath "$work/pelmoria-newer.msi")"
for file in Pelmoria.exe PELMORIV.exe PelmoriaBoard.exe pelmoria.html pelmoria-defaults.ini; do
  [ ! -e "$installed/$file" ] || fail "uninstall left $file"
done
for name in 行き先表示板 行き先ビューア 行き先一覧; do
  [ -z "$(entries "$name")" ] || fail "uninstall left the entry $name"
done
[ -z "$(defaults_value ikisaki_dir)" ] || fail "uninstall left the office's defaults"
kept "after uninstall"
echo "uninstalled: programs, entries and defaults gone; the user's files and status file kept"
echo "PASS: the MSI under Wine"
