#!/bin/bash
# Checks that building other trees' data leaves one tree's data untouched.
#
#   scripts/check-data-isolation.sh <tree> <other tree>...
#
# Hashes every file of <tree>/data, then for each other tree (configured
# already: build/test, build/fuzz, ...) removes the data its tools generate
# and builds its data targets again (the data tools and the libraries they
# link, not the whole tree), and hashes <tree>/data again. Exit 0 when no
# file of <tree>/data changed, appeared or went; otherwise the differences
# are listed and the exit code is 1. JOBS (default 3) is handed to the
# builds.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: scripts/check-data-isolation.sh <tree> <other tree>..." >&2
    exit 2
fi
tree=$(cd "$1" && pwd)
shift
jobs=${JOBS:-3}

hashes() {
    (cd "$tree/data" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

if [ ! -d "$tree/data" ]; then
    echo "$tree/data does not exist: build the tree first" >&2
    exit 2
fi
before=$(hashes)
for other in "$@"; do
    other=$(cd "$other" && pwd)
    if [ ! -f "$other/build.ninja" ]; then
        echo "$other is not configured" >&2
        exit 2
    fi
    echo "building the data of $other"
    rm -f "$other"/data/*.data "$other"/data/data/*.data
    cmake --build "$other" -j "$jobs" --target system_data engine_data ui_data intro_data level_data
done
after=$(hashes)

if [ "$before" != "$after" ]; then
    echo "the data of $tree changed:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    exit 1
fi
echo "the data of $tree is untouched ($(echo "$after" | wc -l) files)"
