#!/bin/bash
# The packages as an office gets them. The tar.gz unpacks into a program
# folder with the three programs and their files; its install-menu.sh puts them
# into the user's menu, and the entries start each program in that folder.
# The .deb lays the folder as /opt/pelmoria with menu entries that start the
# programs from the user's own copy of it.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack Xvfb xdotool gio; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
kept=
started=()
# The X server on a free display, ended with TERM so that it takes its locks
# with it.
. "$(dirname "$0")/../support/xvfb.sh"
cleanup() {
  for p in "${started[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  xvfb_stop
  [ -z "$kept" ] || mv -f "$work/kept.tar.gz" "$kept"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

validate() {
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$@" || fail "invalid desktop entries: $*"
  else
    echo "desktop-file-validate missing: entries not validated"
  fi
}

# names DIR: what the folder holds, in byte order, one line.
names() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '; }

# The programs' own lines of an entry, without where it points.
own_lines() { grep -v -E '^(Exec|Path|Icon)=' "$1"; }

xvfb_alone "$work"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"

# Waits for a window with the title, checks which file its process runs and
# in which directory, and ends it.
expect_running() {  # title, program file, directory
  local window pid
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || fail "no window $1 for $2"
  pid=$(xdotool getwindowpid "$window")
  started+=("$pid")
  [ "$(readlink "/proc/$pid/exe")" = "$2" ] || fail "$1 runs $(readlink "/proc/$pid/exe"), not $2"
  [ "$(readlink "/proc/$pid/cwd")" = "$3" ] || fail "$1 runs in $(readlink "/proc/$pid/cwd"), not $3"
  kill -9 "$pid"
  for _ in $(seq 50); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || break; sleep 0.1; done
}
main_title='^行き先表示板  Ver2.1$'
viewer_title='^Pelmoria View$'
board_title='^行き先一覧 - '

echo "--- tar.gz"
# Run from elsewhere without -B: the archive goes into the build directory,
# and nothing (no _CPack_Packages either) into the directory cpack runs in.
name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$name" ] || fail "no package file name in CPackConfig.cmake"
mkdir -p "$work/cwd" "$work/tgz"
# An archive made there before is put back afterwards.
if [ -e "$build/packages/$name.tar.gz" ]; then
  mv "$build/packages/$name.tar.gz" "$work/kept.tar.gz"
  kept=$build/packages/$name.tar.gz
fi
(cd "$work/cwd" && cpack --config "$build/CPackConfig.cmake" -G TGZ >/dev/null)
[ -z "$(ls -A "$work/cwd")" ] || fail "cpack wrote into its working directory: $(ls -A "$work/cwd")"
[ -f "$build/packages/$name.tar.gz" ] || fail "no $name.tar.gz in $build/packages"
mv "$build/packages/$name.tar.gz" "$work/tgz/"
archives=("$work"/tgz/*.tar.gz)
# A path with a space and Japanese in it, as an office may have.
office="$work/事務所 PC"
mkdir -p "$office"
tar -xzf "${archives[0]}" -C "$office"
folders=("$office"/*)
{ [ ${#folders[@]} = 1 ] && [ -d "${folders[0]}" ]; } || fail "the archive holds more than one folder"
folder=${folders[0]}
expected="PELMORIV Pelmoria PelmoriaBoard debian-packages.txt install-menu.sh pelmoria.dat pelmoria.html pelmoria.ini pelmoria.svg pelmoria_makefiles pelmoriaboard.svg pelmoriv.svg setup-folder.sh upgrade.sh"
[ "$(names "$folder")" = "$expected " ] ||
  fail "the folder holds $(names "$folder"), not $expected"
for file in Pelmoria PELMORIV PelmoriaBoard install-menu.sh setup-folder.sh pelmoria_makefiles upgrade.sh; do
  [ -x "$folder/$file" ] || fail "$file is not executable"
done
for file in pelmoria.ini pelmoria.dat pelmoria.html; do
  cmp "$folder/$file" "$build/main/install/folder/$file" || fail "$file differs from the one the build wrote"
done

# The packages the archive names are real ones, the libraries among them.
packages=$(grep -v '^#' "$folder/debian-packages.txt")
for package in libqt6widgets6 libsodium23 fonts-ipafont; do
  grep -qx "$package" <<<"$packages" || fail "debian-packages.txt does not name $package"
done
for package in $packages; do
  apt-cache show "$package" >/dev/null 2>&1 || dpkg-query -W "$package" >/dev/null 2>&1 || fail "no Debian package $package"
done
"$folder/install-menu.sh" >/dev/null
menu=$XDG_DATA_HOME/applications
validate "$menu/pelmoria.desktop" "$menu/pelmoriv.desktop" "$menu/pelmoriaboard.desktop"
grep -qx "Exec=\"$folder/Pelmoria\"" "$menu/pelmoria.desktop" || fail "the entry does not start $folder/Pelmoria"
grep -qx "Path=$folder" "$menu/pelmoriv.desktop" || fail "the viewer's entry does not start in $folder"
grep -qx "Icon=$folder/pelmoriv.svg" "$menu/pelmoriv.desktop" || fail "the viewer's entry has not its icon"
grep -qx "Name\[ja\]=行き先表示板 Pelmoria" "$menu/pelmoria.desktop" || fail "no Japanese name"
grep -qx "Name\[ja\]=行き先表示板ビューア PELMORIV" "$menu/pelmoriv.desktop" || fail "no Japanese name for the viewer"
grep -qx "Name\[ja\]=行き先一覧" "$menu/pelmoriaboard.desktop" || fail "no Japanese name for the board"
grep -qx "Icon=$folder/pelmoriaboard.svg" "$menu/pelmoriaboard.desktop" || fail "the board's entry has not its icon"

for program in Pelmoria PELMORIV PelmoriaBoard; do
  title=$main_title; [ $program = PELMORIV ] && title=$viewer_title; [ $program = PelmoriaBoard ] && title=$board_title
  entry=$menu/$(echo $program | tr '[:upper:]' '[:lower:]').desktop
  # From elsewhere: the entry itself must bring the program to its folder.
  (cd / && XDG_RUNTIME_DIR=$(mktemp -d -p "$work") gio launch "$entry") 2>/dev/null
  expect_running "$title" "$folder/$program" "$folder"
done

"$folder/install-menu.sh" --remove
{ [ ! -e "$menu/pelmoria.desktop" ] && [ ! -e "$menu/pelmoriv.desktop" ] && [ ! -e "$menu/pelmoriaboard.desktop" ]; } ||
  fail "--remove left entries"
# An upgrade from a newer archive into a folder in use: new programs, the
# user's files byte for byte as they were.
old=$work/old
mkdir -p "$old"
for file in Pelmoria PELMORIV PelmoriaBoard pelmoria.html install-menu.sh; do printf 'old\n' > "$old/$file"; done
printf '"Endsave",#FALSE#\r\n"name","\216\204"\r\n' > "$old/pelmoria.ini"
printf '"mine"\r\n' > "$old/pelmoria.dat"
printf '10:00\r\n' > "$old/time.ini"
printf 'hash\r\n' > "$old/pelmoria.prv"
printf '"x"\r\n"y"\r\n' > "$old/pelmoria.txt"
mkdir -p "$work/before" && cp -p "$old"/* "$work/before/"
"$folder/upgrade.sh" "$old" >/dev/null
for file in pelmoria.ini pelmoria.dat time.ini pelmoria.prv pelmoria.txt; do
  cmp "$old/$file" "$work/before/$file" || fail "the upgrade changed the user's $file"
done
for file in Pelmoria PELMORIV PelmoriaBoard pelmoria.html install-menu.sh setup-folder.sh pelmoria_makefiles \
  upgrade.sh pelmoria.svg debian-packages.txt; do
  cmp "$old/$file" "$folder/$file" || fail "the upgrade did not bring $file"
done
[ -z "$(find "$old" -mindepth 1 -maxdepth 1 -name '.*')" ] || fail "the upgrade left temporary files"
"$folder/upgrade.sh" "$work/nothing-here" >/dev/null 2>&1 && fail "an upgrade into a missing folder succeeded"
mkdir -p "$work/not-a-folder"
"$folder/upgrade.sh" "$work/not-a-folder" >/dev/null 2>&1 && fail "an upgrade into a folder without pelmoria.ini succeeded"
[ -z "$(ls -A "$work/not-a-folder")" ] || fail "a refused upgrade wrote files"
# The office's defaults as an administrator writes them from the archive:
# the whole file, and nothing in the share.
share=$work/office-share
mkdir -p "$share"
before=$(ls -la "$folder")
"$folder/install-menu.sh" --write-defaults "$work/office.ini" --share "$share" >/dev/null
{
  printf '"Endsave",#TRUE#\r\n"dir_ckeck",#TRUE#\r\n"ikisaki_dir","%s"\r\n"name","\216\204"\r\n' "$share"
  printf '"bule_txt",0\r\n"red_txt",255\r\n"green_txt",255\r\n"F_size",48\r\n"speed",12\r\n'
  printf '"F_name","\202\154\202\162 \203\123\203\126\203\142\203\116"\r\n'  # ＭＳ ゴシック
  printf '"F_bold",#TRUE#\r\n"F_italic",#FALSE#\r\n"F_underline",#FALSE#\r\n"F_strikethru",0\r\n"Screen_PASS",""\r\n'
} > "$work/office-want.ini"
cmp "$work/office.ini" "$work/office-want.ini" || fail "--write-defaults: $(od -c "$work/office.ini" | head -n 8)"
[ -z "$(ls -A "$share")" ] || fail "--write-defaults wrote into the share: $(ls -A "$share")"
[ "$(ls -la "$folder")" = "$before" ] || fail "--write-defaults changed the program folder"
[ ! -e "$menu/pelmoria.desktop" ] || fail "--write-defaults made menu entries"
echo "tar.gz: PASS"

if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb missing: no .deb"
  exit 0
fi
echo "--- .deb"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null
debs=("$work"/deb/*.deb)
[ ${#debs[@]} = 1 ] || fail "cpack made ${#debs[@]} .deb files"
deb=${debs[0]}
# Read whole before it is searched: grep -q leaving a pipe early would
# fail the listing under pipefail.
long_listing=$(dpkg-deb -c "$deb")
listing=$(awk '{print $6}' <<<"$long_listing")
for path in Pelmoria PELMORIV PelmoriaBoard pelmoria.ini pelmoria.dat pelmoria.html pelmoria.svg pelmoriv.svg \
  pelmoriaboard.svg home-folder.sh setup-folder.sh; do
  grep -qx "./opt/pelmoria/$path" <<<"$listing" || fail "the .deb has no /opt/pelmoria/$path"
done
grep -qx "./etc/pelmoria/pelmoria.ini" <<<"$listing" || fail "the .deb has no /etc/pelmoria/pelmoria.ini"
grep -qx "./opt/pelmoria/pelmoria_makefiles" <<<"$listing" || fail "the .deb has no /opt/pelmoria/pelmoria_makefiles"
# Debian's two documents of every package: the copyright file as it is, the
# changelog compressed with gzip -9n, both readable by all.
for doc in copyright changelog.gz; do
  grep -qE "^-rw-r--r-- root/root .* \./usr/share/doc/pelmoria/$doc\$" <<<"$long_listing" ||
    fail "the .deb has no /usr/share/doc/pelmoria/$doc, mode 644, root's"
done
docs=$work/docs
mkdir -p "$docs"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$docs" ./usr/share/doc/pelmoria
copyright=$docs/usr/share/doc/pelmoria/copyright
changelog=$docs/usr/share/doc/pelmoria/changelog.gz
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable form"
for package in libqt6core6 libsodium23 libmicrohttpd12 libxcb1; do
  grep -q "/usr/share/doc/$package/copyright" "$copyright" || fail "the copyright file does not point to $package's"
done
# gzip -9n: no name and no time in the header (flags 0, time 0), the best
# compression (extra flags 2).
[ "$(od -A n -t x1 -N 10 "$changelog" | tr -d ' ')" = 1f8b0800000000000203 ] ||
  fail "changelog.gz is not made by gzip -9n: $(od -A n -t x1 -N 10 "$changelog")"
gzip -t "$changelog" || fail "changelog.gz is not a whole gzip file"
top=$(zcat "$changelog" | head -n 1)
[ "$top" = "pelmoria ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ] ||
  fail "the changelog's last entry is not of this version: $top"
if command -v dpkg-parsechangelog >/dev/null; then
  zcat "$changelog" > "$work/changelog"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "dpkg-parsechangelog does not read the changelog's version"
fi
[ "$(dpkg-deb -f "$deb" Recommends)" = fonts-ipafont ] || fail "the .deb does not recommend fonts-ipafont"
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)
[ "$conffiles" = /etc/pelmoria/pelmoria.ini ] || fail "the .deb's conffiles are: $conffiles"
for entry in pelmoria.desktop pelmoriv.desktop pelmoriaboard.desktop; do
  grep -qx "./usr/share/applications/$entry" <<<"$listing" || fail "the .deb has no /usr/share/applications/$entry"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libsodium23; do
  grep -q "$package" <<<"$depends" || fail "the .deb does not depend on $package: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
validate "$root"/usr/share/applications/*.desktop
"$folder/install-menu.sh" >/dev/null
for entry in pelmoria.desktop pelmoriv.desktop pelmoriaboard.desktop; do
  diff <(own_lines "$root/usr/share/applications/$entry") <(own_lines "$menu/$entry") ||
    fail "$entry of the .deb and of install-menu.sh disagree"
done
grep -qx 'Exec=/opt/pelmoria/home-folder.sh Pelmoria' "$root/usr/share/applications/pelmoria.desktop" ||
  fail "the .deb's entry does not start Pelmoria through home-folder.sh"
grep -qx 'Exec=/opt/pelmoria/home-folder.sh PELMORIV' "$root/usr/share/applications/pelmoriv.desktop" ||
  fail "the .deb's viewer entry does not start PELMORIV through home-folder.sh"
grep -qx 'Exec=/opt/pelmoria/home-folder.sh PelmoriaBoard' "$root/usr/share/applications/pelmoriaboard.desktop" ||
  fail "the .deb's board entry does not start PelmoriaBoard through home-folder.sh"

# What the entries run, from the unpacked package: the first start makes the
# user's folder; a later one renews a program and keeps the user's files.
own=$XDG_DATA_HOME/pelmoria
(cd / && XDG_RUNTIME_DIR=$(mktemp -d -p "$work") exec "$root/opt/pelmoria/home-folder.sh" Pelmoria) &
expect_running "$main_title" "$own/Pelmoria" "$own"
for file in Pelmoria PELMORIV PelmoriaBoard pelmoria.dat pelmoria.html; do
  cmp "$own/$file" "$root/opt/pelmoria/$file" || fail "the user's $file is not the package's"
done
# From the package's /etc/pelmoria/pelmoria.ini, named after its user.
cmp -s "$own/pelmoria.ini" "$root/etc/pelmoria/pelmoria.ini" && fail "the user's folder kept the name 私"
printf '"mine"\r\n' > "$own/pelmoria.dat"
echo old > "$own/PELMORIV"
(cd / && XDG_RUNTIME_DIR=$(mktemp -d -p "$work") exec "$root/opt/pelmoria/home-folder.sh" PELMORIV) &
expect_running "$viewer_title" "$own/PELMORIV" "$own"
cmp "$own/PELMORIV" "$root/opt/pelmoria/PELMORIV" || fail "an old program was not renewed"
[ "$(cat "$own/pelmoria.dat")" = "$(printf '"mine"\r')" ] || fail "the user's destinations were replaced"
(cd / && XDG_RUNTIME_DIR=$(mktemp -d -p "$work") exec "$root/opt/pelmoria/home-folder.sh" PelmoriaBoard) &
expect_running "$board_title" "$own/PelmoriaBoard" "$own"
echo ".deb: PASS"
