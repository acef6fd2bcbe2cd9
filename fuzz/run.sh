#!/bin/bash
# Runs every fuzz target of a fuzz build tree for a set time, one after the
# other: fuzz/run.sh <build tree> <seconds per target> [target...] (all
# targets when none is named).
# Each target starts from its saved inputs (the bytes the build writes from
# fuzz/corpus/<target>/*.hex into <build tree>/fuzz/saved/<target>/) and keeps
# what it finds new in <build tree>/corpus/<target>/; a crash leaves its
# reproducer in <build tree>/crashes/<target>/. A reproducer worth keeping
# goes into fuzz/corpus/<target>/ once the fault is fixed, as text
# (scripts/fuzz-input-to-text.sh), so that ctest replays it from then on.
# A target under 1,000 runs a second is flagged SLOW: it tries too few inputs
# in a run's time to get far into its reader (fuzz/README.md says how a
# target stays fast).
set -u
min_speed=1000
tree=$(cd "${1:?usage: fuzz/run.sh <build tree> <seconds>}" && pwd)
seconds=${2:-60}
shift 2 2>/dev/null || shift $#
programs=()
if [ $# -eq 0 ]; then
    programs=("$tree"/fuzz_*)
else
    for name in "$@"; do programs+=("$tree/fuzz_$name"); done
fi
failed=0
slow=()
printf '%-18s %12s %12s %s\n' target runs "runs/s" result
for program in "${programs[@]}"; do
    [ -x "$program" ] && [ -f "$program" ] || continue
    target=$(basename "$program")
    target=${target#fuzz_}
    corpus="$tree/corpus/$target"
    crashes="$tree/crashes/$target"
    mkdir -p "$corpus" "$crashes"
    log="$tree/fuzz-$target.log"
    "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "$tree/fuzz/saved/$target" >"$log" 2>&1
    status=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
    result="no crash"
    if [ "$status" -ne 0 ]; then
        failed=1
        result="FAILED (exit $status, log $log)"
        for found in "$crashes"/*; do
            [ -e "$found" ] && result="$result; reproducer $found"
        done
    fi
    if [ "${speed:-0}" -lt "$min_speed" ]; then
        slow+=("$target")
        result="SLOW; $result"
    fi
    printf '%-18s %12s %12s %s\n' "$target" "${runs:-?}" "${speed:-?}" "$result"
done
if [ ${#slow[@]} -gt 0 ]; then
    echo "under $min_speed runs/s: ${slow[*]}"
fi
exit $failed
