#!/usr/bin/env bash
# Start-up as the user meets it: exec -> main window mapped, and the memory
# (Pss, private anonymous) 3 s after the window shows, under Xvfb with no
# window manager and the simulated keyboard plugged in over its socket.
# Rounds alternate between the program and a bare Qt 6 window with a tray
# icon of the same size, so that load from other work on the machine hits
# both alike; medians of the rounds, and their ratios. Each round runs both
# without a tray and with an XEmbed tray (trayer) taking their icons, where
# the program starts otherwise: it opens its window for the keyboard.
#
#   bench/startup_x11.sh [BUILD_DIR] [ROUNDS]      (defaults: build, 7)
#
# Needs Xvfb and trayer (packages xvfb, trayer) and a build with the benchmarks
# (varkel, varkel-sim, bench/window-map-timer, bench/bare-window).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
timer=$build/bench/window-map-timer
bare=$build/bench/bare-window
for f in "$build/bin/varkel" "$build/bin/varkel-sim" "$timer" "$bare"; do
  [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (package xvfb)" >&2; exit 1; }
command -v trayer >/dev/null || { echo "trayer is not installed (package trayer)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  if [ -n "${runtime:-}" ]; then rm -rf "$runtime"; fi
}
trap cleanup EXIT

# A display number nobody uses.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"

# A program folder of this run (the program writes its settings and
# profiles beside itself), and a runtime folder for the instance lock and
# the keyboard's socket. A session's runtime folder (/run/user/<uid>) is in
# memory, and so is this one where the system has /dev/shm: the instance
# lock is synced when it is made, which a folder on disk makes a
# millisecond dearer than any session has it.
runtime_base=$work
if [ -d /dev/shm ] && [ -w /dev/shm ]; then runtime_base=/dev/shm; fi
runtime=$(mktemp -d -p "$runtime_base")
mkdir -p "$work/program"
chmod 700 "$runtime"
cp -r "$build/bin/." "$work/program/"
rm -rf "$work/program/config" "$work/program/config.ini"
export XDG_RUNTIME_DIR=$runtime
"$build/bin/varkel-sim" < /dev/null > "$work/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do ls "$runtime/varkel-hid/"*.sock >/dev/null 2>&1 && break; sleep 0.05; done

run() {  # run NAME [--tray] PROGRAM... -> appends "map pss anon" to $work/NAME
  local name=$1
  shift
  local options=(--settle-ms 3000)
  if [ "$1" = --tray ]; then options+=(--tray); shift; fi
  local line
  line=$("$timer" "${options[@]}" -- "$@") || { echo "$name: $line" >&2; return 1; }
  echo "$line" | sed -E 's/map_ms=([0-9.]+) pss_kib=([0-9]+) anon_kib=([0-9]+)/\1 \2 \3/' >> "$work/$name"
}

# One round of each first, not counted: the settings file is created, the
# file cache is warm.
run warmup "$work/program/varkel"
run warmup "$bare"
rm -f "$work/warmup"
tray_pid=
tray_on() {  # an XEmbed tray; the timer waits until it has taken the tray selection
  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  tray_pid=$!
  pids+=("$tray_pid")
}
tray_off() {
  kill "$tray_pid" 2>/dev/null || true
  wait "$tray_pid" 2>/dev/null || true
}
for i in $(seq "$rounds"); do
  if [ $((i % 2)) -eq 1 ]; then
    run varkel "$work/program/varkel"; run bare "$bare"
    tray_on; run varkel-tray --tray "$work/program/varkel"; run bare-tray --tray "$bare"; tray_off
  else
    tray_on; run bare-tray --tray "$bare"; run varkel-tray --tray "$work/program/varkel"; tray_off
    run bare "$bare"; run varkel "$work/program/varkel"
  fi
done

median() {  # median of column $1 of file $2
  sort -n -k"$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
tm=$(median 1 "$work/varkel-tray"); btm=$(median 1 "$work/bare-tray")
vm=$(median 1 "$work/varkel"); bm=$(median 1 "$work/bare")
vp=$(median 2 "$work/varkel"); bp=$(median 2 "$work/bare")
va=$(median 3 "$work/varkel"); ba=$(median 3 "$work/bare")
echo "Medians of $rounds alternating rounds (Xvfb, no window manager, simulated keyboard plugged in):"
awk -v vm="$vm" -v bm="$bm" -v vp="$vp" -v bp="$bp" -v va="$va" -v ba="$ba" -v tm="$tm" -v btm="$btm" 'BEGIN {
  printf "  %-34s %10s %10s %7s\n", "figure", "varkel", "bare Qt", "ratio"
  printf "  %-34s %10.1f %10.1f %6.2fx\n", "exec -> window mapped (ms)", vm, bm, vm / bm
  printf "  %-34s %10.1f %10.1f %6.2fx\n", "  the same with a tray (trayer)", tm, btm, tm / btm
  printf "  %-34s %10.2fx\n", "  with a tray / without", tm / vm
  printf "  %-34s %10.1f %10.1f %6.2fx\n", "Pss 3 s after (MiB)", vp / 1024, bp / 1024, vp / bp
  printf "  %-34s %10.1f %10.1f %6.2fx\n", "private anonymous (MiB)", va / 1024, ba / 1024, va / ba
}'
echo "Rounds (map ms, Pss KiB, anonymous KiB):"
paste "$work/varkel" "$work/bare" | awk '{ printf "  varkel %7s %7s %7s   bare %7s %7s %7s\n", $1, $2, $3, $4, $5, $6 }'
echo "Rounds with a tray:"
paste "$work/varkel-tray" "$work/bare-tray" | awk '{ printf "  varkel %7s %7s %7s   bare %7s %7s %7s\n", $1, $2, $3, $4, $5, $6 }'
