#!/bin/bash
# Runs a Windows program under Wine as a Japanese Windows PC would: a Wine
# prefix of the project's own (made at the first run), the Japanese locale
# with its dates as Windows writes them (yyyy/MM/dd), no debug chatter.
#
# PELMORIA_WINEPREFIX  the prefix (default ~/.cache/pelmoria-wine)
# PELMORIA_WINE_LOG    a file the program writes its report to (a QtTest
#                      program without a console sends its report to the
#                      debugger, not to a pipe): printed after the run.
# PELMORIA_UNC_SHARE   set for the program: a share by its UNC name.
# PELMORIA_UNC_SHARE_DRIVE  set for the program: the drive letter mapped to
#                      that share.
set -euo pipefail
export WINEPREFIX=${PELMORIA_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/pelmoria-wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ja_JP.UTF-8
mkdir -p "$WINEPREFIX"
(
  # Tests starting at once make one prefix between them.
  flock 9
  if [ ! -f "$WINEPREFIX/.pelmoria-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    # Until the new prefix is written out, a setting made now is lost.
    wineserver -w 2>/dev/null || true
    wine reg add 'HKCU\Control Panel\International' /v sShortDate /d yyyy/MM/dd /f >/dev/null 2>&1
    wineserver -w 2>/dev/null || true
    touch "$WINEPREFIX/.pelmoria-ready"
  fi
  # Wine writes a locale's own formats anew when a program starts under
  # another locale (a winedbg run by hand): the date form set once more.
  if ! grep -qF '"sShortDate"="yyyy/MM/dd"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Control Panel\International' /v sShortDate /d yyyy/MM/dd /f >/dev/null 2>&1
  fi
  # A Japanese PC has its Gothic and Mincho fonts by these names; here the
  # IPA fonts, which have their metrics, answer to them.
  if [ ! -f "$WINEPREFIX/.pelmoria-fonts" ]; then
    for pair in 'MS Gothic=IPAGothic' 'ＭＳ ゴシック=IPAGothic' 'MS PGothic=IPAPGothic' 'ＭＳ Ｐゴシック=IPAPGothic' \
                'MS Mincho=IPAMincho' 'ＭＳ 明朝=IPAMincho' 'MS PMincho=IPAPMincho' 'ＭＳ Ｐ明朝=IPAPMincho'; do
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1
    done
    wineserver -w 2>/dev/null || true
    touch "$WINEPREFIX/.pelmoria-fonts"
  fi
  # A network share by its UNC name for the suites' network rows: Wine
  # takes \\pelmoria-server\share from dosdevices/unc/pelmoria-server/share.
  if [ ! -e "$WINEPREFIX/dosdevices/unc/pelmoria-server/share" ]; then
    mkdir -p "$WINEPREFIX/dosdevices/unc/pelmoria-server" "$WINEPREFIX/pelmoria-share"
    ln -sfn ../../../pelmoria-share "$WINEPREFIX/dosdevices/unc/pelmoria-server/share"
  fi
  # The same share by a drive letter, as an office maps it.
  [ -e "$WINEPREFIX/dosdevices/p:" ] || ln -sfn ../pelmoria-share "$WINEPREFIX/dosdevices/p:"
) 9>"$WINEPREFIX/.pelmoria-lock"
export PELMORIA_UNC_SHARE='\\pelmoria-server\share' PELMORIA_UNC_SHARE_DRIVE='P:'
status=0
wine "$@" || status=$?
# A test program that failed without writing its report never reached its
# first line; CI once saw that after 10 ms with nothing said, which is
# Wine's start, not the test. Said, and tried once more.
if [ "$status" != 0 ] && [ -n "${PELMORIA_WINE_LOG:-}" ] && [ ! -f "$PELMORIA_WINE_LOG" ]; then
  echo "wine-run.sh: $1 ended with status $status before its report began; once more" >&2
  status=0
  wine "$@" || status=$?
fi
if [ -n "${PELMORIA_WINE_LOG:-}" ] && [ -f "$PELMORIA_WINE_LOG" ]; then
  cat "$PELMORIA_WINE_LOG"
  rm -f "$PELMORIA_WINE_LOG"
fi
exit $status
