#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
step() { echo "step $1: $(( SECONDS - step_start )) s"; step_start=$SECONDS; }
step_start=$SECONDS
bash scripts/install-deps.sh
step packages
bash scripts/check-layering.sh
step layering
jobs="$(nproc)"
# Batches of 32 sources: a batch generates the inline Qt and standard functions its sources use once,
# and at -O0 with the sanitizers that code generation is most of a batch's time, so half as many
# batches take a tenth off the build's processor time. The largest take about 3 GB.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVLO_SANITIZE=ON -DTAVLO_TESTS=ON \
  -DTAVLO_UNITY_BATCH=32
step configure

# Every source of the program on its own (a missing include that the batches hide fails there),
# through g++ and through mingw-w64, and the Windows test programs: processor time alone, so they
# run at the lowest priority beside the build and the tests, in the time the tests spend waiting.
# Each runs in a process group of its own (job control), ended with the script, but in the
# script's session: the scheduler weighs its priority against the build's and the tests' only
# there (a session of its own would get an equal share). Its output is shown when it ends.
mkdir -p build/passes
export TAVLO_JOBS="$jobs"
windows_build=
set -m
nice -n 19 bash -c 'start=$SECONDS
  bash scripts/compile-alone.sh linux build/test build/alone &&
  TAVLO_WINCHECK_STEPS=alone bash scripts/wincheck.sh build/test build/wincheck &&
  echo "alone: $(( SECONDS - start )) s beside the rest"' >build/passes/alone.log 2>&1 &
alone=$!
set +m
trap 'kill -- -$alone ${windows_build:+-$windows_build} 2>/dev/null || true' EXIT
# A pass that failed is shown whole; one that passed, by its last lines. The steps after a failed
# test step or pass still run, so that one run shows every failure; the script fails at its end.
failed=()
finish() {
  local pid=$1 log=$2
  if wait "$pid"; then
    tail -n 3 "$log"
  else
    cat "$log"
    echo "FAILED: $log"
    failed+=("$log")
  fi
}

# A batch of 32 sources takes up to about 3 GB to compile: no more compilers at once than the
# machine's memory holds, whatever its number of cores.
memory_kb="$(awk '/^MemTotal:/ { print $2 }' /proc/meminfo)"
build_jobs=$(( memory_kb / (3 * 1024 * 1024) ))
build_jobs=$(( build_jobs < 1 ? 1 : build_jobs > jobs ? jobs : build_jobs ))
cmake --build build/test --parallel "$build_jobs"
step build
# These need the resource script's icon, which the build draws.
set -m
TAVLO_WINCHECK_STEPS=build nice -n 19 bash scripts/wincheck.sh build/test build/wincheck \
  >build/passes/windows-build.log 2>&1 &
windows_build=$!
set +m
export QT_QPA_PLATFORM=offscreen
bash scripts/test-printers.sh run ctest --test-dir build/test --output-on-failure --parallel "$jobs" ||
  failed+=(tests)
step tests
# The Windows backends, the resources and the Windows calls, tested under Wine.
finish "$windows_build" build/passes/windows-build.log
if [ -z "${failed[*]}" ] || [ "${failed[*]}" = tests ]; then
  TAVLO_WINCHECK_STEPS=wine bash scripts/wincheck.sh build/test build/wincheck || failed+=(windows)
fi
step windows
# The passes' low priority counts against every process of the machine, not only the tests: what is
# left of them once the tests are done runs at the normal priority, where the niced run stopped
# (ninja redoes only what it had not finished).
kill -- -"$alone" 2>/dev/null || true
if wait "$alone"; then
  tail -n 3 build/passes/alone.log
else
  bash scripts/compile-alone.sh linux build/test build/alone &&
    TAVLO_WINCHECK_STEPS=alone bash scripts/wincheck.sh build/test build/wincheck || failed+=(alone)
fi
step alone
trap - EXIT
if [ -n "${failed[*]}" ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
