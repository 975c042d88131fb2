#!/bin/bash
# Builds the board and starts it on a demo office: demo/program is one PC's
# program folder, demo/shared the shared directory. Both are made when
# missing; an existing demo keeps its settings and destinations.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORIA_WERROR=ON
cmake --build build --parallel

program=$PWD/demo/program
shared=$PWD/demo/shared
mkdir -p "$program" "$shared"
cmake --install build --prefix "$program" --component programs
if [ ! -f "$program/pelmoria.ini" ]; then
  build/main/install/pelmoria_makefiles --out "$program" --shared "$shared" --name 山田
fi

if [ ! -x "$program/Pelmoria" ]; then
  echo "The demo folder is ready in $program (shared directory $shared),"
  echo "but the main program Pelmoria is not built yet."
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start Pelmoria from a desktop session (or set DISPLAY)." >&2
  exit 1
fi
cd "$program"
# The viewer beside it, on the same shared directory.
if [ -x ./PELMORIV ]; then ./PELMORIV & fi
exec ./Pelmoria
