#!/usr/bin/env bash
# Starts the demonstration bench from a build folder that holds the program, the bench
# simulator, the camera stand-in and the demonstration folder's tool (scripts/run.sh
# --demo builds them, then runs this):
#
#   scripts/demo.sh BUILD_DIR [--paese N] [--piastre | --multipiastre | --vecchiepiastre [--monoasse]]
#                   [PROGRAM ARGUMENTS...]
#
# It prepares the program folder ($TARVISK_DEMO_HOME, default BUILD_DIR/demo for the base
# roller bench, BUILD_DIR/demo-paeseN for the roller bench of country edition N,
# BUILD_DIR/demo-piastre, demo-multipiastre or demo-vecchiepiastre for the plate benches;
# kept between runs), starts the simulator on pseudo-terminals and the program wired to
# it, and stops the simulator when the program ends.
# - The roller bench (model K2353 RM, one controller board at address 1 on COM1) of the
#   edition --paese N (0 base, 1 UK, 2 Serbia, as the configuration's country): the
#   simulator's car drives onto the rollers when the program waits for it, brakes as the
#   edition's test asks at each step, and leaves when asked.
# - --piastre: the four-plate car bench (model K2240 LD, its boards at 2 and 8 on COM1): the
#   simulator's car crosses the plates whenever the program starts a run.
# - --multipiastre: the multi-plate truck bench (model K3258, ten plate boards at 2 to 11
#   on COM1): a three-axle truck drives over the rows whenever the program starts a run
#   (the service brake, then the parking brake on its tandem).
# - --vecchiepiastre: a car bench of the older plate boards (one board a plate on COM1): the
#   car comes whenever the program waits for it; with --monoasse one axle at a time comes
#   onto the front plates, for a single-axle test.
# The camera stand-in answers the plate-photo requests in the camera folder CLK.
# The exit status is the program's. SIGTERM, SIGINT or SIGHUP to the script end the program
# as closing its windows does (a running test stops its motors first), then the simulator.
set -euo pipefail
build=$(cd "${1:?usage: scripts/demo.sh BUILD_DIR [--paese N] [--piastre | --multipiastre | --vecchiepiastre [--monoasse]] [PROGRAM ARGUMENTS...]}" && pwd)
shift
paese=0
piastre=
monoasse=0
programma=()
while [ $# -gt 0 ]; do
  case "$1" in
    --paese)
      [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "demo.sh: --paese takes the country edition's number" >&2; exit 2; }
      paese=$2; shift 2 ;;
    --piastre|--multipiastre|--vecchiepiastre)
      [ -z "$piastre" ] || { echo "demo.sh: one bench at a time" >&2; exit 2; }
      piastre=${1#--}; shift ;;
    --monoasse) monoasse=1; shift ;;
    *) programma+=("$1"); shift ;;
  esac
done
[ "$monoasse" = 0 ] || [ "$piastre" = vecchiepiastre ] || { echo "demo.sh: --monoasse goes with --vecchiepiastre" >&2; exit 2; }

if [ -n "$piastre" ]; then
  predefinita=$build/demo-$piastre
  prepara=(--"$piastre" --paese "$paese")
  case "$piastre" in
    piastre) banco=(--boards COM1=2,8 --plate-car COM1) ;;
    multipiastre) banco=(--boards COM1=2,3,4,5,6,7,8,9,10,11 --plate-truck COM1) ;;
    vecchiepiastre)
      auto=COM1
      [ "$monoasse" = 0 ] || auto=COM1=monoasse
      banco=(--plates COM1=4 --plates-car "$auto") ;;
  esac
else
  predefinita=$build/demo
  [ "$paese" = 0 ] || predefinita=$build/demo-paese$paese
  prepara=(--paese "$paese")
  banco=(--boards COM1=1 --car COM1 --paese "$paese")
fi
demo=${TARVISK_DEMO_HOME:-$predefinita}
"$build/tools/demo/preparademo" "${prepara[@]}" "$demo"

ports=$(mktemp)
figli=()
# On every way out the simulator and the camera stand-in stop, and the port map goes.
trap 'for p in "${figli[@]}"; do kill "$p" 2>/dev/null || true; done; rm -f "$ports"' EXIT
trap 'exit 143' TERM INT HUP
"$build/tools/benchsim/benchsim" "${banco[@]}" >"$ports" &
sim=$!
figli+=("$sim")
# The camera stand-in in the camera folder the demonstration folder sets up (OUTPUTCLK),
# for the tests that ask for a plate photo.
mkdir -p "$demo/CLK"
"$build/tools/camerasim/camerasim" "$demo/CLK" >/dev/null &
figli+=("$!")
# The simulator prints the port map once its pseudo-terminals are open.
for _ in $(seq 1 100); do
  grep -q '^TARVISK_PORTS=' "$ports" && break
  kill -0 "$sim" 2>/dev/null || { echo "demo.sh: the bench simulator did not start" >&2; exit 1; }
  sleep 0.1
done
line=$(grep '^TARVISK_PORTS=' "$ports") || { echo "demo.sh: no port map from the bench simulator" >&2; exit 1; }
echo "Demonstration bench: program folder $demo, ${line}"
TARVISK_HOME="$demo" TARVISK_PORTS="${line#TARVISK_PORTS=}" "$build/tarvisk" "${programma[@]}" &
prog=$!
# A signal to the script is passed on to the program, whose end the script then awaits
# while the simulator still serves it.
trap 'kill -TERM "$prog" 2>/dev/null || true' TERM INT HUP
stato=0
wait "$prog" || stato=$?
while kill -0 "$prog" 2>/dev/null; do
  stato=0
  wait "$prog" || stato=$?
done
exit "$stato"
