#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it (needs a desktop session).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_TESTS=OFF
cmake --build build/release --target tavlo
exec build/release/runner/tavlo "$@"
