#!/usr/bin/env bash
# What the shown main window costs while the keyboard runs an animated
# effect: the program is started shown under Xvfb (no window manager, so the
# window counts as in front and the key colours are read ten times a second),
# the simulated keyboard runs the wave at its fastest speed (every key
# changes at every tick), and the CPU time of the whole process, all threads,
# is summed over a window of SECONDS, ROUNDS times in a row. CPU time comes
# from /proc/<pid>/task/*/schedstat (nanoseconds on a CPU), so that the load
# of other work on the machine does not count; the context switches from
# /proc/<pid>/task/*/status. Goal: under 0.5 % of a core.
#
#   bench/animated_window_x11.sh [BUILD_DIR] [ROUNDS] [SECONDS]   (defaults: build, 3, 10)
#
# EFFECT=2 (all keys lit, one steady colour) gives the floor: the same reads
# of the live colours ten times a second, with no key changing.
#
# Needs Xvfb (package xvfb) and a build with varkel and varkel-sim.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
seconds=${3:-10}
for f in "$build/bin/varkel" "$build/bin/varkel-sim"; do
  [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (package xvfb)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits until the command given succeeds, for at most $1 tenths of a second.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 100 test -e "/tmp/.X11-unix/X$display"
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# The program writes its settings beside itself: a folder of this run, with
# the trace on standard error (it tells when the keyboard has been read; the
# live colour reads are not traced).
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/program"
cp -r "$build/bin/." "$work/program/"
rm -rf "$work/program/config" "$work/program/config.ini"
printf '\nTrace=2\n' >> "$work/program/config-set.ini"

# The keyboard reads its commands from a pipe that stays open.
mkfifo "$work/sim.in"
"$build/bin/varkel-sim" --memory-only < "$work/sim.in" > "$work/sim.log" 2>&1 &
pids+=($!)
exec 3> "$work/sim.in"
wait_for 100 grep -q "plugged in at" "$work/sim.log" || { echo "the simulated keyboard did not start" >&2; exit 1; }

"$work/program/varkel" 2> "$work/trace.log" &
varkel=$!
pids+=("$varkel")

# Quiet: the trace has not grown for a second.
quiet() {
  local size
  size=$(stat -c %s "$work/trace.log")
  sleep 1
  [ "$size" = "$(stat -c %s "$work/trace.log")" ]
}
wait_for 200 grep -q "keyboard connected" "$work/trace.log" || { echo "the program did not connect" >&2; exit 1; }
wait_for 100 quiet
# The wave (effect 5) at speed 3, turned on with the keyboard's own keys; the program
# reads the new settings, then only the live colours.
echo "light effect ${EFFECT:-5} speed 3" >&3
wait_for 100 grep -q "lighting changed" "$work/sim.log" || { echo "the keyboard took no lighting change" >&2; exit 1; }
wait_for 100 quiet

# One line per thread: "tid name ns switches".
sample() {
  local task name ns sw
  for task in /proc/"$varkel"/task/*; do
    name=$(tr ' ' '_' < "$task/comm" 2>/dev/null) || continue
    read -r ns _ < "$task/schedstat" 2>/dev/null || continue
    sw=$(awk '/ctxt_switches/ { s += $2 } END { print s }' "$task/status" 2>/dev/null) || continue
    echo "${task##*/} $name $ns $sw"
  done
}

echo "Shown main window, effect ${EFFECT:-5} at speed 3, ${seconds} s windows (load average: $(cut -d' ' -f1-3 /proc/loadavg)):"
for i in $(seq "$rounds"); do
  sample > "$work/before"
  sleep "$seconds"
  sample > "$work/after"
  kill -0 "$varkel" 2>/dev/null || { echo "the program ended" >&2; exit 1; }
  # Threads born in the window count from zero.
  awk -v secs="$seconds" -v round="$i" '
    NR == FNR { ns[$1] = $3; sw[$1] = $4; next }
    {
      dns = $3 - ns[$1]; dsw = $4 - sw[$1]
      total += dns; switches += dsw
      if (dns > 0 || dsw > 0) { byName[$2] += dns; swName[$2] += dsw; threads[$2]++ }
    }
    END {
      printf "  round %d: %.1f ms CPU in %d s = %.3f %% of a core, %d context switches\n",
        round, total / 1e6, secs, total / 1e7 / secs, switches
      for (n in byName)
        printf "    %-20s %2d thread(s) %8.1f ms %6d switches\n", n, threads[n], byName[n] / 1e6, swName[n]
    }' "$work/before" "$work/after" | tee -a "$work/rounds"
done
awk '/^  round/ { print $10 }' "$work/rounds" | sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "Median of %d rounds: %.3f %% of a core (goal: under 0.5 %%)\n", NR, m }'
