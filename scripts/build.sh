#!/usr/bin/env bash
# Configures and builds in $BUILD_DIR (default build/, g++ unless CC/CXX say otherwise).
# $BUILD_TARGETS names the targets to build (default: everything: program, tests, tools).
# Extra arguments go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
      -DTARVISK_WERROR=${TARVISK_WERROR:-ON} "$@" >/dev/null
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" "${targets[@]}" ${JOBS:+-j"$JOBS"} -- -k 0
