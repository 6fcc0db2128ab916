#!/usr/bin/env bash
# Start-up as a Wayland user meets it: exec -> first frame of the main window
# (sway's "new" window event, sent when the window is mapped with its first
# frame), natively under a headless sway, with the simulated keyboard
# plugged in. Rounds alternate between the program and a bare Qt 6 window
# with a tray icon of the same size, also on Wayland; medians and their
# ratio. The session has no tray, as a bare sway has none.
#
#   bench/startup_sway.sh [BUILD_DIR] [ROUNDS]      (defaults: build, 7)
#
# Needs sway and qt6-wayland, and a build with the benchmarks (varkel,
# varkel-sim, bench/sway-map-timer, bench/bare-window). sway will not run as
# root: run as root, the session and the programs run as nobody.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
timer=$build/bench/sway-map-timer
bare=$build/bench/bare-window
for f in "$build/bin/varkel" "$build/bin/varkel-sim" "$timer" "$bare"; do
  [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done
command -v sway >/dev/null || { echo "sway is not installed (package sway)" >&2; exit 1; }

as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --); fi

base=$(mktemp -d)
chmod 755 "$base"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$base"
  if [ -n "${runtime:-}" ]; then rm -rf "$runtime"; fi
}
trap cleanup EXIT

# The session user's runtime folder, in memory as a session's is, and home.
runtime_base=$base
if [ -d /dev/shm ] && [ -w /dev/shm ]; then runtime_base=/dev/shm; fi
runtime=$(mktemp -d -p "$runtime_base")
home=$base/home
mkdir -p "$home/program"
cp -r "$build/bin/." "$home/program/"
rm -rf "$home/program/config" "$home/program/config.ini"
cat > "$home/sway.config" <<CONFIG
output HEADLESS-1 mode 1280x720 position 0 0
xwayland disable
exec printenv WAYLAND_DISPLAY SWAYSOCK > $runtime/ready
CONFIG
mkfifo "$runtime/ready"
chmod 700 "$runtime"
if [ "$(id -u)" -eq 0 ]; then chown -R 65534:65534 "$runtime" "$home"; fi

export HOME=$home XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=wayland
unset DISPLAY DBUS_SESSION_BUS_ADDRESS
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${as_user[@]}" sway -c "$home/sway.config" > "$base/sway.log" 2>&1 &
pids+=($!)
{ read -r display; read -r sock; } < "$runtime/ready"
export WAYLAND_DISPLAY=$runtime/$display SWAYSOCK=$sock
"${as_user[@]}" "$home/program/varkel-sim" --memory-only < /dev/null > "$base/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do ls "$runtime/varkel-hid/"*.sock >/dev/null 2>&1 && break; sleep 0.05; done

run() {  # run NAME PROGRAM... -> appends the map time to $base/NAME
  local name=$1
  shift
  local line
  line=$("$timer" -- "${as_user[@]}" "$@") || { echo "$name: $line" >&2; return 1; }
  echo "${line#map_ms=}" >> "$base/$name"
}

run warmup "$home/program/varkel"
run warmup "$bare"
for i in $(seq "$rounds"); do
  if [ $((i % 2)) -eq 1 ]; then
    run varkel "$home/program/varkel"; run bare "$bare"
  else
    run bare "$bare"; run varkel "$home/program/varkel"
  fi
done

median() {  # median of the numbers in file $1
  sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
vm=$(median "$base/varkel"); bm=$(median "$base/bare")
echo "Medians of $rounds alternating rounds (headless sway, simulated keyboard plugged in):"
awk -v vm="$vm" -v bm="$bm" 'BEGIN {
  printf "  %-34s %10s %10s %7s\n", "figure", "varkel", "bare Qt", "ratio"
  printf "  %-34s %10.1f %10.1f %6.2fx\n", "exec -> first frame (ms)", vm, bm, vm / bm
}'
echo "Rounds (ms):"
paste "$base/varkel" "$base/bare" | awk '{ printf "  varkel %7s   bare %7s\n", $1, $2 }'
