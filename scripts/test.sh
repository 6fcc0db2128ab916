#!/usr/bin/env bash
# Builds everything and runs every test: a build with warnings as errors, the
# same tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# each fuzz target for a while (FUZZ_SECONDS, default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== build (warnings as errors)"
bash "$root/scripts/build.sh" "$root/build" -DVARKEL_WERROR=ON
echo "== tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 300
echo "== Debian package"
bash "$root/tests/install/package_test.sh" "$root/build"

echo "== build (address and undefined-behaviour sanitizers)"
bash "$root/scripts/build.sh" "$root/build-asan" -DVARKEL_WERROR=ON -DVARKEL_SANITIZE=ON -DVARKEL_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
echo "== tests (sanitizers)"
# The hidraw tests run under two preloads, so the sanitizers' runtime is not
# first in the library list there; it works all the same.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" --timeout 600

if [ -f "$root/fuzz/CMakeLists.txt" ] && [ "$fuzz_seconds" -gt 0 ]; then
  echo "== fuzz targets (${fuzz_seconds}s each)"
  CC=clang-14 CXX=clang++-14 bash "$root/scripts/build.sh" "$root/build-fuzz" -DVARKEL_FUZZ=ON
  for target in "$root"/build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$root/build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    cp -r "$root/fuzz/corpus/${name#fuzz_}/." "$corpus/" 2>/dev/null || true
    echo "-- $name"
    "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
  done
fi
echo "== all tests passed"
