#!/bin/bash
# CI's Windows part: the Windows programs, their zip, MSI and their tests under
# Wine, when the Qt and libsodium built for Windows are in the cache (their
# first build takes about 4 minutes with 10 jobs, 26 on 2 cores: more than
# CI's time allows beside the rest). libmicrohttpd, a matter of seconds, is
# built when its own cache folder is missing. Says that it ran, or why not.
#
# PELMORIA_WINDOWS_BUILD_LIBS=1 builds the cache when it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
builddir=${PELMORIA_WINDOWS_BUILD:-$root/build-win64}
export PELMORIA_WINDOWS_BUILD=$builddir

cache=$("$here/build.sh" cachedir)
if [ ! -f "$cache/qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || [ ! -f "$cache/sodium/lib/libsodium.a" ]; then
  if [ "${PELMORIA_WINDOWS_BUILD_LIBS:-0}" != 1 ]; then
    echo "=== windows: NOT RUN: no Qt and libsodium for Windows in $cache"
    echo "=== windows: (build them once with packaging/windows/build.sh libs, or set PELMORIA_WINDOWS_BUILD_LIBS=1)"
    exit 0
  fi
fi
echo "=== windows: running, Qt and libsodium from $cache"
started=$SECONDS
"$here/build.sh" zip
echo "=== windows: tests under Wine (at $((SECONDS - started)) s)"
ctest --test-dir "$builddir" --output-on-failure -j4
echo "=== windows: Pelmoria.exe, PELMORIV.exe and PelmoriaBoard.exe under Xvfb and Wine (at $((SECONDS - started)) s)"
linux=$builddir/linux-writers
cmake --build "$linux" --parallel "${PELMORIA_WINDOWS_JOBS:-10}" \
  --target status_helper board_writer message_helper PELMORIV PelmoriaBoard >/dev/null
PELMORIA_LINUX_STATUS_HELPER=$linux/tests/common/status_helper \
  "$here/e2e_wine.sh" "$builddir"/pelmoria-*-win64.zip "$linux/main/install/pelmoria_makefiles" "$builddir/wine-shots"
echo "=== windows: the away display's lock under Xvfb and Wine (at $((SECONDS - started)) s)"
"$here/lock_wine.sh" "$builddir"/pelmoria-*-win64.zip "$builddir/tests/lockprobe.exe" \
  "$linux/main/install/pelmoria_makefiles" "$builddir/wine-shots"
echo "=== windows: the session's end writes 帰宅 under Xvfb and Wine (at $((SECONDS - started)) s)"
"$here/session_end_wine.sh" "$builddir"/pelmoria-*-win64.zip "$linux/main/install/pelmoria_makefiles" \
  "$linux/tests/common/status_helper" "$builddir/wine-shots"
echo "=== windows: 伝言 between Windows and Linux, and Pelmoria.exe's window of them (at $((SECONDS - started)) s)"
"$here/messages_wine.sh" "$builddir"/pelmoria-*-win64.zip "$linux/main/install/pelmoria_makefiles" \
  "$linux/tests/common/message_helper" "$builddir/tests/message_helper.exe" "$builddir/wine-shots"
echo "=== windows: a mixed office on a real SMB share, UNC path and drive letter (at $((SECONDS - started)) s)"
rc=0
"$here/share_wine.sh" "$builddir"/pelmoria-*-win64.zip "$linux/main/install/pelmoria_makefiles" \
  "$builddir/wine-shots" "$linux" || rc=$?
if [ "$rc" = 77 ]; then
  echo "=== windows: the share's run NOT RUN (see above)"
elif [ "$rc" != 0 ]; then
  exit "$rc"
fi
echo "=== windows: the MSI under Wine: silent install with a share, 実行, upgrade, uninstall (at $((SECONDS - started)) s)"
"$here/msi_wine.sh" "$builddir"/pelmoria-*-win64.msi "$builddir/zip/Pelmoria" \
  "$linux/main/install/pelmoria_makefiles" "$builddir/wine-shots"
echo "=== windows: PelmoriaBoard.exe --serve under Wine beside the Linux board (at $((SECONDS - started)) s)"
"$here/web_wine.sh" "$builddir"/pelmoria-*-win64.zip "$linux/board/PelmoriaBoard" "$linux/tests/board/board_writer"
echo "=== windows: passed: the programs, $(basename "$builddir"/pelmoria-*-win64.zip), $(basename "$builddir"/pelmoria-*-win64.msi) and their tests under Wine in $((SECONDS - started)) s"
