#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite:
#  1. the g++ build, after checking that every package the configure step used comes from
#     the install list; every test under ctest in a German locale (decimal comma), which
#     must give the same files and numbers;
#  2. a clang build with AddressSanitizer (leak detection on), UndefinedBehaviorSanitizer
#     running the same tests again, the plate library's tests under ThreadSanitizer, and
#     each fuzz target for a short run from its committed seed corpus.
# TARVISK_SKIP_SANITIZE=1 stops after step 1 (the fast loop).
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
JOBS=${JOBS:-$(nproc)}
scripts/install-deps.sh

echo "== build (g++)"
BUILD_DIR=build scripts/build.sh
echo "== package check"
scripts/check-packages.sh build

# A locale that is not installed falls back to C without an error: check that this one
# really gives the decimal comma before trusting the run.
TEST_LOCALE=de_DE.UTF-8
if [ "$(LC_ALL=$TEST_LOCALE locale decimal_point 2>&1)" != "," ]; then
  echo "locale $TEST_LOCALE is not in effect (is locales-all installed?)" >&2
  exit 1
fi
echo "== tests (LC_ALL=$TEST_LOCALE)"
(cd build && LC_ALL=$TEST_LOCALE TARVISK_EXPECT_DECIMAL_COMMA=1 \
   ctest -j"$JOBS" --output-on-failure --timeout 600)

if [ "${TARVISK_SKIP_SANITIZE:-0}" != "1" ]; then
  # Leaks inside third-party libraries (fontconfig, the Qt platform plugin) are listed in
  # the suppressions file; ours are not.
  export ASAN_OPTIONS=detect_leaks=1
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1
  echo "== sanitizer build (clang, address+undefined)"
  CC=clang CXX=clang++ BUILD_DIR=build-asan BUILD_TYPE=Debug scripts/build.sh \
     -DTARVISK_SANITIZE=address,undefined -DTARVISK_FUZZ=ON -DTARVISK_BUILD_BENCHMARKS=OFF
  echo "== sanitizer tests"
  (cd build-asan && ctest -j"$JOBS" --output-on-failure --timeout 600)
  echo "== thread sanitizer (clang): the plate library's threads"
  CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVISK_SANITIZE=thread \
        -DTARVISK_WERROR=ON -DTARVISK_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build build-tsan --target tests_vuvived vuvived_c_client vuvived
  (cd build-tsan && ctest -j"$JOBS" -L vuvived --output-on-failure --timeout 600)
  echo "== fuzz targets"
  shopt -s nullglob
  targets=(build-asan/tests/*_fuzz)
  if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz target was built" >&2
    exit 1
  fi
  for f in "${targets[@]}"; do
    name=$(basename "$f" _fuzz)
    corpus=(tests/*/fuzz/corpus/"$name")
    if [ ${#corpus[@]} -ne 1 ]; then
      echo "$(basename "$f") has no seed corpus under tests/<folder>/fuzz/corpus/$name" >&2
      exit 1
    fi
    echo "-- $(basename "$f")"
    # New inputs go to a scratch folder; the committed seeds stay as they are.
    scratch=$(mktemp -d)
    "$f" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 "$scratch" "${corpus[0]}" 2>&1 | tail -n 2
    rm -rf "$scratch"
  done
fi
echo "== all tests passed"
