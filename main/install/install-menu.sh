#!/bin/sh
# Puts the programs of this program folder into the desktop's menu of the
# user who runs it, as 行き先表示板 Pelmoria, 行き先表示板ビューア PELMORIV
# and 行き先一覧 (PelmoriaBoard), started in this folder. A menu entry needs
# the folder's absolute path, which only this folder knows once it is
# unpacked or copied: run the script again after moving the folder.
#   ./install-menu.sh [OPTIONS]      add the entries (or point them here)
#   ./install-menu.sh --remove       take them out again, the autostart too
#   ./install-menu.sh --write-defaults FILE [--share DIR] [--defaults FILE]
#                                    write an office's defaults file, nothing else:
#                                    the first settings (over them what --defaults
#                                    names), with the share and sharing on
# Options:
#   --defaults FILE   the office's settings file, read over the first settings,
#                     becomes this folder's whole pelmoria.ini
#   --share DIR       the shared directory, sharing on
#   --viewer-only     a reception PC: only the viewer and the board, no Pelmoria
#   --autostart       start Pelmoria (with --viewer-only: the board) at login
# The name 私 the folder comes with is replaced by the user's full name from
# the account, else the login name, so that no two PCs write one status file.
set -eu

folder=$(cd "$(dirname "$0")" && pwd -P)
menu=${XDG_DATA_HOME:-$HOME/.local/share}/applications
autostart=${XDG_CONFIG_HOME:-$HOME/.config}/autostart
usage() {
  echo "usage: $0 [--defaults FILE] [--share DIR] [--viewer-only] [--autostart] | --remove" >&2
  echo "       $0 --write-defaults FILE [--share DIR] [--defaults FILE]" >&2
  exit 2
}

defaults='' share='' viewer_only='' start_at_login='' write_defaults=''
while [ $# -gt 0 ]; do
  case $1 in
    --remove)
      [ $# = 1 ] || usage
      rm -f "$menu/pelmoria.desktop" "$menu/pelmoriv.desktop" "$menu/pelmoriaboard.desktop"
      rm -f "$autostart/pelmoria.desktop" "$autostart/pelmoriaboard.desktop"
      if command -v update-desktop-database >/dev/null; then update-desktop-database "$menu" 2>/dev/null || true; fi
      exit 0 ;;
    --defaults) [ $# -ge 2 ] || usage; defaults=$2; shift 2 ;;
    --share) [ $# -ge 2 ] || usage; share=$2; shift 2 ;;
    --write-defaults) [ $# -ge 2 ] || usage; write_defaults=$2; shift 2 ;;
    --viewer-only) viewer_only=1; shift ;;
    --autostart) start_at_login=1; shift ;;
    *) usage ;;
  esac
done

absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$(pwd -P)" "$1" ;; esac; }

# The administrator's file: written through a scratch folder, so that nothing
# reaches the share (a program started to save it would write a status file
# there) and no menu entry is made.
if [ -n "$write_defaults" ]; then
  [ -z "$viewer_only$start_at_login" ] || usage
  target=$(absolute "$write_defaults")
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  if [ -n "$defaults" ]; then
    base=$(absolute "$defaults")
  else
    base=$scratch/none.ini  # names nothing: the first settings
    : > "$base"
  fi
  set -- "$scratch" --defaults "$base"
  [ -z "$share" ] || set -- "$@" --share "$(absolute "$share")"
  "$folder/setup-folder.sh" "$@"
  cp "$scratch/pelmoria.ini" "$target.new" && mv -f "$target.new" "$target"
  if [ -n "$share" ] && [ ! -d "$share" ]; then
    echo "$share is not a directory on this PC; $target names it all the same." >&2
  fi
  echo "$target written"
  exit 0
fi

case $folder in
  *"
"*) echo "The folder's path holds a line break; a menu entry cannot name it." >&2; exit 1 ;;
esac
if [ ! -w "$folder" ]; then
  # The settings window and the destination editor write into the folder.
  echo "$folder is not writable for you: copy the folder to a place of your own and run its install-menu.sh." >&2
  exit 1
fi

# A value of a desktop entry: backslashes doubled.
value() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }
# The Exec value running one file: the path in double quotes with " ` $ \
# escaped, then escaped once more as a value, and % doubled.
exec_value() {
  quoted=$(printf '%s' "$1" | sed 's/[\\"`$]/\\&/g')
  value "\"$quoted\"" | sed 's/%/%%/g'
}

entry() {  # file, program, English name, Japanese name, generic, generic ja, comment, comment ja, icon
  {
    printf '[Desktop Entry]\n'
    printf 'Type=Application\n'
    printf 'Version=1.4\n'
    printf 'Name=%s\n' "$3"
    printf 'Name[ja]=%s\n' "$4"
    printf 'GenericName=%s\n' "$5"
    printf 'GenericName[ja]=%s\n' "$6"
    printf 'Comment=%s\n' "$7"
    printf 'Comment[ja]=%s\n' "$8"
    printf 'Exec=%s\n' "$(exec_value "$folder/$2")"
    printf 'Path=%s\n' "$(value "$folder")"
    printf 'Icon=%s\n' "$(value "$folder/$9")"
    printf 'Terminal=false\n'
    printf 'Categories=Office;\n'
    printf 'StartupWMClass=%s\n' "$2"
  } > "$1.new"
  mv -f "$1.new" "$1"
}

# The settings first: a refused defaults file or share leaves no entries.
set -- "$folder"
if [ -n "$defaults" ]; then
  case $defaults in /*) ;; *) defaults=$(pwd -P)/$defaults ;; esac
  { [ -f "$defaults" ] && [ -r "$defaults" ]; } || { echo "$defaults is not a readable file." >&2; exit 1; }
  if [ -f "$folder/pelmoria.ini" ] && ! cmp -s "$defaults" "$folder/pelmoria.ini"; then
    cp "$folder/pelmoria.ini" "$folder/pelmoria.ini.bak"
  fi
  set -- "$@" --defaults "$defaults"
fi
if [ -n "$share" ]; then
  case $share in /*) ;; *) share=$(pwd -P)/$share ;; esac
  set -- "$@" --share "$share"
fi
# A reception PC writes no status file: its name does not matter.
[ -n "$viewer_only" ] || set -- "$@" --account-name
"$folder/setup-folder.sh" "$@"

mkdir -p "$menu"
if [ -n "$viewer_only" ]; then
  rm -f "$menu/pelmoria.desktop" "$autostart/pelmoria.desktop"
else
  entry "$menu/pelmoria.desktop" Pelmoria \
    "Pelmoria In/Out Board" "行き先表示板 Pelmoria" \
    "In/out board" "行き先表示板" \
    "Tell the office where you are going and when you will be back" \
    "行先と着席予定時刻を共有ディレクトリに掲示します" \
    pelmoria.svg
fi
entry "$menu/pelmoriv.desktop" PELMORIV \
  "PELMORIV In/Out Board Viewer" "行き先表示板ビューア PELMORIV" \
  "In/out board viewer" "行き先表示板ビューア" \
  "See where everyone in the office is" \
  "共有ディレクトリの行き先表示を見ます" \
  pelmoriv.svg
# An older folder has no board.
if [ -x "$folder/PelmoriaBoard" ]; then
  entry "$menu/pelmoriaboard.desktop" PelmoriaBoard \
    "PelmoriaBoard In/Out Board Overview" "行き先一覧" \
    "In/out board overview" "行き先一覧" \
    "See everyone in the office at a glance, always current" \
    "共有ディレクトリの全員の行き先を一覧し、変わるとすぐに表示します" \
    pelmoriaboard.svg
fi
if [ -n "$start_at_login" ]; then
  mkdir -p "$autostart"
  if [ -n "$viewer_only" ]; then started=pelmoriaboard.desktop; else started=pelmoria.desktop; fi
  cp "$menu/$started" "$autostart/.$started.new" && mv -f "$autostart/.$started.new" "$autostart/$started"
  echo "$autostart/$started starts it at login"
fi
if command -v update-desktop-database >/dev/null; then update-desktop-database "$menu" 2>/dev/null || true; fi
echo "Menu entries for $folder written to $menu"

# The programs start only with their libraries: say which are missing.
if [ -f "$folder/debian-packages.txt" ] && command -v dpkg-query >/dev/null; then
  missing=$(grep -v '^#' "$folder/debian-packages.txt" | tr -s ' \t' '\n' | while read -r package; do
    [ -n "$package" ] || continue
    dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || printf ' %s' "$package"
  done)
  [ -z "$missing" ] || echo "Missing Debian packages; have an administrator run: sudo apt-get install -y$missing" >&2
fi
