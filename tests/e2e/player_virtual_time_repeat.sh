#!/usr/bin/env bash
# Runs on --virtual-time repeat to the byte on a busy machine: five sessions (game services with a 0.1 s request
# latency, an animated procedural texture, a script-message file with f1, f2, f3 and lines out of time order,
# notifications on a --date, the game's default scene with a touch script) each run 10 times, side by side, while
# every processor is kept loaded: by the sessions, and by a busy loop a core where fewer sessions than cores are
# left. Every run of a session starts at the same bundle path from a fresh copy of the same bundle files and the
# same HOME, so only timing can tell runs apart; each run's logs, screenshots and every file it leaves in the bundle
# or under HOME (preferences, the game-services store, caches) must be the bytes of the session's first run. A
# difference names the session, the run, the file and the first differing line, pixel or byte. The first run of
# each session must also show what the session is for (the completions, the messages, the notifications, the
# touches, the animated colour), so a session that does nothing cannot pass by repeating nothing.
set -uo pipefail
player="$1"          # tavix-player (the game's scripts)
api_player="$2"      # tavix-player-script-api (the e2e probes)
tool="$3"            # tavix-data
game_data="$4"       # the game's Data folder
services_data="$5"   # Data for E2E.GameServicesProbe
services_file="$6"   # the game-services fixture
procedural="$7"      # the animated procedural level's description
messages_data="$8"   # Data for E2E.MessageProbe
notifications_data="$9"
touches="${10}"      # a touch script for a 200 x 120 point screen
source "$(dirname "$0")/lib.sh"

# A developer chasing a difference can change the count of runs and the sessions run.
runs="${TAVIX_REPEAT_RUNS:-10}"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER XDG_DATA_HOME

work="$(mktemp -d)" || fail "no temporary folder"
burners=()
session_pids=()
# Ends the busy loops, the sessions and the players they run (each session keeps its running player's pid in a
# file), by their ids.
stop_all() {
    local pid file
    for pid in "${burners[@]}" "${session_pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    burners=()
    session_pids=()
    for file in "$work"/*/player.pid; do
        [ -f "$file" ] && kill -TERM "$(cat "$file")" 2>/dev/null
    done
    return 0
}
trap 'stop_all; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

all_sessions=(game_services procedural script_messages notifications default_scene)
read -r -a sessions <<<"${TAVIX_REPEAT_SESSIONS:-${all_sessions[*]}}"
declare -A binaries=([game_services]="$api_player" [procedural]="$player" [script_messages]="$api_player"
                     [notifications]="$api_player" [default_scene]="$player")
# A session's pristine files: its Data and inputs. Each run gets a fresh copy of them at the session's one bundle
# path, so paths in logs and files are the same in every run.
pristine() { echo "$work/$1/pristine"; }
for session in "${all_sessions[@]}"; do
    mkdir -p "$work/$session/pristine" || fail "no folder for $session"
done
cp -R "$services_data" "$(pristine game_services)/Data" || fail "cannot copy $services_data"
# The services file names its images beside itself.
cp "$(dirname "$services_file")"/*.png "$(pristine game_services)/" || fail "no images of the services file"
python3 - "$services_file" "$(pristine game_services)/services.json" <<'PY' || fail "no services file"
import json, sys
services = json.load(open(sys.argv[1]))
services["latencySeconds"] = 0.1
json.dump(services, open(sys.argv[2], "w"), indent=1)
PY

built="$(level_bundle "$player" "$tool" "$procedural")" || fail "no procedural level"
mv "$built/Data" "$(pristine procedural)/Data" || fail "cannot move the procedural level"
rm -rf "$built"

cp -R "$messages_data" "$(pristine script_messages)/Data" || fail "cannot copy $messages_data"
# f-lines listed 3, 1, 2 and timed lines listed late before early; times lie between the refreshes.
{
    echo "# when, object, method, kind, value: separated by tabs"
    echo $'f3\tRight\tOnText\ttext\tthird frame'
    echo $'0.41\tLeft\tOnFloat\tfloat\t0.25'
    echo $'f1\tLeft\tOnText\ttext\tfirst frame'
    echo $'0.21\tRight\tOnInt\tint\t21'
    echo $'f2\tLeft\tOnInt\tint\t2'
    echo $'0.11\tLeft\tOnText\ttext\tearly'
} >"$(pristine script_messages)/messages.txt"

cp -R "$notifications_data" "$(pristine notifications)/Data" || fail "cannot copy $notifications_data"
printf '%s' '{"aps":{"alert":"Remote hi","badge":5,"sound":"ding.caf"},"level":7}' \
    >"$(pristine notifications)/timed.json"
printf '%s' '{"aps":{"alert":{"body":"From launch","show-view":false}},"campaign":"spring"}' \
    >"$(pristine notifications)/launch.json"

cp -R "$game_data" "$(pristine default_scene)/Data" || fail "cannot copy $game_data"
# The session plays the game's boot scene itself: its mainData is built again from the staged description without
# the boot loader, which would go on into the account start-up and the publisher SDK's own store.
python3 - "$(dirname "$game_data")/content/stage/mainData.json" "$work/default_main.json" <<'PY' || fail "no boot scene"
import json, sys
main = json.load(open(sys.argv[1]))
scripts = {"@" + o["id"] for o in main["objects"]
           if o["class"] == "MonoScript" and o.get("fields", {}).get("m_ClassName") == "BootLoader"}
owners = {o["fields"]["m_GameObject"] for o in main["objects"] if o.get("fields", {}).get("m_Script") in scripts}
dropped = {ref[1:] for ref in scripts | owners}
for o in main["objects"]:
    if "@" + o.get("id", "") in owners:
        dropped |= {c["component"][1:] for c in o["fields"]["m_Component"]}
main["objects"] = [o for o in main["objects"] if o.get("id") not in dropped]
json.dump(main, open(sys.argv[2], "w"))
PY
(cd "$(dirname "$game_data")/content/stage" && "$tool" build "$work/default_main.json" "$(pristine default_scene)/Data/mainData") \
    >/dev/null || fail "tavix-data could not build the boot scene without its loader"
cp "$touches" "$(pristine default_scene)/touches.txt" || fail "no touch script"

# Every run's HOME starts as this one. A fresh home's push-service device token is random, so the home holds one:
# the device is the same in every run.
home_template="$work/home"
mkdir -p "$home_template/.local/share/tavix/tavix-player/Library" || fail "no home"
printf '%s' "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210" \
    >"$home_template/.local/share/tavix/tavix-player/Library/.device_token"

# session_steps SESSION BUNDLE: the player runs of one run of the session, one a line: a name, then the player's
# arguments besides --headless, --virtual-time and --screenshot. Each step leaves NAME.log and NAME.png in the
# bundle. Only a procedural run's last frame shows which generation its upload took, so that session has three
# steps, of 14, 15 and 16 frames, each ending on a frame that sends a new time (the clock's 0.04 s is above the
# material's 25 ms). The game-services store records the date of each report, so that session fixes the device's
# date, as any run that keeps dates must to repeat (without --date a virtual-time run starts from the system's).
session_steps() {
    local bundle="$2"
    case "$1" in
        game_services) echo "run --screen 160x120@1 --frames 60 --date 2030-01-01T00:00:00Z" \
                            "--game-services $bundle/services.json" ;;
        procedural) for frames in 14 15 16; do
                        echo "frames$frames --screen 160x120@1 --frames $frames --frame-clock 0.04"
                    done ;;
        script_messages) echo "run --screen 160x120@1 --frames 16 --script-messages $bundle/messages.txt" ;;
        notifications) echo "run --screen 160x120@1 --frames 75 --date 2030-01-01T00:00:00Z" \
                            "--remote-notification 1.0:$bundle/timed.json" \
                            "--remote-notification launch:$bundle/launch.json" ;;
        default_scene) echo "run --screen 200x120@2 --frames 18 --touch-script $bundle/touches.txt --input-trace" ;;
    esac
}
# What the first run of each session must show, one extended regular expression a line of its log.
declare -A shows=(
    [game_services]='^GameServices: frame [0-9]+ authenticated true G:1001 Ayla$
^GameServices: frame [0-9]+ friends true 2$
^GameServices: frame [0-9]+ description ach.first_steps .* image true$
^GameServices: frame [0-9]+ achievements 0$
^GameServices: frame [0-9]+ progress true$
^Achievement completed: First Steps$'
    [procedural]='^tavix-player: 16 frames ran, '
    [script_messages]="^Message: Left frame [0-9]+ OnText 'first frame'$
^Message: Left frame [0-9]+ OnInt 2$
^Message: Right frame [0-9]+ OnText 'third frame'$
^Message: Left frame [0-9]+ OnText 'early'$
^Message: Right frame [0-9]+ OnInt 21$
^Message: Left frame [0-9]+ OnFloat 0.25$"
    [notifications]="^Notifications: scheduled after scheduling 3$
^Notifications: frame [0-9]+ received local '.*' badge 3 
^Notifications: frame [0-9]+ received remote 'Remote hi' action true badge 5 
^Notifications: frame 1 received remote 'From launch' "
    [default_scene]='^input frame [0-9]+: touches 1 down 0 \| finger 0 ended 
^input frame [0-9]+: touches 1 down 1 \| finger 0 moved 
^input frame [0-9]+: touches 2 down 2 \| finger 0 began .* \| finger 1 began '
)

# procedural_colour SCREENSHOT: the animated material on the quad, its red the time it was last sent (above 0 once
# the clock has moved), green 0.25 and blue 0.75.
procedural_colour() {
    E2E_DIR="$(dirname "$0")" python3 - "$1" <<'PY'
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
red, green, blue = rows[height // 2][width // 2 * 4:width // 2 * 4 + 3]
if red == 0 or (green, blue) != (round(0.25 * 255), round(0.75 * 255)):
    sys.exit(f"the quad's middle is {(red, green, blue)}, not the animated colour")
PY
}

# first_pixel PNG_A PNG_B: the first pixel, row by row from the top, where two screenshots of one size differ.
first_pixel() {
    E2E_DIR="$(dirname "$0")" python3 - "$1" "$2" <<'PY'
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
(width, height, a), (other_width, other_height, b) = load(sys.argv[1]), load(sys.argv[2])
if (width, height) != (other_width, other_height):
    sys.exit(1)
for y in range(height):
    for x in range(width):
        if a[y][x * 4:x * 4 + 4] != b[y][x * 4:x * 4 + 4]:
            print(f"pixel ({x}, {y}) from the top left: first run RGBA {tuple(a[y][x * 4:x * 4 + 4])},"
                  f" this run {tuple(b[y][x * 4:x * 4 + 4])}")
            sys.exit(0)
sys.exit(1)
PY
}

# first_row DATABASE_A DATABASE_B: the first differing line of two SQLite stores' dumps (nothing when the dumps
# match or a file is no store).
first_row() {
    python3 - "$1" "$2" <<'PY'
import sqlite3, sys
def dump(path):
    if open(path, "rb").read(16) != b"SQLite format 3\0":
        sys.exit(1)
    connection = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    return list(connection.iterdump())
a, b = dump(sys.argv[1]), dump(sys.argv[2])
for number, (first, this) in enumerate(zip(a, b), 1):
    if first != this:
        print(f"dump line {number}: first run '{first}', this run '{this}'")
        sys.exit(0)
sys.exit(1)
PY
}

# first_difference FILE_A FILE_B: the first differing pixel of two screenshots, row of two stores or line of two
# text files, or else the first differing byte.
first_difference() {
    local a="$1" b="$2" where byte line pixel row
    where="$(cmp -- "$a" "$b" 2>&1 | head -1)"
    case "$where" in
        *"EOF on"*) echo "$where (the other file goes on)"; return ;;
    esac
    byte="$(sed -n 's/.* byte \([0-9]*\), line \([0-9]*\).*/\1/p' <<<"$where")"
    line="$(sed -n 's/.* byte \([0-9]*\), line \([0-9]*\).*/\2/p' <<<"$where")"
    if [ "${a##*.}" = png ] && pixel="$(first_pixel "$a" "$b")"; then
        echo "$pixel"
    elif row="$(first_row "$a" "$b" 2>/dev/null)"; then
        echo "$row"
    elif grep -qI . "$a" && grep -qI . "$b"; then
        echo "line $line: first run '$(sed -n "${line}p" "$a")', this run '$(sed -n "${line}p" "$b")'"
    else
        echo "byte $byte: first run $(od -An -tx1 -j $((byte - 1)) -N 8 "$a" | tr -s ' '), this run" \
             "$(od -An -tx1 -j $((byte - 1)) -N 8 "$b" | tr -s ' ')"
    fi
}

# compare_runs SESSION RUN: the run's files against the first run's; prints each difference, returns 1 on any.
compare_runs() {
    local session="$1" run="$2" first="$work/$1/run1" this="$work/$1/run$2" file listed differ=0
    listed="$(diff <(cd "$first" && find . -type f | sort) <(cd "$this" && find . -type f | sort))"
    if [ -n "$listed" ]; then
        echo "DIFFERENT: $session run $run: other files than the first run's:"
        sed -n 's/^< \.\//    only in the first run: /p; s/^> \.\//    only in this run: /p' <<<"$listed"
        differ=1
    fi
    while IFS= read -r file; do
        [ -f "$this/$file" ] || continue
        cmp -s -- "$first/$file" "$this/$file" && continue
        echo "DIFFERENT: $session run $run: ${file#./}: $(first_difference "$first/$file" "$this/$file")"
        differ=1
    done < <(cd "$first" && find . -type f | sort)
    return $differ
}

# run_session SESSION: the session's runs one after another at one bundle path, each from the pristine files and
# the home template; keeps the first run's files in SESSION/run1 and compares every later run's with them. Exits 1
# when a run differs or the first shows less than it must.
run_session() {
    local session="$1" bundle="$work/$1/bundle" run status failed=0 started=$SECONDS pattern output name step
    local steps=() arguments
    mapfile -t steps < <(session_steps "$session" "$bundle")
    for ((run = 1; run <= runs; run++)); do
        kill -0 $$ 2>/dev/null || exit 1
        rm -rf "$bundle"
        cp -R "$(pristine "$session")" "$bundle" || fail "cannot copy the $session files"
        ln -f "${binaries[$session]}" "$bundle/tavix-player" 2>/dev/null ||
            cp "${binaries[$session]}" "$bundle/tavix-player" || fail "cannot copy ${binaries[$session]}"
        cp -R "$home_template" "$bundle/home" || fail "cannot copy the home"
        for step in "${steps[@]}"; do
            read -r name arguments <<<"$step"
            read -r -a arguments <<<"$arguments"
            (cd "$bundle" && HOME="$bundle/home" exec timeout 120 ./tavix-player --headless --virtual-time \
                "${arguments[@]}" --screenshot "$bundle/$name.png" >"$bundle/$name.log" 2>&1) &
            echo $! >"$work/$session/player.pid"
            wait $!
            status=$?
            rm -f "$work/$session/player.pid"
            if [ "$status" -ne 0 ]; then
                cat "$bundle/$name.log"
                expect_status "$status" 0 "$session run $run ($name)"
            fi
        done
        rm -f "$bundle/tavix-player"
        mv "$bundle" "$work/$session/run$run"
        if [ "$run" -eq 1 ]; then
            output="$(cd "$work/$session/run1" && for step in "${steps[@]}"; do cat "${step%% *}.log"; done)"
            echo "-- $session: the first run's logs"
            echo "$output"
            expect_clean_log
            for step in "${steps[@]}"; do
                name="${step%% *}"
                [ -f "$work/$session/run1/$name.png" ] || fail "$session: no screenshot of $name"
                if [ "$session" = procedural ] && ! procedural_colour "$work/$session/run1/$name.png"; then
                    echo "MISSING: procedural: $name.png does not show the animated colour"
                    failed=1
                fi
            done
            while IFS= read -r pattern; do
                grep -qE -- "$pattern" <<<"$output" ||
                    { echo "MISSING: $session: no line of the first run matches '$pattern'"; failed=1; }
            done <<<"${shows[$session]}"
            echo "-- $session: the first run's files"
            (cd "$work/$session/run1" && find . -type f | sort | xargs sha256sum)
        else
            compare_runs "$session" "$run" || failed=1
            rm -rf "$work/$session/run$run"
        fi
    done
    echo "-- $session: $runs runs in $((SECONDS - started)) s"
    exit $failed
}

# Every core stays loaded: by a session's runs, or by a busy loop where fewer sessions than cores are left. A busy
# loop ends by itself should this script be killed without its traps.
cores="$(nproc)"
start_burner() {
    (while kill -0 $$ 2>/dev/null; do for ((i = 0; i < 200000; i++)); do :; done; done) &
    burners+=($!)
}

# The sessions run side by side, each at its own bundle path; their reports follow in order.
declare -A session_of=()
for session in "${sessions[@]}"; do
    run_session "$session" >"$work/$session/report" 2>&1 &
    session_pids+=($!)
    session_of[$!]="$session"
done
for ((core = ${#session_pids[@]}; core < cores; core++)); do
    start_burner
done
echo "-- ${#session_pids[@]} sessions and ${#burners[@]} busy loops on $cores cores"
declare -A session_status=()
pending=("${session_pids[@]}")
while [ "${#pending[@]}" -gt 0 ]; do
    wait -n -p ended "${pending[@]}"
    status=$?
    session_status[${session_of[$ended]}]=$status
    left=()
    for pid in "${pending[@]}"; do
        [ "$pid" = "$ended" ] || left+=("$pid")
    done
    pending=("${left[@]}")
    # A core the ended session leaves is taken by a busy loop while sessions still run.
    if [ "${#pending[@]}" -gt 0 ] && [ $((${#pending[@]} + ${#burners[@]})) -lt "$cores" ]; then
        start_burner
    fi
done
echo "-- ${#burners[@]} busy loops in all"
session_pids=()
stop_all

failed=()
for session in "${sessions[@]}"; do
    cat "$work/$session/report"
    [ "${session_status[$session]}" -eq 0 ] || failed+=("$session")
done
echo "-- summary"
for session in "${sessions[@]}"; do
    grep "^\(DIFFERENT\|MISSING\|FAIL\): " "$work/$session/report"
done
[ "${#failed[@]}" -eq 0 ] || fail "sessions that did not repeat to the byte or show what they must: ${failed[*]}"
echo "PASS"
