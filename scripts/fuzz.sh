#!/usr/bin/env bash
# fuzz.sh BUILD SECONDS TARGET...: runs each libFuzzer target built in BUILD for SECONDS
# seconds, one after another, and says what each did. Each starts from the inputs kept in
# tests/fuzz/corpus/TARGET and from what earlier runs found (BUILD/corpus/TARGET); an input
# that fails is written to BUILD/findings/. Copy it into tests/fuzz/corpus/TARGET, so that
# `make test` replays it from then on, and fix what it shows.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1 seconds=$2
shift 2

failed=()
for target in "$@"; do
    mkdir -p "$build/corpus/$target" "$build/findings"
    dict=()
    [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
    log="$build/findings/$target.log"
    "$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$target-" "${dict[@]}" \
        "$build/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    secs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    kept=$(find "$build/corpus/$target" -type f | wc -l)
    if [ $status -eq 0 ]; then
        echo "fuzz: $target: ${runs:-?} runs in ${seconds} s (${secs:-?}/s), $kept inputs kept, nothing found"
    else
        echo "fuzz: $target: FOUND a failure (exit $status); the input is in $build/findings/, the log in $log:"
        grep -m 5 -E 'fuzz check failed|ERROR: |SUMMARY' "$log" | sed 's/^/    /'
        failed+=("$target")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failures in ${failed[*]}" >&2; exit 1; }
