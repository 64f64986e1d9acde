#!/usr/bin/env bash
# Sets up the machine, builds, and starts Tarvisk. The program folder is $TARVISK_HOME,
# or ~/.local/share/tarvisk when it is not set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/tarvisk "$@"
