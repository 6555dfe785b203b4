# shellcheck shell=bash
# Sourced by scripts/fuzz-exchange.sh and scripts/fuzz-spreadsheet.sh, not run: the compiler
# settings, the build of a target set from its source list and the side-by-side run of the
# targets. The caller sets root, out, seconds, targets, qt_flags and qt_libs first.
# shellcheck disable=SC2154

cxx=${CXX_FUZZ:-clang++}
cpus=${FUZZ_CPUS:-2-7}
common=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=address,undefined
    -fno-sanitize-recover=undefined -I"$root" -I"$root/tests/fuzz")

# Compiles the sources listed in $1 (one path from the root a line; the same list builds the
# targets' smoke entries in the test build, tests/fuzz/CMakeLists.txt) and links each target.
fuzz_build() {
    local list=$1 src obj t
    mkdir -p "$out/obj"
    mapfile -t sources < <(grep -v '^[[:space:]]*$' "$list")
    objects=()
    for src in "${sources[@]}"; do
        # Named after the whole path: tavlo/core/app_error.cpp and tavlo/db/app_error.cpp both exist.
        obj="$out/obj/${src//\//_}"
        obj="${obj%.cpp}.o"
        if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ]; then
            echo "compile $src"
            # shellcheck disable=SC2086
            nice -n 10 taskset -c "$cpus" "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link $qt_flags -c "$root/$src" -o "$obj"
        fi
        objects+=("$obj")
    done
    for t in "${targets[@]}"; do
        echo "link $t"
        # shellcheck disable=SC2086
        nice -n 10 taskset -c "$cpus" "$cxx" "${common[@]}" -fsanitize=fuzzer $qt_flags "$root/tests/fuzz/$t.cpp" \
            "${objects[@]}" $qt_libs -o "$out/$t"
    done
}

# Runs every target for $seconds with the dictionary $1, side by side, over its corpus and its
# seeds in $out/seeds; names what a target found and ends with the figures of each run. Returns 1
# when any target found something.
fuzz_run() {
    local dict=$1 t i status=0
    local pids=()
    for t in "${targets[@]}"; do
        mkdir -p "$out/corpus/$t" "$out/found/$t"
        echo "run $t for ${seconds}s"
        (cd "$out/found/$t" && nice -n 10 taskset -c "$cpus" "$out/$t" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -max_len=65536 -dict="$dict" -print_final_stats=1 \
            "$out/corpus/$t" "$out/seeds/$t" >"$out/$t.log" 2>&1) &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        if ! wait "${pids[$i]}"; then
            echo "${targets[$i]}: found something, see $out/${targets[$i]}.log and $out/found/${targets[$i]}"
            status=1
        fi
    done
    for t in "${targets[@]}"; do
        echo "== $t"
        grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: .*ft:" "$out/$t.log" | tail -3 || true
    done
    return $status
}
