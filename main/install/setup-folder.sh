#!/bin/sh
# Makes a new program folder's pelmoria.ini its person's own: the office's
# defaults when there are some, the shared directory when one is named, and
# a name of their own (--account-name) instead of the placeholder 私 or the
# name in the defaults, either of which would give every PC the same status
# file. The defaults (else the folder's own file) are read over the first
# settings as the programs read a settings file, so that what they do not
# name keeps its first value, and the folder gets the whole file as the
# programs write it (pelmoria_makefiles, beside this script).
#   setup-folder.sh FOLDER [--defaults FILE] [--share DIR] [--account-name]
set -eu

fail() { echo "$*" >&2; exit 1; }
[ $# -ge 1 ] || fail "usage: $0 FOLDER [--defaults FILE] [--share DIR] [--account-name]"
folder=$1
shift
defaults='' share='' account_name=''
while [ $# -gt 0 ]; do
  case $1 in
    --defaults) [ $# -ge 2 ] || fail "--defaults needs a file"; defaults=$2; shift 2 ;;
    --share) [ $# -ge 2 ] || fail "--share needs a directory"; share=$2; shift 2 ;;
    --account-name) account_name=1; shift ;;
    *) fail "unknown option $1" ;;
  esac
done

ini=$folder/pelmoria.ini
new=$folder/.pelmoria.ini.new
writer=$(cd "$(dirname "$0")" && pwd -P)/pelmoria_makefiles
placeholder=$(printf '\216\204')  # 私 in code page 932
nl='
'

# The text in code page 932, when it has a place there and comes back the
# same (a few characters come back as their Windows look-alikes).
cp932() {
  encoded=$(printf '%s' "$1" | iconv -f UTF-8 -t CP932 2>/dev/null) || return 1
  [ "$(printf '%s' "$encoded" | iconv -f CP932 -t UTF-8 2>/dev/null)" = "$1" ] || return 1
  printf '%s' "$encoded"
}

# The settings window's rule for a name, which names the status file.
valid_name() {
  [ -n "$1" ] || return 1
  case $1 in
    . | .. | *[\\/:*?\"\<\>\|]* | *"$nl"*) return 1 ;;
  esac
  # Control characters: C0 and DEL, and C1 as UTF-8 spells them.
  ! printf '%s' "$1" | LC_ALL=C grep -q '[[:cntrl:]]' || return 1
  ! printf '%s' "$1" | LC_ALL=C grep -qP '\xC2[\x80-\x9F]' || return 1
  # A Windows device name (NUL, CON, COM1...), in the programs' own rule.
  "$writer" --check-name "$1" || return 1
  cp932 "$1" >/dev/null
}

if [ -n "$defaults" ]; then
  { [ -f "$defaults" ] && [ -r "$defaults" ]; } || fail "$defaults is not a readable file."
  bytes=$folder/.pelmoria.ini.defaults
  # A hand-written UTF-8 file (with or without its byte order mark) becomes
  # code page 932; a file that is not UTF-8 is taken as it is.
  if LC_ALL=C grep -q '[^[:print:][:space:]]' "$defaults" &&
    iconv -f UTF-8 -t UTF-8 "$defaults" >/dev/null 2>&1; then
    sed '1s/^\xEF\xBB\xBF//' "$defaults" | iconv -f UTF-8 -t CP932 > "$bytes.cp932" 2>/dev/null ||
      { rm -f "$bytes.cp932"; fail "$defaults holds characters code page 932 has no place for."; }
  else
    cp "$defaults" "$bytes.cp932"
  fi
  # Every line ends in CR LF, the last one too, as the programs read it.
  # shellcheck disable=SC1003 # sed's a\ with no text ends the last line; no quote is escaped
  LC_ALL=C sed -e 's/\r*$/\r/' -e '$a\' "$bytes.cp932" > "$bytes"
  rm -f "$bytes.cp932"
  base=$bytes
else
  [ -f "$ini" ] || fail "$ini is missing."
  base=$ini
fi
set -- --out "$new" --settings-only --defaults "$base"

if [ -n "$share" ]; then
  case $share in /*) ;; *) share=$(pwd -P)/$share ;; esac
  cp932 "$share" >/dev/null || fail "The path $share cannot be written in code page 932."
  case $share in *\"* | *"$nl"*) fail "The path $share holds a quote or a line break." ;; esac
  set -- "$@" --shared "$share"
fi

if [ -n "$account_name" ]; then
  # Only the placeholder is replaced: a name someone chose for this folder
  # stays. The name in an office's defaults is the administrator's, never
  # this person's.
  current=$(LC_ALL=C sed -n 's/^ *"name", *"\([^"]*\)".*/\1/p' "$base" | tail -n 1)
  if [ -n "$defaults" ] || [ -z "$current" ] || [ "$current" = "$placeholder" ]; then
    login=$(id -un)
    full=$(getent passwd "$login" | cut -d: -f5 | cut -d, -f1 | sed 's/^ *//; s/ *$//')
    name=
    for candidate in "$full" "$login"; do
      if valid_name "$candidate"; then name=$candidate; break; fi
    done
    [ -z "$name" ] || set -- "$@" --name "$name"
  fi
fi

# Into a directory of its own first: a failed write leaves the old file.
rm -rf "$new"
if ! "$writer" "$@" >/dev/null; then
  rm -rf "$new" "$folder/.pelmoria.ini.defaults"
  fail "$ini could not be written."
fi
rm -f "$folder/.pelmoria.ini.defaults"
mv -f "$new/pelmoria.ini" "$ini"
rmdir "$new"
