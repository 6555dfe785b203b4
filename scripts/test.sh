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
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVLO_SANITIZE=ON -DTAVLO_TESTS=ON
step configure
# Every source of the program on its own: a missing include that the batches hide fails here.
TAVLO_JOBS="$jobs" bash scripts/compile-alone.sh linux build/test build/alone
step alone
cmake --build build/test --parallel "$jobs"
step build
# The Windows backends, the resources and every source through mingw-w64, and their tests under Wine.
TAVLO_JOBS="$jobs" bash scripts/wincheck.sh build/test build/wincheck
step windows
export QT_QPA_PLATFORM=offscreen
bash scripts/test-printers.sh run ctest --test-dir build/test --output-on-failure --parallel "$jobs"
step tests
