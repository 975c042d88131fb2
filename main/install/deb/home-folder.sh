#!/bin/sh
# Starts Pelmoria, PELMORIV or PelmoriaBoard from the user's own program
# folder. The folder the package installs belongs to root, and a program
# folder must be writable: its settings, destinations and last destination are the user's.
# So each user gets a copy of it, made at the first start. Later starts
# bring the programs and the help up to date with the package and keep the
# user's files.
#   home-folder.sh Pelmoria|PELMORIV|PelmoriaBoard
set -eu

case "${1:-}" in
  Pelmoria|PELMORIV|PelmoriaBoard) program=$1 ;;
  *) echo "usage: $0 Pelmoria|PELMORIV|PelmoriaBoard" >&2; exit 2 ;;
esac
source=$(cd "$(dirname "$0")" && pwd -P)
folder=${XDG_DATA_HOME:-$HOME/.local/share}/pelmoria
mkdir -p "$folder"

# Through a new name, so that a program running from the folder keeps its
# file while the next start gets the new one.
copy() { cp "$source/$1" "$folder/.$1.new" && mv -f "$folder/.$1.new" "$folder/$1"; }
for file in Pelmoria PELMORIV PelmoriaBoard pelmoria.html; do
  cmp -s "$source/$file" "$folder/$file" || copy "$file"
done
[ -e "$folder/pelmoria.dat" ] || copy pelmoria.dat
# A new folder starts from the office's defaults, the package's conffile
# that an administrator edits, and takes its user's name from the account.
if [ ! -e "$folder/pelmoria.ini" ]; then
  defaults=$(cd "$source/../.." && pwd -P)/etc/pelmoria/pelmoria.ini
  [ -r "$defaults" ] || defaults=$source/pelmoria.ini
  # Defaults it cannot take must not keep the program from starting.
  "$source/setup-folder.sh" "$folder" --defaults "$defaults" --account-name ||
    "$source/setup-folder.sh" "$folder" --defaults "$source/pelmoria.ini" --account-name
fi

cd "$folder"
exec "./$program"
