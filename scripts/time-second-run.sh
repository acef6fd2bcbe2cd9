#!/bin/bash
# Measures how long `make run` takes to start the program when nothing needs
# doing: the time from `make run` to the program's first log line.
#
#   scripts/time-second-run.sh [checkout]
#
# In the checkout (default: this one) `make run` runs once to build the
# release tree (a fresh clone builds everything) and then twice more, each
# run ended with SIGTERM once its log has its first line; the last two runs'
# times are printed. Runs headless (no DISPLAY). JOBS goes to make.
set -euo pipefail
checkout=$(cd "${1:-$(dirname "$0")/..}" && pwd)
log=$checkout/build/release/data/system.log.js

# One `make run` in its own process group; prints the seconds to the log's
# first line and ends the group.
timed_run() {
    rm -f "$log"
    local start end
    start=$(date +%s.%N)
    setsid env -u DISPLAY -u WAYLAND_DISPLAY make -C "$checkout" run JOBS="${JOBS:-3}" >"$checkout/build/time-run.txt" 2>&1 &
    local group=$!
    until [ -s "$log" ]; do
        if ! kill -0 "$group" 2>/dev/null; then
            echo "make run ended before the program logged (see build/time-run.txt)" >&2
            return 1
        fi
        sleep 0.01
    done
    end=$(date +%s.%N)
    # The program ends its frame and its managers after SIGTERM; the next
    # run waits for it, since a second instance ends at once.
    kill -TERM -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
    while kill -0 -- "-$group" 2>/dev/null; do
        sleep 0.05
    done
    echo "$end - $start" | bc
}

mkdir -p "$checkout/build"
echo "first run (builds what is missing): $(timed_run) s"
echo "second run: $(timed_run) s"
echo "third run: $(timed_run) s"
