#!/bin/bash
# A new program folder as install-menu.sh and the .deb's home-folder.sh make
# it, for test users of their own: the name from the account (full name,
# else login name, when the full name breaks the name rule), the office's
# defaults copied in, the reception folder that names the share and writes
# no status file, the autostart entry. Each pelmoria.ini is compared byte for
# byte with what the programs' own writer makes of the same settings.
#   folder_setup_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
[ "$(id -u)" = 0 ] || { echo "needs root for its test users"; exit 77; }
{ command -v useradd >/dev/null && command -v runuser >/dev/null; } || { echo "no useradd or runuser"; exit 77; }

work=$(mktemp -d)
chmod 755 "$work"
users=()
cleanup() {
  for u in "${users[@]}"; do userdel -r "$u" >/dev/null 2>&1 || userdel "$u" >/dev/null 2>&1 || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

makefiles=$build/main/install/pelmoria_makefiles
# What the programs write for these settings.
expected() {  # out, then pelmoria_makefiles options
  local out=$1; shift
  mkdir -p "$out"
  "$makefiles" --out "$out" "$@"
}

# A program folder as the archive lays it, owned by user.
folder_for() {  # user, folder
  mkdir -p "$2"
  cp "$build/main/install/folder/pelmoria.ini" "$build/main/install/folder/pelmoria.dat" "$2/"
  cp "$source_dir/main/install/install-menu.sh" "$source_dir/main/install/setup-folder.sh" "$makefiles" "$2/"
  for program in Pelmoria PELMORIV PelmoriaBoard; do printf '#!/bin/sh\nexit 0\n' > "$2/$program"; chmod +x "$2/$program"; done
  chown -R "$1" "$2"
}

as_user() {  # user, command...
  local user=$1; shift
  runuser -u "$user" -- env HOME="$work/home-$user" XDG_DATA_HOME="$work/home-$user/data" \
    XDG_CONFIG_HOME="$work/home-$user/config" "$@"
}

n=0
new_user() {  # full name; sets user
  n=$((n + 1))
  user=pelmoria-t$$-$n
  useradd -M -d "$work/home-$user" -c "$1" "$user" || fail "useradd $user"
  users+=("$user")
  mkdir -p "$work/home-$user"
  chown "$user" "$work/home-$user"
}

echo "--- the name from the account"
check_name() {  # full name, the name expected ("" for the login name)
  local folder want
  new_user "$1"
  folder=$work/folder-$user
  folder_for "$user" "$folder"
  as_user "$user" "$folder/install-menu.sh" >/dev/null
  want=$2
  [ -n "$want" ] || want=$user
  expected "$work/want-$user" --name "$want"
  cmp "$folder/pelmoria.ini" "$work/want-$user/pelmoria.ini" ||
    fail "full name '$1': pelmoria.ini does not name $want"
  echo "full name '$1': $want"
}
check_name "山田 太郎" "山田 太郎"
check_name "佐藤 花子,3F,内線 201," "佐藤 花子"
check_name "  Taro Yamada  " "Taro Yamada"
check_name "" ""
check_name "営業/総務" ""
check_name "a*b" ""
check_name "田中?" ""
check_name "김민수" ""              # no place in code page 932
check_name "鈴木〜" ""              # comes back as ～ from code page 932
check_name "." ""
check_name "CON" ""                 # a Windows device name
check_name "lpt1.log" ""            # with an extension, in any case
check_name "aux." ""                # the dot dropped, a device still

echo "--- a name someone chose stays"
new_user "山田 太郎"
folder=$work/chosen
folder_for "$user" "$folder"
expected "$work/chosen-ini" --name 受付
cp "$work/chosen-ini/pelmoria.ini" "$folder/pelmoria.ini"
as_user "$user" "$folder/install-menu.sh" >/dev/null
cmp "$folder/pelmoria.ini" "$work/chosen-ini/pelmoria.ini" || fail "a chosen name was replaced"

echo "--- the office's defaults"
share="$work/共有 フォルダ"
mkdir -p "$share"
expected "$work/office" --shared "$share"      # the administrator's file: sharing on, 私
new_user "山田 太郎"
folder=$work/defaults
folder_for "$user" "$folder"
as_user "$user" "$folder/install-menu.sh" --defaults "$work/office/pelmoria.ini" >/dev/null
expected "$work/defaults-want" --shared "$share" --name "山田 太郎"
cmp "$folder/pelmoria.ini" "$work/defaults-want/pelmoria.ini" || fail "the defaults were not copied with the name"
[ -f "$folder/pelmoria.ini.bak" ] || fail "the folder's own pelmoria.ini was not kept as pelmoria.ini.bak"
cmp "$folder/pelmoria.ini.bak" "$build/main/install/folder/pelmoria.ini" || fail "pelmoria.ini.bak is not the old file"

# Defaults saved on the administrator's own PC carry the administrator's
# name: each folder takes its own.
expected "$work/office-named" --shared "$share" --name 管理者
new_user "山田 太郎"
folder=$work/defaults-named
folder_for "$user" "$folder"
as_user "$user" "$folder/install-menu.sh" --defaults "$work/office-named/pelmoria.ini" >/dev/null
cmp "$folder/pelmoria.ini" "$work/defaults-want/pelmoria.ini" || fail "a new folder kept the name in the defaults"

# Defaults holding only what the README names: the rest keeps the first
# settings, and the folder gets the whole file, byte for byte.
printf '"dir_ckeck",#TRUE#\r\n"ikisaki_dir","%s"\r\n' "$(printf '%s' "$share" | iconv -f UTF-8 -t CP932)" > "$work/two-lines.ini"
new_user "山田 太郎"
folder=$work/defaults-two-lines
folder_for "$user" "$folder"
as_user "$user" "$folder/install-menu.sh" --defaults "$work/two-lines.ini" >/dev/null
cmp "$folder/pelmoria.ini" "$work/defaults-want/pelmoria.ini" || fail "two-line defaults did not give the whole file"
[ -z "$(find "$folder" -name '.*')" ] || fail "the setup left temporary files: $(find "$folder" -name '.*')"

# The same defaults written by hand in a Linux editor: UTF-8, LF, a BOM, no
# line end after the last line.
for form in utf8 bom bare; do
  new_user "山田 太郎"
  folder=$work/defaults-$form
  folder_for "$user" "$folder"
  handwritten=$work/office-$form.ini
  { [ $form = bom ] && printf '\357\273\277'; iconv -f CP932 -t UTF-8 "$work/office/pelmoria.ini" | tr -d '\r'; } > "$handwritten"
  [ $form != bare ] || truncate -s -1 "$handwritten"
  as_user "$user" "$folder/install-menu.sh" --defaults "$handwritten" >/dev/null
  cmp "$folder/pelmoria.ini" "$work/defaults-want/pelmoria.ini" || fail "hand-written defaults ($form) not made code page 932"
done
# A defaults file with what code page 932 cannot hold is refused, and nothing changes.
new_user "山田 太郎"
folder=$work/defaults-refused
folder_for "$user" "$folder"
printf '"ikisaki_dir","/srv/김"\n' > "$work/korean.ini"
if as_user "$user" "$folder/install-menu.sh" --defaults "$work/korean.ini" >/dev/null 2>&1; then
  fail "defaults with characters code page 932 has no place for were taken"
fi
cmp "$folder/pelmoria.ini" "$build/main/install/folder/pelmoria.ini" || fail "a refused defaults file changed pelmoria.ini"
[ ! -e "$work/home-$user/data/applications/pelmoria.desktop" ] || fail "a refused defaults file left menu entries"

echo "--- the .deb's home-folder.sh: a new user's folder from /etc/pelmoria/pelmoria.ini"
root=$work/root
mkdir -p "$root/opt/pelmoria" "$root/etc/pelmoria"
cp "$build/main/install/folder/pelmoria.ini" "$build/main/install/folder/pelmoria.dat" \
  "$build/main/install/folder/pelmoria.html" "$source_dir/main/install/setup-folder.sh" \
  "$source_dir/main/install/deb/home-folder.sh" "$makefiles" "$root/opt/pelmoria/"
for program in Pelmoria PELMORIV PelmoriaBoard; do printf '#!/bin/sh\nexit 0\n' > "$root/opt/pelmoria/$program"; chmod +x "$root/opt/pelmoria/$program"; done
cp "$work/office/pelmoria.ini" "$root/etc/pelmoria/pelmoria.ini"
chmod -R a+rX "$root"
new_user "山田 太郎"
as_user "$user" "$root/opt/pelmoria/home-folder.sh" PELMORIV
own=$work/home-$user/data/pelmoria
cmp "$own/pelmoria.ini" "$work/defaults-want/pelmoria.ini" || fail "home-folder.sh did not start from the defaults"
# A later start keeps the user's file, whatever the defaults say now.
expected "$work/later" --name 受付
cp "$work/later/pelmoria.ini" "$root/etc/pelmoria/pelmoria.ini"
as_user "$user" "$root/opt/pelmoria/home-folder.sh" PELMORIV
cmp "$own/pelmoria.ini" "$work/defaults-want/pelmoria.ini" || fail "home-folder.sh replaced a user's pelmoria.ini"
# The conffile an administrator cut down to the share: a whole file all the same.
cp "$work/two-lines.ini" "$root/etc/pelmoria/pelmoria.ini"
new_user "山田 太郎"
as_user "$user" "$root/opt/pelmoria/home-folder.sh" PELMORIV
cmp "$work/home-$user/data/pelmoria/pelmoria.ini" "$work/defaults-want/pelmoria.ini" ||
  fail "home-folder.sh with two-line defaults did not give the whole file"
# Without the conffile, the package's own pelmoria.ini, with the name.
rm "$root/etc/pelmoria/pelmoria.ini"
new_user "佐藤 花子"
as_user "$user" "$root/opt/pelmoria/home-folder.sh" Pelmoria
expected "$work/nodefaults" --name "佐藤 花子"
cmp "$work/home-$user/data/pelmoria/pelmoria.ini" "$work/nodefaults/pelmoria.ini" ||
  fail "home-folder.sh without defaults did not name its user"

# Defaults it cannot take: the package's own settings, and the program starts.
cp "$work/korean.ini" "$root/etc/pelmoria/pelmoria.ini"
new_user "佐藤 花子"
as_user "$user" "$root/opt/pelmoria/home-folder.sh" Pelmoria 2>/dev/null
cmp "$work/home-$user/data/pelmoria/pelmoria.ini" "$work/nodefaults/pelmoria.ini" ||
  fail "home-folder.sh with defaults it cannot take did not fall back to the package's"

echo "--- the administrator's defaults file, written without the share"
new_user "管理者"
folder=$work/admin
folder_for "$user" "$folder"
printf '#!/bin/sh\ntouch "%s/admin-started"\n' "$work" > "$folder/Pelmoria"
admin_share=$work/admin-share
mkdir -p "$admin_share" "$work/admin-out"
chmod 777 "$admin_share" "$work/admin-out"
# The away text set in a folder of the administrator's with sharing off.
expected "$work/admin-own" --name 管理者
chmod -R a+rX "$work/admin-own"
cp "$folder/pelmoria.ini" "$work/admin-ini-before"
as_user "$user" "$folder/install-menu.sh" --write-defaults "$work/admin-out/office.ini" \
  --defaults "$work/admin-own/pelmoria.ini" --share "$admin_share" >/dev/null
expected "$work/admin-want" --shared "$admin_share" --name 管理者
cmp "$work/admin-out/office.ini" "$work/admin-want/pelmoria.ini" || fail "--write-defaults did not write the whole file"
[ "$(ls -A "$work/admin-out")" = office.ini ] || fail "--write-defaults left files: $(ls -A "$work/admin-out")"
sleep 0.5
[ -z "$(ls -A "$admin_share")" ] || fail "--write-defaults wrote into the share: $(ls -A "$admin_share")"
[ ! -e "$work/admin-started" ] || fail "--write-defaults started Pelmoria"
cmp "$folder/pelmoria.ini" "$work/admin-ini-before" || fail "--write-defaults changed the folder's own pelmoria.ini"
[ ! -e "$work/home-$user/data/applications" ] || fail "--write-defaults made menu entries"
# A share that code page 932 cannot write: refused, and no file.
if as_user "$user" "$folder/install-menu.sh" --write-defaults "$work/admin-out/refused.ini" --share "$work/김" \
  >/dev/null 2>&1; then
  fail "--write-defaults took a share code page 932 cannot write"
fi
[ ! -e "$work/admin-out/refused.ini" ] || fail "a refused --write-defaults wrote its file"

echo "--- a reception PC"
new_user "受付"
folder=$work/reception
folder_for "$user" "$folder"
reception_share=$work/reception-share
mkdir -p "$reception_share"
chmod 777 "$reception_share"
# Were Pelmoria run, it would leave a status file: it must not even start.
printf '#!/bin/sh\ntouch "%s/started"\n' "$work" > "$folder/Pelmoria"
as_user "$user" "$folder/install-menu.sh" --viewer-only --share "$reception_share" --autostart >/dev/null
expected "$work/reception-want" --shared "$reception_share"
cmp "$folder/pelmoria.ini" "$work/reception-want/pelmoria.ini" || fail "the reception folder's pelmoria.ini"
sleep 0.5
[ -z "$(ls -A "$reception_share")" ] || fail "the reception setup wrote into the share: $(ls -A "$reception_share")"
[ ! -e "$work/started" ] || fail "the reception setup started Pelmoria"
menu=$work/home-$user/data/applications
autostart=$work/home-$user/config/autostart
[ ! -e "$menu/pelmoria.desktop" ] || fail "a reception PC got Pelmoria's menu entry"
{ [ -f "$menu/pelmoriv.desktop" ] && [ -f "$menu/pelmoriaboard.desktop" ]; } || fail "no viewer or board entries"
cmp "$autostart/pelmoriaboard.desktop" "$menu/pelmoriaboard.desktop" || fail "the reception PC does not start the board at login"
[ ! -e "$autostart/pelmoria.desktop" ] || fail "a reception PC starts Pelmoria at login"

echo "--- start at login"
new_user "山田 太郎"
folder=$work/autostart
folder_for "$user" "$folder"
as_user "$user" "$folder/install-menu.sh" --autostart >/dev/null
menu=$work/home-$user/data/applications
autostart=$work/home-$user/config/autostart
cmp "$autostart/pelmoria.desktop" "$menu/pelmoria.desktop" || fail "no autostart entry for Pelmoria"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$autostart/pelmoria.desktop" || fail "invalid autostart entry"
fi
as_user "$user" "$folder/install-menu.sh" --remove
{ [ ! -e "$autostart/pelmoria.desktop" ] && [ ! -e "$menu/pelmoria.desktop" ]; } || fail "--remove left the autostart entry"
as_user "$user" "$folder/install-menu.sh" >/dev/null
[ ! -e "$autostart/pelmoria.desktop" ] || fail "an autostart entry without --autostart"
echo PASS
