#!/usr/bin/env bash
# Repeats CI's measurement on a machine held to two cores: a fresh clone of HEAD, the README's test
# command under `taskset -c 0,1`, its time per step and the files that cost most to compile.
# Usage: bash scripts/ci-time.sh [cores]   (cores as taskset takes them; default 0,1)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cores="${1:-0,1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavlo-ci-time.XXXXXX")"
git clone -q . "$work/repo"
cd "$work/repo"
echo "clean clone of $(git rev-parse --short HEAD) in $work/repo, cores $cores"
start=$SECONDS
# ccache would hide the cost of a clean build.
set +e
CCACHE_DISABLE=1 taskset -c "$cores" bash scripts/test.sh 2>&1 | tee "$work/ci.log" |
  grep --line-buffered -E '^(step|alone:|[0-9]+% tests passed|Total Test time|FAILED)'
status=${PIPESTATUS[0]}
set -e
echo "wall: $((SECONDS - start)) s, exit $status"
log=build/test/.ninja_log
# `head` closes the pipes below early: not a failure of the run.
set +o pipefail
if [ -f "$log" ]; then
  echo "costliest compile steps (s):"
  awk -F'\t' 'NR > 1 { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$log" | sort -rn | head -15
  echo "by target (s):"
  awk -F'\t' 'NR > 1 { t = $4; sub(/\.dir\/.*/, "", t); sub(/.*CMakeFiles\//, "", t); s[t] += ($2 - $1) / 1000 }
    END { for (k in s) printf "%8.1f  %s\n", s[k], k }' "$log" | sort -rn | head -12
fi
echo "full log: $work/ci.log"
exit "$status"
