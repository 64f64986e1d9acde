#!/usr/bin/env bash
# Sets up the machine, builds the program alone (no tests, tools or fuzzers) and starts it.
# The program folder is $TARVISK_HOME, or ~/.local/share/tarvisk when it is not set.
#
#   scripts/run.sh --demo
#
# starts the demonstration bench instead: it also builds the bench simulator and the
# demonstration folder's tool, prepares the program folder $TARVISK_DEMO_HOME (default
# build/demo; kept between runs), starts the simulator on pseudo-terminals with a car
# that drives onto the rollers when the program waits for it, and starts the program
# wired to it. The simulator stops when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ "${1:-}" != "--demo" ]; then
  BUILD_TARGETS=tarvisk scripts/build.sh
  exec build/tarvisk "$@"
fi
shift
BUILD_TARGETS="tarvisk benchsim_run preparademo" scripts/build.sh
demo=${TARVISK_DEMO_HOME:-$PWD/build/demo}
build/tools/demo/preparademo "$demo"

ports=$(mktemp)
build/tools/benchsim/benchsim --boards COM1=1 --car COM1 >"$ports" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; rm -f "$ports"' EXIT
# The simulator prints the port map once its pseudo-terminals are open.
for _ in $(seq 1 100); do
  grep -q '^TARVISK_PORTS=' "$ports" && break
  kill -0 "$sim" 2>/dev/null || { echo "run.sh: the bench simulator did not start" >&2; exit 1; }
  sleep 0.1
done
line=$(grep '^TARVISK_PORTS=' "$ports") || { echo "run.sh: no port map from the bench simulator" >&2; exit 1; }
echo "Demonstration bench: program folder $demo, ${line}"
TARVISK_HOME="$demo" TARVISK_PORTS="${line#TARVISK_PORTS=}" build/tarvisk "$@"
