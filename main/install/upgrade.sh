#!/bin/sh
# Brings a program folder in use up to this folder's version: the programs,
# the help, the icons, these scripts, their settings writer and the package
# list are replaced; the user's settings, destinations, return times and
# screen password (pelmoria.ini, pelmoria.dat, time.ini, pelmoria.prv) and
# anything else in it stay.
# Run it from the newly unpacked folder:
#   ./upgrade.sh OLD_FOLDER
set -eu

[ $# = 1 ] || { echo "usage: $0 OLD_FOLDER" >&2; exit 2; }
source=$(cd "$(dirname "$0")" && pwd -P)
target=$(cd "$1" && pwd -P) || exit 1
[ "$source" != "$target" ] || { echo "$target is this folder itself." >&2; exit 1; }
[ -f "$target/pelmoria.ini" ] || { echo "$target holds no pelmoria.ini: not a program folder." >&2; exit 1; }
[ -w "$target" ] || { echo "$target is not writable for you." >&2; exit 1; }

# Through a new name, so that a program running from the folder keeps its
# file until it ends.
for file in Pelmoria PELMORIV PelmoriaBoard pelmoria.html pelmoria.svg pelmoriv.svg pelmoriaboard.svg \
  install-menu.sh setup-folder.sh pelmoria_makefiles upgrade.sh debian-packages.txt; do
  [ -e "$source/$file" ] || continue
  cp -p "$source/$file" "$target/.$file.new"
  mv -f "$target/.$file.new" "$target/$file"
done
echo "$target now holds the programs of $source; its settings and lists are as they were."
echo "Run $target/install-menu.sh again for menu entries of programs it did not have."
