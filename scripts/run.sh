#!/usr/bin/env bash
# Builds the program and runs it. When no keyboard is plugged in, the
# simulated keyboard is started beside it and stopped when the program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DVARKEL_TESTS=OFF -DVARKEL_BENCH=OFF
bin="$root/build/bin"

sim_pid=""
if [ -x "$bin/varkelctl" ] && [ -x "$bin/varkel-sim" ] && ! "$bin/varkelctl" device list --keyboard-only >/dev/null 2>&1; then
  echo "No keyboard found: starting the simulated keyboard."
  "$bin/varkel-sim" &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null' EXIT
fi
"$bin/varkel" "$@"
