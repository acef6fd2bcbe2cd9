#!/bin/bash
# Runs the program tests over and over on two busy processors, as a slow CI
# machine with other work on it would run them, and prints each test's
# passes and failures.
#
#   scripts/stress-program-tests.sh [runs] [regex] [build tree]
#
# runs: how many times each test runs (default 10). regex: the ctest tests
# to run (default: every test that starts the program, in this process or
# as a second program). build tree: a configured and built test tree
# (default build/test). The tests and two load loops are pinned to
# processors 0 and 1 (STRESS_CPUS changes them); ctest runs two tests at a
# time (STRESS_JOBS). Each run's output is kept in <tree>/stress/run-N.txt.
# Exits 1 when any test failed once.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
regex=${2:-}
tree=$(cd "${3:-$checkout/build/test}" && pwd)
cpus=${STRESS_CPUS:-0,1}
jobs=${STRESS_JOBS:-2}

# The default: the tests of the program's own test binary and every other
# test whose name says it runs the program.
if [ -z "$regex" ]; then
    regex=$(ctest --test-dir "$tree" --show-only=json-v1 | python3 -c '
import json, re, sys
names = []
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or [""]
    if command[0].endswith("/program_tests") or re.search(r"Program|LevelLoadTest|TutorialOneTest|game_save", test["name"]):
        names.append(re.escape(test["name"]))
print("^(" + "|".join(names) + ")$")')
fi

# One busy loop per pinned processor, ended with this script.
load=()
for _ in $(echo "$cpus" | tr ',' ' '); do
    taskset -c "$cpus" bash -c 'while :; do :; done' &
    load+=($!)
done
trap 'kill "${load[@]}" 2>/dev/null || true' EXIT

mkdir -p "$tree/stress"
declare -A passed failed
for run in $(seq 1 "$runs"); do
    out="$tree/stress/run-$run.txt"
    taskset -c "$cpus" ctest --test-dir "$tree" -R "$regex" -j "$jobs" --output-on-failure >"$out" 2>&1 || true
    # "  3/41 Test #12: Name ....   Passed   12.3 sec" and its failing kinds.
    while read -r name result; do
        if [ "$result" = Passed ]; then
            passed[$name]=$(( ${passed[$name]:-0} + 1 ))
        else
            failed[$name]=$(( ${failed[$name]:-0} + 1 ))
        fi
    done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+\**( |\*)*([A-Za-z]+).*/\1 \3/p' "$out")
    echo "run $run of $runs done ($(grep -c 'Test *#' "$out") tests): $out"
done

status=0
printf '%-96s %6s %6s\n' test passed failed
while read -r name; do
    printf '%-96s %6d %6d\n' "$name" "${passed[$name]:-0}" "${failed[$name]:-0}"
    [ "${failed[$name]:-0}" -eq 0 ] || status=1
done < <(printf '%s\n' "${!passed[@]}" "${!failed[@]}" | sort -u)
exit $status
