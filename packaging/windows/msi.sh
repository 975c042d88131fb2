#!/bin/bash
# The MSI of a Windows program folder (the zip's, with the Windows help),
# with Debian's wixl and msibuild:
#   msi.sh FOLDER VERSION OUT.msi
# VERSION is the MSI's (major.minor.build); a higher one replaces a lower.
# What wixl cannot write is set in the built database afterwards: its code
# page (932, for the Japanese names of the Start-menu entries, which wixl
# would leave empty) and the components' conditions.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$(cd "$1" && pwd) version=$2 out=$3
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# wixl takes sources relative to the folder it runs in.
(cd "$(dirname "$folder")" &&
 wixl -a x64 -D Version="$version" -D Folder="$(basename "$folder")" -o "$work/pelmoria.msi" "$here/pelmoria.wxs")
printf '\r\n\r\n932\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
msibuild "$work/pelmoria.msi" -i "$work/_ForceCodepage.idt"
for pair in MenuPelmoria=行き先表示板 MenuViewer=行き先ビューア MenuBoard=行き先一覧 StartupPelmoria=行き先表示板; do
  msibuild "$work/pelmoria.msi" -q "UPDATE Shortcut SET Name = '${pair#*=}' WHERE Shortcut = '${pair%%=*}'"
done
# A condition holds at an uninstall too, where the property is not given
# (nor in the old product's removal by an upgrade): there it must hold, or
# the entry and the defaults would stay behind.
msibuild "$work/pelmoria.msi" -q "UPDATE Component SET Condition = 'STARTATLOGON = \"1\" OR REMOVE ~= \"ALL\"' WHERE Component = 'StartAtLogon'"
msibuild "$work/pelmoria.msi" -q "UPDATE Component SET Condition = 'SHAREDIR OR REMOVE ~= \"ALL\"' WHERE Component = 'Defaults'"
# Every name and condition is in place, or the package is not made.
names=$(msiinfo export "$work/pelmoria.msi" Shortcut | cut -f3 | tail -n +4 | sort | tr '\n' ' ')
[ "$names" = "行き先ビューア 行き先一覧 行き先表示板 行き先表示板 " ] || { echo "msi.sh: Start-menu names: $names" >&2; exit 1; }
mv -f "$work/pelmoria.msi" "$out"
