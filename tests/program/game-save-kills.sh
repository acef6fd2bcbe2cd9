#!/bin/bash
# A program saving its game over and over is killed outright (SIGKILL) at
# random moments while it saves; after every kill the save file must be the
# old file or a whole new one, compared by their hashes. The program runs a
# start-up script of its own: the data folder, then "game.save" of the menu
# state (no level, nothing drawn) many times over the same file.
#
#     tests/program/game-save-kills.sh PROGRAM [KILLS]
set -euo pipefail

program="$(realpath "$1")"
kills="${2:-20}"
saves=20

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/system" "$work/tmp" "$work/config" "$work/documents" "$work/share"
# The first save of a run still finds the game parameters' network control
# id unset (-1); from the second on it is 0, a field loading ignores. One save
# to another file first makes every save of game.sav the same bytes.
{
    echo 'system.directory "."'
    echo 'game.save "first.sav"'
    for ((i = 0; i < saves; ++i)); do
        echo 'game.save "game.sav"'
    done
    echo 'game.save "done.sav"'
} >"$work/system/system.qcom"

# Run only as a background job ("run_program &"): the job becomes the
# program, so its id is the program's.
run_program() {
    cd "$work"
    exec env TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" \
        XDG_DOCUMENTS_DIR="$work/documents" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$program" >"$work/stdout.txt" 2>"$work/stderr.txt"
}

hash_of() { sha256sum "$1" | cut -d' ' -f1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The saving starts once the start-up script runs: wait for its log line,
# bounded only by what a hang would reach.
wait_for_script() {
    for ((poll = 0; poll < 6000; ++poll)); do
        grep -q '__SystemExecute(): execute' "$work/system.log.js" 2>/dev/null && return 0
        sleep 0.01
    done
    echo "the program never ran its start-up script"
    return 1
}

# One whole run gives the new file, and how long the saving takes.
run_program &
child=$!
wait_for_script
begin="$(now_ms)"
wait "$child" || true
span=$(($(now_ms) - begin))
[[ -f "$work/done.sav" ]] || { echo "the program saved nothing"; cat "$work/system.log.js"; exit 1; }
new_hash="$(hash_of "$work/game.sav")"
echo "$saves saves take ${span} ms"

head -c 5000 /dev/urandom >"$work/old.sav"
old_hash="$(hash_of "$work/old.sav")"
kept_old=0
kept_new=0
for ((kill = 1; kill <= kills; ++kill)); do
    cp "$work/old.sav" "$work/game.sav"
    rm -f "$work/system.log.js" "$work/done.sav"
    run_program &
    child=$!
    wait_for_script
    delay=$((RANDOM % (span > 1 ? span : 1)))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
    found="$(hash_of "$work/game.sav")"
    if [[ "$found" == "$old_hash" ]]; then
        kept_old=$((kept_old + 1))
    elif [[ "$found" == "$new_hash" ]]; then
        kept_new=$((kept_new + 1))
    else
        echo "kill $kill after ${delay} ms: game.sav is neither the old file nor a whole new one ($(stat -c %s "$work/game.sav") bytes)"
        exit 1
    fi
done
echo "$kills kills: the old file $kept_old times, a whole new one $kept_new times"
