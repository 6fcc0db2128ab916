#!/usr/bin/env bash
# The installed layout: "cmake --install" into a temporary DESTDIR lays out
# every file, the desktop entries and the access rule are valid, and the
# installed program keeps the user's files in the user's folders and writes
# nothing under the prefix.
#
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls a condition every 50 ms for up to 20 s.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 400); do
    "$@" && return 0
    sleep 0.05
  done
  fail "gave up waiting for $what"
}

destdir=$work/root
prefix=/usr/local
DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" >/dev/null
root=$destdir$prefix

expected=(
  "$root/bin/varkel" "$root/bin/varkelctl" "$root/bin/varkel-sim"
  "$root/share/varkel/config-set.ini" "$root/share/varkel/Icon.ico" "$root/share/varkel/IconUnplug.ico"
  "$root/share/varkel/skins/skin_config.ini"
  "$root/share/applications/varkel.desktop"
  "$root/share/icons/hicolor/48x48/apps/varkel.png"
  "$root/lib/udev/rules.d/70-varkel.rules"
  "$destdir/etc/xdg/autostart/varkel.desktop"
)
for file in "${expected[@]}"; do [ -f "$file" ] || fail "not installed: ${file#"$destdir"}"; done
for program in varkel varkelctl varkel-sim; do [ -x "$root/bin/$program" ] || fail "$program is not executable"; done
# Every skin file the build drew is installed.
built_skins=$(cd "$build/bin/skins" && find . -type f | sort)
installed_skins=$(cd "$root/share/varkel/skins" && find . -type f | sort)
[ "$built_skins" = "$installed_skins" ] || fail "the installed skin differs from the built one"

grep -qx 'Name=Varkel Gaming Keyboard' "$root/share/applications/varkel.desktop" || fail "menu entry name"
grep -qx 'Categories=Settings;HardwareSettings;' "$root/share/applications/varkel.desktop" || fail "menu entry categories"
grep -qx 'Exec=varkel Hide' "$destdir/etc/xdg/autostart/varkel.desktop" || fail "autostart command"
desktop-file-validate "$root/share/applications/varkel.desktop" "$destdir/etc/xdg/autostart/varkel.desktop"

rule=$root/lib/udev/rules.d/70-varkel.rules
if udevadm verify --help >/dev/null 2>&1; then
  udevadm verify "$rule"
fi
python3 "$source/tests/install/check_udev_rule.py" "$rule" "$source/data/config-set.ini"

# The installed program, started by a user with empty folders of its own,
# then ended by a second start with "Destroy".
export HOME=$work/home
export XDG_CONFIG_HOME=$work/home/config
export XDG_STATE_HOME=$work/home/state
export XDG_RUNTIME_DIR=$work/home/runtime
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
before=$(cd "$destdir" && find . | sort)

"$root/bin/varkel" >"$work/varkel.log" 2>&1 &
program_pid=$!
user=$XDG_CONFIG_HOME/varkel
started() {
  [ -S "$XDG_RUNTIME_DIR/varkel-instance.socket" ] && [ -f "$user/config/macro.qrx" ] &&
    for n in 1 2 3 4 5; do [ -f "$user/config/Default$n.pro" ] || return 1; done
}
wait_for "the program to start and make its files" started
cmp -s "$user/config.ini" "$root/share/varkel/config-set.ini" || fail "config.ini was not made from the factory settings"

# The report trace goes to the state folder once it is switched on (the file
# replaced as the program itself writes it, which the program watches for).
{ cat "$user/config.ini"; echo "Trace=1"; } >"$user/config.ini.new"
mv "$user/config.ini.new" "$user/config.ini"
wait_for "the report trace" test -f "$XDG_STATE_HOME/varkel/varkel-trace.log"

"$root/bin/varkel" Destroy
wait_for "the program to end" bash -c "! kill -0 $program_pid 2>/dev/null"
wait "$program_pid" || fail "the program ended with status $?: $(cat "$work/varkel.log")"
program_pid=

after=$(cd "$destdir" && find . | sort)
[ "$before" = "$after" ] || fail "the program wrote under the prefix: $(diff <(echo "$before") <(echo "$after") || true)"
for leftover in "$root/bin/config.ini" "$root/share/varkel/config.ini" "$root/bin/config"; do
  [ ! -e "$leftover" ] || fail "made $leftover"
done
echo "install layout, desktop entries, access rule and user folders: all good"
