#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite:
#  1. a clang build of everything with AddressSanitizer (leak detection on) and
#     UndefinedBehaviorSanitizer, and every test under ctest in a German locale (decimal
#     comma), which must give the same files and numbers;
#  2. the g++ build of the program and the tools (optimised, warnings as errors), compiled
#     at the lowest priority while the tests of step 1 run, then the check that every
#     package the configure step used comes from the install list;
#  3. the plate library's tests under ThreadSanitizer (built beside step 1 as well), and
#     each fuzz target for a short run from its committed seed corpus.
# The walks of every screen (the built program on the demonstration bench of each edition,
# on X servers of 1024 x 768 and 1280 x 720) run beside the other tests of step 2; their
# pictures stay in build-asan/schermate/<bench>_<size>/.
# Last in the background group of step 2, every source of the tests is compiled on its own
# (clang, TARVISK_UNITY=OFF, -O0 -g0, build-single/): a batch of step 1 can supply an
# include a test source lacks, which this build, like a developer's `cmake -S . -B build`,
# reports. Only the tests' object files are built (ninja's .o targets under tests/, and
# what they wait for). It keeps the precompiled header of the Qt, standard and
# test-framework headers (cmake/precompiled.h): about 500 s of processor time for the ~240
# test sources, measured from ninja's log on an idle machine (every source of the program
# as well would be 900 s, and 2.6 s a source without the precompiled header), at the
# lowest priority, in the time the tests leave idle. A source that forgets one of those
# precompiled headers is not reported; one that forgets a header of ours, or any other, is.
# TARVISK_SINGLE_SOURCES=0 leaves it out.
# After the g++ build of the program, the built program itself is started once on the real
# clock on a demonstration folder, wired to the bench simulator on pseudo-terminals, and
# ended by SIGTERM: it must exit with 0 and release its instance lock.
# TARVISK_SKIP_SANITIZE=1 is the fast loop: the tests run in the g++ build, without
# sanitizers, and step 3 is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
JOBS=${JOBS:-$(nproc)}
scripts/install-deps.sh

fast=${TARVISK_SKIP_SANITIZE:-0}

# A locale that is not installed falls back to C without an error: check that this one
# really gives the decimal comma before trusting the run.
TEST_LOCALE=de_DE.UTF-8
if [ "$(LC_ALL=$TEST_LOCALE locale decimal_point 2>&1)" != "," ]; then
  echo "locale $TEST_LOCALE is not in effect (is locales-all installed?)" >&2
  exit 1
fi
# LeakSanitizer's own tracer can crash while it stops a test program's threads at exit
# ("LeakSanitizer has encountered a fatal error", seen under load, not reproducible): when
# every failure of a run is that crash, the failed tests run once more, and must pass.
run_tests() {
  local log rc=0 fallite crash nomi
  log=$(mktemp)
  (cd "$1" && LC_ALL=$TEST_LOCALE TARVISK_EXPECT_DECIMAL_COMMA=1 \
     ctest -j"$JOBS" --output-on-failure --timeout 600 "${@:2}") 2>&1 | tee "$log" || rc=$?
  if [ "$rc" != 0 ]; then
    nomi=$(sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' "$log" | sort -u)
    fallite=$(printf '%s\n' "$nomi" | grep -c . || true)
    crash=$(grep -c 'LeakSanitizer has encountered a fatal error' "$log" || true)
    if [ "$fallite" -gt 0 ] && [ "$fallite" = "$crash" ]; then
      echo "== the tests that failed by LeakSanitizer's own crash, once more: $(echo $nomi)"
      rc=0
      (cd "$1" && LC_ALL=$TEST_LOCALE TARVISK_EXPECT_DECIMAL_COMMA=1 \
         ctest --output-on-failure --timeout 600 -R "^($(echo $nomi | tr ' ' '|'))\$") || rc=$?
    fi
  fi
  rm -f "$log"
  return "$rc"
}
# The walks of the demonstration bench (label "camminata": each edition's whole test and
# every screen on an X server of its own) spend their minutes waiting on the real clock
# with the machine idle: they run beside the other tests of build folder $1, two a core at
# most (each is a whole program under the sanitizers, with its X server and simulator, and
# more at once starve each other on a small machine), their output shown when they are
# done. Their pictures stay in $1/schermate.
run_tests_and_walks() {
  local log rc=0 walks_rc=0 walks
  log=$(mktemp)
  (cd "$1" && LC_ALL=$TEST_LOCALE TARVISK_EXPECT_DECIMAL_COMMA=1 \
     ctest -j"${WALK_JOBS:-$(( JOBS * 2 < 8 ? JOBS * 2 : 8 ))}" --output-on-failure -L camminata >"$log" 2>&1) &
  walks=$!
  run_tests "$1" -LE camminata || rc=$?
  wait "$walks" || walks_rc=$?
  echo "== the walks of every screen"
  cat "$log"
  rm -f "$log"
  [ "$rc" = 0 ] && [ "$walks_rc" = 0 ]
}

# Starts the demonstration bench of build folder $1 (scripts/demo.sh: a fresh demonstration
# folder, the bench simulator on pseudo-terminals, the program offscreen), waits until the
# program's main form is up (its log says FORMACTIVE), sends SIGTERM, which the script
# passes on to the program, and checks that the program exited with 0 and left no lock.
start_and_end() {
  local dir=$1 tmp demo rc=0
  tmp=$(mktemp -d)
  QT_QPA_PLATFORM=offscreen TARVISK_DEMO_HOME="$tmp/home" scripts/demo.sh "$dir" >"$tmp/out" 2>&1 &
  demo=$!
  for _ in $(seq 1 300); do
    grep -qs 'FORMACTIVE' "$tmp/home/TARVISK.LOG" && break
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -qs 'FORMACTIVE' "$tmp/home/TARVISK.LOG" || ! kill -0 "$demo" 2>/dev/null; then
    echo "the program did not come up" >&2; cat "$tmp/out" >&2
    kill "$demo" 2>/dev/null || true; wait "$demo" 2>/dev/null || true; rm -rf "$tmp"; return 1
  fi
  kill -TERM "$demo"
  for _ in $(seq 1 100); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$demo" 2>/dev/null; then
    echo "the program did not end on SIGTERM within 10 s" >&2; rc=1
    for p in $(pgrep -P "$demo"); do kill -KILL "$p" 2>/dev/null || true; done
  fi
  wait "$demo" || rc=$?
  if [ "$rc" != 0 ]; then
    echo "the program ended on SIGTERM with status $rc" >&2; cat "$tmp/out" >&2
  elif [ -e "$tmp/home/TARVISKMUTEX.lock" ]; then
    echo "the program left its instance lock behind" >&2; rc=1
  fi
  rm -rf "$tmp"
  return "$rc"
}

if [ "$fast" = "1" ]; then
  echo "== build (g++)"
  BUILD_DIR=build scripts/build.sh
  echo "== the program starts and ends on SIGTERM"
  start_and_end build
  echo "== package check"
  scripts/check-packages.sh build
  echo "== tests (LC_ALL=$TEST_LOCALE)"
  run_tests_and_walks build
  echo "== all tests passed (without sanitizers)"
  exit 0
fi

# Leaks inside third-party libraries (fontconfig, the Qt platform plugin) are listed in
# the suppressions file; ours are not.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1
# The sanitizer builds carry line tables only: a sanitizer's report names the file and
# line of each frame as with full debug information, while the objects and the test
# programs are half the size, so they link and start faster. Every build here is from
# scratch and batched (TARVISK_UNITY): unoptimised, a source's time goes mostly to parsing
# the Qt and GoogleTest headers, which a batch of eight parses once.
SANITIZE_DEBUG="-O0 -gline-tables-only"
echo "== sanitizer build (clang, address+undefined)"
CC=clang CXX=clang++ BUILD_DIR=build-asan BUILD_TYPE=Debug scripts/build.sh \
   -DCMAKE_CXX_FLAGS_DEBUG="$SANITIZE_DEBUG" -DCMAKE_C_FLAGS_DEBUG="$SANITIZE_DEBUG" \
   -DTARVISK_SANITIZE=address,undefined -DTARVISK_FUZZ=ON -DTARVISK_BUILD_BENCHMARKS=OFF -DTARVISK_UNITY=ON

# The optimised g++ build of the program and the tools (checked for warnings, that it
# links and that the program starts; no debug information) and the thread-sanitizer build
# of the plate library compile at the lowest priority while the sanitizer tests run: they
# take only the processor time the tests leave idle (the real-clock waits of the walks and
# of the pseudo-terminal runs), so the tests run as fast as without them.
builds_log=$(mktemp)
(
  set -e
  echo "== build (g++): the program and the tools"
  BUILD_DIR=build-release BUILD_TYPE=Release nice -n 19 scripts/build.sh \
     -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DTARVISK_BUILD_TESTS=OFF -DTARVISK_UNITY=ON
  echo "== thread sanitizer build (clang): the plate library"
  CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVISK_SANITIZE=thread \
        -DCMAKE_CXX_FLAGS_DEBUG="$SANITIZE_DEBUG" -DCMAKE_C_FLAGS_DEBUG="$SANITIZE_DEBUG" \
        -DTARVISK_WERROR=ON -DTARVISK_BUILD_BENCHMARKS=OFF -DTARVISK_UNITY=ON >/dev/null
  nice -n 19 cmake --build build-tsan --target tests_vuvived vuvived_c_client vuvived ${JOBS:+-j"$JOBS"}
  [ "${TARVISK_SINGLE_SOURCES:-1}" = 0 ] && exit 0
  echo "== every test source on its own (clang, not batched): objects only"
  CC=clang CXX=clang++ cmake -S . -B build-single -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DTARVISK_WERROR=ON \
        -DTARVISK_UNITY=OFF -DTARVISK_PCH=ON -DTARVISK_BUILD_TESTS=ON -DTARVISK_BUILD_BENCHMARKS=ON >/dev/null
  mapfile -t objects < <(ninja -C build-single -t targets all | sed -n 's/\.o: .*/.o/p' \
                           | grep '^tests/' | grep -v 'autogen\|mocs_compilation')
  if [ ${#objects[@]} -eq 0 ]; then
    echo "the single-source build lists no object" >&2
    exit 1
  fi
  nice -n 19 ninja -C build-single -k 0 ${JOBS:+-j"$JOBS"} "${objects[@]}"
) >"$builds_log" 2>&1 &
builds=$!
echo "== tests under the sanitizers (LC_ALL=$TEST_LOCALE)"
tests_rc=0
run_tests_and_walks build-asan || tests_rc=$?
builds_rc=0
wait "$builds" || builds_rc=$?
cat "$builds_log"
rm -f "$builds_log"
if [ "$tests_rc" != 0 ] || [ "$builds_rc" != 0 ]; then
  exit 1
fi
echo "== package check"
scripts/check-packages.sh build-release
echo "== the release program starts and ends on SIGTERM"
start_and_end build-release
echo "== thread sanitizer (clang): the plate library's threads"
run_tests build-tsan -L vuvived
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
done
# One target per core at a time; each writes new inputs to a scratch folder, so the
# committed seeds stay as they are, and its output to a log shown when it ends.
fuzz_one() {
  f=$1
  name=$(basename "$f" _fuzz)
  corpus=(tests/*/fuzz/corpus/"$name")
  scratch=$(mktemp -d)
  log=$(mktemp)
  rc=0
  "$f" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -artifact_prefix="$scratch/" "$scratch" "${corpus[0]}" >"$log" 2>&1 || rc=$?
  if [ $rc -ne 0 ]; then
    echo "-- $(basename "$f") failed:"; tail -n 40 "$log"
  else
    echo "-- $(basename "$f")"; tail -n 2 "$log"
  fi
  rm -rf "$scratch" "$log"
  return $rc
}
export -f fuzz_one
printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'fuzz_one "$@"' _ {}
echo "== all tests passed"
