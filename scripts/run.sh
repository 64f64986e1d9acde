#!/usr/bin/env bash
# Sets up the machine, builds the program alone (no tests, tools or fuzzers) and starts it.
# The program folder is $TARVISK_HOME, or ~/.local/share/tarvisk when it is not set.
#
#   scripts/run.sh --demo [--paese N] [--piastre | --multipiastre | --vecchiepiastre [--monoasse]]
#                  [PROGRAM ARGUMENTS...]
#
# starts the demonstration bench instead: it also builds the bench simulator, the camera
# stand-in and the demonstration folder's tool, and runs scripts/demo.sh, which prepares
# the program folder of the bench ($TARVISK_DEMO_HOME, default build/demo, or
# build/demo-paeseN for country edition N, build/demo-piastre, demo-multipiastre or
# demo-vecchiepiastre for the plate benches; kept between runs), starts the simulator on
# pseudo-terminals with a vehicle that drives onto the rollers (or over the plates) when
# the program waits for it, and starts the program wired to it. The simulator stops when
# the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ "${1:-}" != "--demo" ]; then
  BUILD_TARGETS=tarvisk scripts/build.sh
  exec build/tarvisk "$@"
fi
shift
BUILD_TARGETS="tarvisk benchsim_run preparademo camerasim" scripts/build.sh
exec scripts/demo.sh build "$@"
