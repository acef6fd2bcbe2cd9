#!/bin/bash
# Writes fuzz inputs in the text form kept under fuzz/corpus/ (lowercase hex,
# 32 bytes a line, '#' comment lines on top); the build turns them back into
# bytes with tools/fuzz-inputs.
#
#   scripts/fuzz-input-to-text.sh <target> <file> [comment]
#       writes fuzz/corpus/<target>/<name of file>.hex from a crash file or
#       any other input (a reproducer found by make fuzz, say).
#   scripts/fuzz-input-to-text.sh --all
#       converts every file under fuzz/corpus/ not yet in the text form, in
#       place (same name, .hex added), and in git: the text is added, the
#       raw file removed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
corpus="$root/fuzz/corpus"

# What an input is, from the name the fuzzer or our seed writer gave it.
describe() {
    local name=$1
    case "$name" in
        seed-*) echo "seed from our own writers: ${name#seed-}" ;;
        cover-*) echo "kept from a fuzz run: reaches code the seeds do not" ;;
        crash-*) echo "reproducer of a crash, since fixed" ;;
        timeout-*) echo "reproducer of a hang, since fixed" ;;
        slow-*) echo "reproducer of a slow input, since fixed" ;;
        leak-*) echo "reproducer of a leak, since fixed" ;;
        oom-*) echo "reproducer of running out of memory, since fixed" ;;
        *) echo "saved input" ;;
    esac
}

# write_text <input> <output.hex> <target> [comment]
write_text() {
    local input=$1 output=$2 target=$3 comment=${4:-}
    [ -n "$comment" ] || comment=$(describe "$(basename "$input")")
    local size
    size=$(wc -c <"$input")
    {
        echo "# $target: $comment"
        echo "# $size bytes"
        od -An -v -tx1 -w32 "$input" | tr -d ' '
    } >"$output.tmp"
    mv "$output.tmp" "$output"
}

if [ "${1:-}" = "--all" ]; then
    in_git=false
    git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=true
    converted=0
    while IFS= read -r -d '' input; do
        target=$(basename "$(dirname "$input")")
        write_text "$input" "$input.hex" "$target"
        if $in_git && git -C "$root" ls-files --error-unmatch "$input" >/dev/null 2>&1; then
            git -C "$root" rm -q "$input"
        else
            rm "$input"
        fi
        if $in_git; then git -C "$root" add "$input.hex"; fi
        echo "${input#"$root"/}.hex"
        converted=$((converted + 1))
    done < <(find "$corpus" -mindepth 2 -maxdepth 2 -type f ! -name '*.hex' -print0 | sort -z)
    echo "$converted inputs converted"
    exit 0
fi

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 <target> <file> [comment] | $0 --all" >&2
    exit 2
fi
target=$1 input=$2
[ -f "$input" ] || { echo "$0: no such file: $input" >&2; exit 1; }
[ -d "$corpus/$target" ] || [ -f "$root/fuzz/targets/$target.cpp" ] || [ -f "$root/fuzz/updater/targets/$target.cpp" ] \
    || { echo "$0: no fuzz target named $target" >&2; exit 1; }
mkdir -p "$corpus/$target"
output="$corpus/$target/$(basename "$input").hex"
write_text "$input" "$output" "$target" "${3:-}"
echo "${output#"$root"/}"
