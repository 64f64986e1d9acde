#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb with one screen of SIZE (for example
# 1280x720), on a display it picks itself among the free ones (-displayfd), so that tests
# under X run side by side. No window manager. The exit status is the command's.
#
#   tests/support/xvfb.sh SIZE COMMAND [ARGUMENTS...]
set -euo pipefail
size=${1:?usage: xvfb.sh SIZE COMMAND [ARGUMENTS...]}
shift
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
x=$!
trap 'kill "$x" 2>/dev/null || true; wait "$x" 2>/dev/null || true; rm -f "$fifo"' EXIT
display=""
read -r -t 30 display <"$fifo" || true
if [ -z "$display" ]; then
  echo "xvfb.sh: Xvfb named no display" >&2
  exit 1
fi
status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
