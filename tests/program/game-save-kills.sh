#!/bin/bash
# A program saving its game over and over is killed outright (SIGKILL) at
# random moments while it saves; after every kill the save file must be the
# old file or a whole new one, compared by their hashes. The program runs a
# start-up script of its own: the data folder, then "game.save" of the menu
# state (no level, nothing drawn) many times over the same file.
#
#     tests/program/game-save-kills.sh PROGRAM [KILLS]
#
# The kills are drawn over the saving itself, as a first run that is not
# killed measured it: from the first save (of another file) to the last. The
# program saves that file a third as many times as game.sav first, so that
# the kills before game.sav's first save do not all fall in the time it takes
# to see that the saving began; the waits do not start a process, which
# takes long on a loaded machine. The window is cut into one stretch per kill
# and each kill lands at a random moment of its own stretch: every run has
# kills before the first save of game.sav, during its saves and between
# them. A kill that comes after the saving ended (the first run was slower)
# still checks the file, and the window shrinks to that moment for the kills
# after it. What each kill hit is told by the files it left: the old file or
# the new one, and the writer's temporary file while a save was under way.
set -euo pipefail

program="$(realpath "$1")"
kills="${2:-20}"
saves=100
leading=$((saves / 3))

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/system" "$work/tmp" "$work/config" "$work/documents" "$work/share"
# The first save of a run still finds the game parameters' network control
# id unset (-1); from the second on it is 0, a field loading ignores. The
# saves to another file first make every save of game.sav the same bytes.
{
    echo 'system.directory "."'
    for ((i = 0; i < leading; ++i)); do
        echo 'game.save "first.sav"'
    done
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
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# Waits a number of milliseconds: a read of a pipe nothing writes to, until
# its timeout.
mkfifo "$work/never"
exec {never}<>"$work/never"
pause_ms() { read -r -t "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))" -u "$never" || true; }

# Waits until the program has made the file, bounded only by what a hang
# would reach; fails when the program ended without it.
wait_for_file() {
    local limit=$((SECONDS + 60))
    while [[ ! -e "$1" ]]; do
        if ! kill -0 "$child" 2>/dev/null || ((SECONDS > limit)); then
            echo "the program never wrote $(basename "$1")"
            cat "$work/system.log.js" 2>/dev/null || true
            exit 1
        fi
        pause_ms 1
    done
}

# One whole run gives the new file and the saving's span (the program's exit,
# leak check included, comes after it and is no part of it).
run_program &
child=$!
wait_for_file "$work/first.sav"
begin="$(now_ms)"
wait_for_file "$work/game.sav"
first=$(($(now_ms) - begin))
wait_for_file "$work/done.sav"
span=$(($(now_ms) - begin))
wait "$child" || true
new_hash="$(hash_of "$work/game.sav")"
echo "the saving takes ${span} ms; game.sav is first there after ${first} ms"

head -c 5000 /dev/urandom >"$work/old.sav"
old_hash="$(hash_of "$work/old.sav")"
before=0 during_first=0 during=0 between=0 after=0
for ((kill = 1; kill <= kills; ++kill)); do
    cp "$work/old.sav" "$work/game.sav"
    rm -f "$work/system.log.js" "$work/first.sav" "$work/done.sav" "$work/game.sav.tmp"
    # This kill's stretch of the window.
    stretch=$((span / kills > 1 ? span / kills : 1))
    delay=$(((kill - 1) * span / kills + RANDOM % stretch))
    run_program &
    child=$!
    wait_for_file "$work/first.sav"
    pause_ms "$delay"
    kill -KILL "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
    found="$(hash_of "$work/game.sav")"
    if [[ "$found" == "$old_hash" ]]; then
        if [[ -e "$work/game.sav.tmp" ]]; then
            during_first=$((during_first + 1))
        else
            before=$((before + 1))
        fi
    elif [[ "$found" == "$new_hash" ]]; then
        if [[ -e "$work/done.sav" ]]; then
            after=$((after + 1))
            span=$((delay > 1 ? delay : 1))
        elif [[ -e "$work/game.sav.tmp" ]]; then
            during=$((during + 1))
        else
            between=$((between + 1))
        fi
    else
        echo "kill $kill after ${delay} ms: game.sav is neither the old file nor a whole new one ($(stat -c %s "$work/game.sav") bytes)"
        exit 1
    fi
done
echo "$kills kills: the old file $((before + during_first)) times (before the first save $before, during it $during_first)," \
    "a whole new one $((during + between + after)) times (during a later save $during, between saves $between," \
    "after the last $after)"
