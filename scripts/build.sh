#!/usr/bin/env bash
# Configures and builds the program and its tests in build/ (g++ by default).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
      -DTARVISK_WERROR=${TARVISK_WERROR:-ON} "$@" >/dev/null
cmake --build "$BUILD_DIR" -- -k 0
