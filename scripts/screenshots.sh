#!/usr/bin/env bash
# Builds the screenshot program (tools/screenshots) and photographs every screen in Arabic and
# English at 1024 x 768 and 1920 x 1080 under a virtual display. Each picture runs over a fresh
# temporary application-support folder; the user's own data is never touched.
#
#   bash scripts/screenshots.sh [OUT_DIR] [--only NAME,...] [--langs ar,en] [--sizes WxH,...]
#                               [--theme ID] [--list]
#
# OUT_DIR defaults to /tmp/tavlo-shots and must lie outside the repository. The program is the
# test build's (build/test, configured as scripts/test.sh does; TAVLO_SHOTS_BUILD names another
# build folder with the tests or the tools on), so no second build is made. It exits non-zero
# when any picture failed and names those. --theme night photographs in the dark palette.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo="$(pwd -P)"

out="/tmp/tavlo-shots"
if [[ $# -gt 0 && "$1" != --* ]]; then
  out="$1"
  shift
fi
out="$(realpath -m "$out")"
if [[ "$out/" == "$repo/"* ]]; then
  echo "screenshots: the pictures go outside the repository, not to $out" >&2
  exit 64
fi
mkdir -p "$out"

if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
  bash scripts/install-deps.sh
fi

build="${TAVLO_SHOTS_BUILD:-build/test}"
jobs="${TAVLO_JOBS:-$(nproc)}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  # Configured as scripts/test.sh configures it, so that neither rebuilds the other's batches.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVLO_SANITIZE=ON -DTAVLO_TESTS=ON \
    -DTAVLO_UNITY_BATCH=32
fi
cmake --build "$build" --target screenshots --parallel "$jobs"
shots="$build/tools/screenshots/screenshots"

# Each size is photographed on a virtual screen of that size, so a dialog that grows to the
# screen grows as it would on a real one. --list asks for nothing to be photographed.
sizes="1024x768,1920x1080"
args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --sizes=*) sizes="${1#--sizes=}"; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
status=0
for size in ${sizes//,/ }; do
  screen="${TAVLO_SHOTS_SCREEN:-${size}x24}"
  xvfb-run -a -s "-screen 0 $screen" \
    env QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/tavlo-shots-bus}" \
    "$shots" --out "$out" --sizes "$size" ${args[@]+"${args[@]}"} || status=$?
  [[ " ${args[*]-} " == *" --list "* ]] && break
done
echo "pictures in $out"
exit "$status"
