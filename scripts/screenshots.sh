#!/usr/bin/env bash
# Screenshots for the README: starts an X server of its own (Xvfb) with a
# 1280x720 screen, the size the main window must fit, and the simulated
# keyboard, opens the program's main window against it and saves the
# backlight page, the effect menu and the keyboard page with live colours and
# a rubber band to docs/screenshots/: in English, in Simplified Chinese
# (file names end in -zh-hans) and in Traditional Chinese (-zh-hant). In
# English it also saves the language menu, the performance page, the
# assignment page and its menu, the macro window, the text dialogs and the
# profile dialog, with keys and clicks sent through the X server (XTest).
# The pictures of the README's Wayland section (file names sway-*) come from
# the sway tests, which keep them on request: the program natively under a
# headless sway, clicked by the tests' virtual pointer.
#
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bin="$build/bin"
shooter="$build/tools/varkel-screenshots"
out="$root/docs/screenshots"
for tool in "$bin/varkel-sim" "$shooter"; do
  [ -x "$tool" ] || { echo "missing $tool: build first (scripts/build.sh $build)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The keyboard's socket lives in a runtime folder of this run only.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

"$bin/varkel-sim" >"$work/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "plugged in" "$work/sim.log" 2>/dev/null && break; sleep 0.05; done

mkdir -p "$out"
"$shooter" "$bin" "$out" --language 0
"$shooter" "$bin" "$out" --language 1 --suffix -zh-hans
"$shooter" "$bin" "$out" --language 2 --suffix -zh-hant

# Under sway: the main window and the assignment menu. sway refuses to run
# as root; the tests then run it as an unprivileged user.
if command -v sway >/dev/null && [ -x "$build/tests/test_wayland" ]; then
  VARKEL_PROGRAM_DIR="$bin" VARKEL_SWAY_SCREENSHOTS="$out" "$build/tests/test_wayland" \
    --gtest_filter='MainWindowOnSway.MapsAsAFloatingWindowOfItsPictureAndDrawsIt:MainWindowOnSway.TheAssignmentMenu*' \
    >"$work/sway.log" 2>&1 || { cat "$work/sway.log" >&2; exit 1; }
  if grep -q "SKIPPED" "$work/sway.log"; then
    echo "no sway pictures: the compositor did not start" >&2
    cat "$work/sway.log" >&2
  fi
else
  echo "no sway pictures: sway or build/tests/test_wayland missing" >&2
fi
