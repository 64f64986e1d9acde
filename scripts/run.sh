#!/usr/bin/env bash
# Sets up the machine, builds the program alone (no tests, tools or fuzzers) and starts it.
# The program folder is $TARVISK_HOME, or ~/.local/share/tarvisk when it is not set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_TARGETS=tarvisk scripts/build.sh
exec build/tarvisk "$@"
