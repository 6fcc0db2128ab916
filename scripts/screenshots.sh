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
# The backlight page is also saved at Qt's scale 2 on a 2560x1440 screen
# (backlight-2x.png: the skin's pictures for twice the resolution) and at
# scale 1.5 on a 1280x720 one (backlight-fit-1.5x.png: the window drawn
# scaled down to fit the screen).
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

# The same window at other scales, each on an X server of its own size.
shoot_scaled() {  # SCREEN SUFFIX VARIABLE=VALUE
  local scaled=:$(( 500 + RANDOM % 400 ))
  Xvfb "$scaled" -screen 0 "$1"x24 -nolisten tcp >"$work/xvfb$2.log" 2>&1 &
  local server=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${scaled#:}" ] && break; sleep 0.05; done
  env DISPLAY="$scaled" "$3" "$shooter" "$bin" "$out" --language 0 --suffix "$2" --backlight-only
  kill "$server" 2>/dev/null || true
}
shoot_scaled 2560x1440 -2x QT_SCALE_FACTOR=2
shoot_scaled 1280x720 -fit-1.5x QT_SCREEN_SCALE_FACTORS=1.5

# Under sway: the main window and the assignment menu, and the main window
# on a 1920x1080 output at scale 2 (sway-main-scale2.png). sway refuses to run
# as root; the tests then run it as an unprivileged user.
if command -v sway >/dev/null && [ -x "$build/tests/test_wayland" ]; then
  VARKEL_PROGRAM_DIR="$bin" VARKEL_SWAY_SCREENSHOTS="$out" "$build/tests/test_wayland" \
    --gtest_filter='MainWindowOnSway.MapsAsAFloatingWindowOfItsPictureAndDrawsIt:MainWindowOnSway.TheAssignmentMenu*:FittedWindowOnSway.FitsTheScaledOutput*' \
    >"$work/sway.log" 2>&1 || { cat "$work/sway.log" >&2; exit 1; }
  if grep -q "SKIPPED" "$work/sway.log"; then
    echo "no sway pictures: the compositor did not start" >&2
    cat "$work/sway.log" >&2
  fi
else
  echo "no sway pictures: sway or build/tests/test_wayland missing" >&2
fi
