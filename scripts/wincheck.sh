#!/usr/bin/env bash
# The Windows half: compiles every Windows backend and the program's resources with mingw-w64,
# every other source of the program on its own with mingw-w64 too (scripts/compile-alone.sh), and
# runs the Windows test programs under Wine (tests/windows). Needs the main test build first, for
# the resource script and the icon it names.
#
#   scripts/wincheck.sh [MAIN_BUILD_DIR [BUILD_DIR]]   (default build/test and build/wincheck)
#
# TAVLO_WINCHECK_STEPS names the steps to take, in this order: "build" (the backends, the resources
# and the test programs), "alone" (every other source on its own) and "wine" (the tests); all three
# unless set. scripts/test.sh takes "alone" beside the Linux build and tests, the others after them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
main_build="${1:-build/test}"
build="${2:-build/wincheck}"
steps=" ${TAVLO_WINCHECK_STEPS:-build alone wine} "
if [[ "$steps" == *" build "* ]]; then
  rc="$(pwd)/$main_build/runner/tavlo.rc"
  if [ ! -f "$rc" ]; then
    echo "wincheck: $rc is missing; build $main_build first" >&2
    exit 1
  fi
  cmake -S tests/windows -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/wincheck/mingw-w64.cmake" -DTAVLO_RC="$rc" >/dev/null
  cmake --build "$build" --parallel "${TAVLO_JOBS:-$(nproc)}"
fi
if [[ "$steps" == *" alone "* ]]; then
  bash scripts/compile-alone.sh windows "$main_build" "$build/alone"
fi
if [[ "$steps" != *" wine "* ]]; then
  exit 0
fi
# A prefix of this run's own in a temporary folder, removed with it.
TAVLO_WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/tavlo-wine.XXXXXX")"
export TAVLO_WINEPREFIX
trap 'bash tests/windows/wine.sh down >/dev/null 2>&1 || true; rm -rf "$TAVLO_WINEPREFIX"' EXIT
ctest --test-dir "$build" --output-on-failure --parallel "${TAVLO_JOBS:-$(nproc)}"
