#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it (needs a desktop session). The first
# build takes many minutes and says so; later runs with nothing changed start the program at once.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
say() { echo "tavlo: $*" >&2; }

say "checking the packages of scripts/packages.txt"
bash scripts/install-deps.sh

build=build/release
first=0
if [ ! -f "$build/build.ninja" ]; then
  # Later builds re-run the configuration by themselves when a CMake file changes.
  first=1
  say "configuring the build in $build (first run only)"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_TESTS=OFF >/dev/null
  say "building the program with $(nproc) processes: the first build takes 10 to 30 minutes;" \
    "each line below is a finished step"
fi

# Ninja prints a line per finished step only, and a compile step can take minutes: a line every
# 30 s shows the build is still working, and a later build says so once it compiles anything.
report_build() {
  local announced=$first line
  while IFS= read -r line; do
    if [ "$announced" = 0 ] && [[ "$line" =~ (Building|Linking|Automatic) ]]; then
      announced=1
      say "building what changed"
    fi
    printf '%s\n' "$line"
  done
}
start=$SECONDS
( while sleep 30; do say "still building ($(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s)"; done ) &
beat=$!
trap 'kill "$beat" 2>/dev/null || true' EXIT
NINJA_STATUS="[%f/%t %p] " cmake --build "$build" --target tavlo --parallel "$(nproc)" 2>&1 | report_build
kill "$beat" 2>/dev/null || true
trap - EXIT
if [ $(( SECONDS - start )) -ge 2 ]; then
  say "built in $(( SECONDS - start )) s"
fi

say "starting $build/runner/tavlo"
exec "$build/runner/tavlo" "$@"
