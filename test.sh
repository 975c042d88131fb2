#!/bin/bash
# Builds everything in build/ and runs every test. Installs the Debian
# packages it needs first when some are missing (.ci/packages: the
# programs' and the tests'), with no service of theirs left running or
# enabled: the tests start the servers they use themselves.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-packages .ci/packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORIA_WERROR=ON
cmake --build build --parallel
ctest --test-dir build --output-on-failure
