#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite:
#  1. the g++ build with every test under ctest, after checking that every package the
#     configure step used comes from the install list;
#  2. a clang build with AddressSanitizer and UndefinedBehaviorSanitizer running the same
#     tests again, the plate library's tests under ThreadSanitizer, and each fuzz target
#     for a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
JOBS=${JOBS:-$(nproc)}
scripts/install-deps.sh

echo "== build (g++)"
BUILD_DIR=build scripts/build.sh
echo "== package check"
scripts/check-packages.sh build
echo "== tests"
(cd build && ctest -j"$JOBS" --output-on-failure --timeout 600)

if [ "${TARVISK_SKIP_SANITIZE:-0}" != "1" ]; then
  echo "== sanitizer build (clang, address+undefined)"
  CC=clang CXX=clang++ BUILD_DIR=build-asan BUILD_TYPE=Debug scripts/build.sh \
     -DTARVISK_SANITIZE=address,undefined -DTARVISK_FUZZ=ON -DTARVISK_BUILD_BENCHMARKS=OFF
  echo "== sanitizer tests"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest -j"$JOBS" --output-on-failure --timeout 600)
  echo "== thread sanitizer (clang): the plate library's threads"
  CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVISK_SANITIZE=thread \
        -DTARVISK_WERROR=ON -DTARVISK_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build build-tsan --target tests_vuvived vuvived_c_client vuvived
  (cd build-tsan && ctest -j"$JOBS" -L vuvived --output-on-failure --timeout 600)
  echo "== fuzz targets"
  for f in build-asan/tests/*_fuzz; do
    [ -x "$f" ] || continue
    echo "-- $(basename "$f")"
    ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 2>&1 | tail -n 2
  done
fi
echo "== all tests passed"
