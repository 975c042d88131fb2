#!/bin/bash
# The Windows programs from nothing on Debian: the cross compilers and Wine,
# Qt (qtbase), libsodium and libmicrohttpd for Windows built statically from
# Debian's own source packages into a cache kept by their versions, then this
# project, its zip and its MSI.
#
#   packaging/windows/build.sh [deps|libs|project|zip|all|cachedir]
#
# all (the default) is libs, project and zip; zip makes
# <build>/pelmoria-<version>-win64.zip, for a single PC, and beside it
# <build>/pelmoria-<version>-win64.msi of the same folder, for an office's IT
# (msi.sh); cachedir prints where Qt and libsodium of these versions are
# kept.
#
# PELMORIA_WINDOWS_CACHE   where Qt, libsodium and libmicrohttpd are kept
#                          (default /var/cache/pelmoria-windows)
# PELMORIA_WINDOWS_BUILD   the project's build folder (default build-win64)
# PELMORIA_WINDOWS_JOBS    parallel jobs (default 10)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$here/toolchain-mingw64.cmake
cache_root=${PELMORIA_WINDOWS_CACHE:-/var/cache/pelmoria-windows}
builddir=${PELMORIA_WINDOWS_BUILD:-$root/build-win64}
jobs=${PELMORIA_WINDOWS_JOBS:-10}
step=${1:-all}
export DEBIAN_FRONTEND=noninteractive

log() { echo "=== windows: $* (at ${SECONDS} s)"; }

deps() {
  local need=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
              wine wine64 qt6-base-dev qt6-base-dev-tools cmake ninja-build
              dpkg-dev xz-utils zip build-essential autoconf automake libtool
              xvfb xdotool imagemagick xclip fonts-ipafont unzip
              samba smbnetfs fuse curl wixl msitools icoutils librsvg2-bin)
  local missing=()
  for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # Source packages come from the suites the binaries come from.
  local src=/etc/apt/sources.list.d/pelmoria-debian-src.sources
  if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then
    local f
    : > "$src"
    for f in /etc/apt/sources.list.d/*.sources; do
      [ "$f" = "$src" ] && continue
      sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/; /^Types:/p; /^\(URIs\|Suites\|Components\|Signed-By\):/p; /^$/p' "$f" >> "$src"
      echo >> "$src"
    done
    apt-get update
  fi
}

srcversion() {  # the candidate version of a source package
  apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n1
}

# Raised whenever the way Qt or libsodium is built changes below, so that a
# cache built the old way is not taken.
recipe=1

cachedir() {
  echo "$cache_root/qt$(srcversion qt6-base)-sodium$(srcversion libsodium)-r$recipe"
}

# libmicrohttpd has a folder of its own beside Qt's, so that adding it left
# the key of Qt and libsodium as it was; raised like recipe.
microhttpd_recipe=1

microhttpd_cachedir() {
  echo "$cache_root/microhttpd$(srcversion libmicrohttpd)-r$microhttpd_recipe"
}

build_qt() {
  local cache=$1 work=$2
  [ -f "$cache/qt/lib/cmake/Qt6/qt.toolchain.cmake" ] && { log "Qt from $cache/qt"; return; }
  log "Qt from source"
  (cd "$work" && apt-get source --download-only qt6-base >/dev/null && dpkg-source -x qt6-base_*.dsc qtbase >/dev/null)
  rm -rf "$work/qt-build" && mkdir -p "$work/qt-build"
  (cd "$work/qt-build" &&
   "$work/qtbase/configure" -prefix "$cache/qt" \
     -static -static-runtime -release -qt-host-path /usr -xplatform win32-g++ \
     -nomake tests -nomake examples -no-opengl -no-dbus -no-pkg-config \
     -qt-zlib -qt-libpng -no-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
     -no-feature-sql -no-feature-network -no-feature-xml \
     -no-feature-concurrent -no-feature-printsupport -no-feature-tabletevent \
     -no-feature-androiddeployqt \
     -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake &&
   cmake --build . --parallel "$jobs" &&
   cmake --install .)
}

build_sodium() {
  local cache=$1 work=$2
  [ -f "$cache/sodium/lib/libsodium.a" ] && { log "libsodium from $cache/sodium"; return; }
  log "libsodium from source"
  (cd "$work" && apt-get source --download-only libsodium >/dev/null && dpkg-source -x libsodium_*.dsc sodium >/dev/null)
  # Debian's source carries no generated configure script.
  (cd "$work/sodium" &&
   { [ -x configure ] || autoreconf -fi >/dev/null 2>&1; } &&
   ./configure --host=x86_64-w64-mingw32 --prefix="$cache/sodium" \
     --disable-shared --enable-static --disable-dependency-tracking \
     CC=x86_64-w64-mingw32-gcc-posix >/dev/null &&
   make -j"$jobs" >/dev/null && make install >/dev/null)
}

# The server library of the board's web page: the library alone (no HTTPS,
# documents, examples or tests), static. It takes seconds, so CI builds it
# when its folder is missing. Built in a folder of its own and renamed into
# place, so that a half-built one is never taken.
build_microhttpd() {
  local cache=$1 work=$2
  [ -f "$cache/lib/libmicrohttpd.a" ] && { log "libmicrohttpd from $cache"; return; }
  log "libmicrohttpd from source"
  local started=$SECONDS stage=$cache.building.$$
  rm -rf "$stage"
  (cd "$work" && apt-get source --download-only libmicrohttpd >/dev/null 2>&1 &&
   dpkg-source -x libmicrohttpd_*.dsc microhttpd >/dev/null 2>&1)
  (cd "$work/microhttpd" &&
   { [ -x configure ] || autoreconf -fi >/dev/null 2>&1; } &&
   ./configure --host=x86_64-w64-mingw32 --prefix="$stage" \
     --disable-shared --enable-static --disable-dependency-tracking \
     --disable-https --without-gnutls --disable-doc --disable-examples --disable-curl --disable-nls \
     CC=x86_64-w64-mingw32-gcc-posix >/dev/null &&
   make -j"$jobs" -C src/microhttpd >/dev/null &&
   make -C src/microhttpd install >/dev/null && make -C src/include install >/dev/null) ||
    { rm -rf "$stage"; return 1; }
  # libtool's and pkg-config's files would name the folder it was built in.
  rm -rf "$stage/lib/pkgconfig" "$stage/lib/libmicrohttpd.la"
  if [ -f "$cache/lib/libmicrohttpd.a" ]; then
    rm -rf "$stage"  # another build finished first
  else
    rm -rf "$cache" && mv -T "$stage" "$cache"
  fi
  log "libmicrohttpd $(srcversion libmicrohttpd) built in $((SECONDS - started)) s"
}

libs() {
  local cache work
  cache=$(cachedir)
  mkdir -p "$cache"
  work=$(mktemp -d "${TMPDIR:-/var/tmp}/pelmoria-windows.XXXXXX")
  local started=$SECONDS
  build_qt "$cache" "$work"
  log "Qt ready after $((SECONDS - started)) s"
  build_sodium "$cache" "$work"
  build_microhttpd "$(microhttpd_cachedir)" "$work"
  rm -rf "$work"
}

project() {
  local cache
  cache=$(cachedir)
  log "project in $builddir"
  cmake -S "$root" -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$cache/qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DPELMORIA_SODIUM_ROOT="$cache/sodium" \
    -DPELMORIA_MICROHTTPD_ROOT="$(microhttpd_cachedir)" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-run.sh" \
    -DPELMORIA_WERROR=ON
  cmake --build "$builddir" --parallel "$jobs"
}

# The libraries linked into the programs, with their licences: the notices
# of the Debian packages of the same sources, and the licence texts.
notices() {
  local dir=$1 pair text
  mkdir -p "$dir"
  for pair in Qt=libqt6core6 libsodium=libsodium23 libmicrohttpd=libmicrohttpd12; do
    text=/usr/share/doc/${pair#*=}/copyright
    if [ -f "$text" ]; then
      sed 's/$/\r/' "$text" >"$dir/${pair%%=*}.txt"
    else
      echo "warning: no $text for the zip's notices" >&2
    fi
  done
  for text in LGPL-2.1 LGPL-3 GPL-2 GPL-3; do
    [ ! -f "/usr/share/common-licenses/$text" ] || sed 's/$/\r/' "/usr/share/common-licenses/$text" >"$dir/$text.txt"
  done
  sed 's/$/\r/' >"$dir/README.txt" <<EOF
The programs in this folder are linked statically with these libraries,
each under its own licence (the notices beside this file):

  Qt $(srcversion qt6-base) (qtbase): LGPL-3, or GPL-2 or GPL-3 (Qt.txt)
  libmicrohttpd $(srcversion libmicrohttpd): LGPL-2.1 or later (libmicrohttpd.txt)
  libsodium $(srcversion libsodium): ISC (libsodium.txt)

They were built from Debian's source packages of those versions by
packaging/windows/build.sh of the Pelmoria source, which also rebuilds the
programs with other builds of these libraries.
EOF
}

zip_folder() {
  local version folder out
  version=$(sed -n 's/^project(Pelmoria VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  # The folder's text files come from the same writers as the Linux folder.
  log "program folder's files from the Linux writers"
  local linux=$builddir/linux-writers
  cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$linux" --parallel "$jobs" --target pelmoria_folder
  folder=$builddir/zip/Pelmoria
  rm -rf "$builddir/zip" && mkdir -p "$folder"
  cp "$builddir"/main/Pelmoria.exe "$builddir"/viewer/PELMORIV.exe "$builddir"/board/PelmoriaBoard.exe "$folder"/
  # pelmoria.ini and pelmoria.dat as the Linux folder has them, the help
  # written for Windows.
  "$linux"/main/install/pelmoria_makefiles --out "$folder" --windows >/dev/null
  x86_64-w64-mingw32-strip "$folder"/*.exe
  notices "$folder/licenses"
  out=$builddir/pelmoria-$version-win64.zip
  rm -f "$out"
  (cd "$builddir/zip" && zip -qr -X "$out" Pelmoria)
  log "zip $out ($(du -h "$out" | cut -f1))"
  out=$builddir/pelmoria-$version-win64.msi
  "$here/msi.sh" "$folder" "$version.0" "$out"
  log "MSI $out ($(du -h "$out" | cut -f1))"
}

case $step in
  deps) deps ;;
  libs) deps; libs ;;
  project) deps; libs; project ;;
  zip) deps; libs; project; zip_folder ;;
  all) deps; libs; project; zip_folder ;;
  cachedir) deps >/dev/null; cachedir; exit 0 ;;
  *) echo "usage: $0 [deps|libs|project|zip|all|cachedir]" >&2; exit 2 ;;
esac
log "$step done"
