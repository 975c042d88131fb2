#!/bin/bash
# Builds everything in build/ and runs every test. Installs the Debian
# packages it needs first when some are missing.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORIA_WERROR=ON
cmake --build build --parallel
ctest --test-dir build --output-on-failure
