#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, then runs each for FUZZ_SECONDS (60 unless set).
# Usage: scripts/fuzz.sh [target...]   (all targets when none are named)
# Not part of the test run; needs clang and its libFuzzer runtime (libclang-rt-dev on Debian).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds="${FUZZ_SECONDS:-60}"
jobs="${FUZZ_JOBS:-3}"
all=(fuzz_number_parse fuzz_held_item_ids fuzz_prefs_decode fuzz_row_reader fuzz_scale_parse fuzz_scale_stream)
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${all[@]}")

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DTAVLO_SANITIZE=ON -DTAVLO_TESTS=OFF -DTAVLO_FUZZ=ON \
  "${launcher[@]}"
cmake --build build/fuzz --parallel "$jobs" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/${target}"
  mkdir -p "$corpus"
  echo "== ${target} (${seconds} s)"
  (cd build/fuzz && "./tests/fuzz/${target}" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=4096 -print_final_stats=1 "corpus/${target}")
done
