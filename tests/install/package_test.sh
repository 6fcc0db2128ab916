#!/usr/bin/env bash
# The Debian package: "cpack -G DEB" makes varkel_<version>_amd64.deb with
# the installed layout under /usr and /etc, dependencies computed from the
# binaries, and the maintainer script that reloads the udev rules.
#
# usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package=$build/varkel_${version}_amd64.deb
rm -f "$package"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$package" ] || fail "no $(basename "$package")"

contents=$(dpkg-deb --contents "$package" | awk '{print $6}')
for path in ./usr/bin/varkel ./usr/bin/varkelctl ./usr/bin/varkel-sim \
  ./usr/share/varkel/config-set.ini ./usr/share/varkel/Icon.ico ./usr/share/varkel/IconUnplug.ico \
  ./usr/share/varkel/skins/skin_config.ini ./usr/share/applications/varkel.desktop \
  ./usr/share/icons/hicolor/48x48/apps/varkel.png ./usr/lib/udev/rules.d/70-varkel.rules \
  ./etc/xdg/autostart/varkel.desktop; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done

depends=$(dpkg-deb --field "$package" Depends)
for library in libqt6widgets6 libudev1 libjpeg62-turbo qt6-qpa-plugins qt6-wayland; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
dpkg-deb --control "$package" "$control"
grep -q 'udevadm control --reload-rules' "$control/postinst" || fail "postinst does not reload the udev rules"
grep -qx '/etc/xdg/autostart/varkel.desktop' "$control/conffiles" || fail "the autostart entry is not a conffile"
echo "$(basename "$package"): contents, dependencies and maintainer scripts all good"
