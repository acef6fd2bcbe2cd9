#!/bin/bash
# Builds every data file a build tree ships twice from the same sources, with
# the tree's own data tools, and compares the two builds byte for byte.
#
#   scripts/check-data-reproducible.sh <tree> [jobs]
#
# Each file is built by a process of its own, with address randomisation on
# (the check refuses to run without it) and the heap's fresh memory filled
# with another byte in each build, so that a byte the tools never wrote (a
# record's padding, say) shows as a difference. Exit 0 when every file
# matches; otherwise the differing files and their first differing bytes are
# listed and the exit code is 1. The builds are kept in
# <tree>/data-reproducible/ for a look.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "$1" && pwd)
jobs=${2:-2}
content=$root/content
work=$tree/data-reproducible

if [ "$(cat /proc/sys/kernel/randomize_va_space)" = 0 ]; then
    echo "address randomisation is off (kernel.randomize_va_space = 0)" >&2
    exit 2
fi
# ADDR_NO_RANDOMIZE (setarch -R) is handed down to every child.
if (( 0x$(cat /proc/self/personality) & 0x0040000 )); then
    echo "address randomisation is off for this process (setarch -R)" >&2
    exit 2
fi
for tool in engine-data ui-data level-builder; do
    if [ ! -x "$tree/$tool" ]; then
        echo "$tree/$tool is not built" >&2
        exit 2
    fi
done

# One build of one file into <build>: the build's name, the output file's
# name, then the tool's arguments with OUT standing for <build>.
build_one() {
    local build=$1 name=$2
    shift 2
    local folder=$work/$build
    local run=$work/runs/$build-$name
    mkdir -p "$run"
    local fill=1
    [ "$build" = a ] || fill=254
    local arguments=("${@//OUT/$folder}")
    # The tools log into their working folder: each run has its own.
    if ! (cd "$run" && MALLOC_PERTURB_=$fill \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_fill_byte=$fill:max_malloc_fill_size=1073741824" \
            "${arguments[@]}" >"$run/output.txt" 2>&1); then
        echo "$build: building $name failed:" >&2
        cat "$run/output.txt" >&2
        return 1
    fi
}
export -f build_one
export work

rm -rf "$work"
mkdir -p "$work/a/data" "$work/b/data"
{
    for build in a b; do
        echo "$build engine.data $tree/engine-data $content/engine OUT/engine.data"
        echo "$build menu.data $tree/ui-data $content OUT"
        echo "$build intro.data $tree/ui-data --intro $content OUT"
        for level in "$content"/levels/*.level; do
            name=$(basename "$level" .level)
            echo "$build $name.data $tree/level-builder $level OUT/data/$name.data"
        done
    done
} | xargs -P "$jobs" -L 1 bash -c 'build_one "$@"' build_one

different=0
files=0
while IFS= read -r file; do
    files=$((files + 1))
    if ! cmp -s "$work/a/$file" "$work/b/$file"; then
        different=$((different + 1))
        count=$(cmp -l "$work/a/$file" "$work/b/$file" 2>/dev/null | wc -l || true)
        echo "$file differs in $count bytes; the first (offset, octal bytes):"
        cmp -l "$work/a/$file" "$work/b/$file" 2>&1 | head -8 || true
    fi
done < <(cd "$work/a" && find . -type f -name '*.data' | sort)

expected=$((4 + $(ls "$content"/levels/*.level | wc -l)))
if [ "$files" -ne "$expected" ]; then
    echo "$files data files built, $expected expected" >&2
    exit 1
fi
if [ "$different" -ne 0 ]; then
    echo "$different of $files data files differ between two builds" >&2
    exit 1
fi
echo "$files data files built twice: identical"
