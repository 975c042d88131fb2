#!/bin/bash
# A program's resources as Explorer reads them: the version information's
# strings (Japanese, Unicode) and an icon group with the sizes Explorer and
# the task bar ask for, read out of the .exe with icoutils.
#   resources_check.sh PROGRAM.exe DESCRIPTION VERSION
set -euo pipefail
exe=$1 description=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $(basename "$exe"): $*" >&2; exit 1; }

wrestool -x --raw --type=16 --language=1041 "$exe" >"$work/version.bin" || fail "no Japanese version resource"
# The strings as UTF-8, one a line.
iconv -f UTF-16LE -t UTF-8 "$work/version.bin" | tr '\0' '\n' | sed '/^$/d' >"$work/version.txt"
expect() {  # KEY VALUE: the value on the line after its key (the line of
  # a key begins with its entry's length and type, read as characters)
  local got
  got=$(grep -m1 -A1 -- "$1\$" "$work/version.txt" | sed -n 2p) || true
  [ "$got" = "$2" ] || fail "$1 is '$got', not '$2'"
}
expect CompanyName Pelmoria
expect FileDescription "$description"
expect FileVersion "$version"
expect ProductName Pelmoria
expect ProductVersion "$version"
expect OriginalFilename "$(basename "$exe")"
grep -q "041104b0$" "$work/version.txt" || fail "no string table for Japanese, Unicode"

wrestool -x --type=group_icon "$exe" -o "$work/icon.ico" || fail "no icon"
for size in 16 24 32 48 256; do
  icotool -l "$work/icon.ico" | grep -q -- "--width=$size --height=$size --bit-depth=32" || fail "no ${size}x$size icon"
done
echo "ok: $(basename "$exe"): $description $version, icons 16 to 256"
