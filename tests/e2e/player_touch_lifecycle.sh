#!/usr/bin/env bash
# tavix-player fed by a touch script shows, frame by frame, the touches and the mouse they emulate; on virtual
# time its game time is the same on every run; and the lifecycle signals reach the application controller.
# Always headless: no display is needed.
set -uo pipefail
player="$1"
data="$2"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
cp -r "$data" "$bundle/Data"
export XDG_DATA_HOME="$bundle/home"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER


run_player() { (cd "$bundle" && timeout 60 ./tavix-player --screen 200x120@2 --headless "$@" 2>&1); }

# --- A tap, a drag and a two-finger hold, replayed ---
output="$(run_player --frames 16 --virtual-time --touch-script "$script_dir/data/touches.txt" --input-trace)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "touch replay: exit status $status"

# The input frame whose touch line matches (the first one).
frame_of() {
    awk -v want="$1" 'index($0, "input frame ") == 1 && index($0, want) { sub(/^input frame /, ""); sub(/:.*/, ""); print; exit }' <<<"$output"
}
expect() {
    grep -qxF -- "input frame $1: $2" <<<"$output" || fail "frame $1 lacks: $2"
}
refuse() {
    grep -qxF -- "input frame $1: $2" <<<"$output" && fail "frame $1 has: $2"
    return 0
}
far="(3.40282e+38,3.40282e+38)"

# The tap at the points (30, 30): the pixels (60, 180) from the bottom left; GUI events measure y from the top.
tap="$(frame_of "| finger 0 began (60,180) taps 1")"
[ -n "$tap" ] || fail "the tap never began"
expect "$tap" "touches 1 down 1 | finger 0 began (60,180) taps 1"
expect "$tap" "mouse (60,180) delta (60,180) keys 323 down 324 up 325 up"
expect "$tap" "event move button 0 at (60,60) delta (60,180) clicks 1"
expect "$tap" "event down button 0 at (60,60) delta (60,180) clicks 1"
lift=$((tap + 1))
expect "$lift" "touches 1 down 0 | finger 0 ended (60,180) taps 1"
expect "$lift" "mouse (60,180) delta (0,0) keys 323 up 324 up 325 up"
expect "$lift" "event up button 0 at (60,60) delta (0,0) clicks 1"
expect "$lift" "event up button 0 at $far delta (0,0) clicks 0"
refuse "$lift" "event down button 0 at (60,60) delta (0,0) clicks 1"

# The drag from (150, 90) to (190, 90): a drag event with button 0 for each move.
drag="$(frame_of "| finger 0 began (300,60) taps 1")"
[ -n "$drag" ] || fail "the drag never began"
expect "$drag" "event down button 0 at (300,180) delta (240,-120) clicks 1"
expect "$((drag + 1))" "touches 1 down 1 | finger 0 moved (340,60) taps 1"
expect "$((drag + 1))" "event drag button 0 at (340,180) delta (40,0) clicks 1"
expect "$((drag + 2))" "event drag button 0 at (380,180) delta (40,0) clicks 1"
expect "$((drag + 3))" "mouse (380,60) delta (0,0) keys 323 up 324 up 325 up"

# Two fingers held for three frames: buttons 0 and 1 down at their mean, no events while they rest.
hold="$(frame_of "| finger 0 began (120,120) taps 1 | finger 1 began (200,120) taps 1")"
[ -n "$hold" ] || fail "the two-finger hold never began"
expect "$hold" "mouse (160,120) delta (-220,60) keys 323 down 324 down 325 up"
expect "$hold" "event down button 0 at (160,120) delta (-220,60) clicks 1"
expect "$hold" "event down button 1 at (160,120) delta (-220,60) clicks 1"
for rest in 1 2; do
    expect "$((hold + rest))" "touches 2 down 2 | finger 0 stationary (120,120) taps 1 | finger 1 stationary (200,120) taps 1"
    expect "$((hold + rest))" "mouse (160,120) delta (0,0) keys 323 down 324 down 325 up"
    grep -q "^input frame $((hold + rest)): event" <<<"$output" && fail "events while the fingers rest"
done
end=$((hold + 3))
expect "$end" "mouse (160,120) delta (0,0) keys 323 up 324 up 325 up"
expect "$end" "event up button 0 at (160,120) delta (0,0) clicks 1"
expect "$end" "event up button 1 at (160,120) delta (0,0) clicks 1"
[ "$(grep -c "^input frame $end: event up button 0 at $far" <<<"$output")" -eq 2 ] ||
    fail "not one far-away release per button"

# --- One clock: virtual time alone makes the game time reproducible ---
summaries=()
for run in 1 2 3; do
    summary="$(run_player --frames 60 --virtual-time | grep "^tavix-player: .* frames ran, game time ")"
    [ -n "$summary" ] || fail "run $run printed no game time"
    summaries+=("$summary")
done
printf '%s\n' "${summaries[@]}"
[ "${summaries[0]}" = "${summaries[1]}" ] && [ "${summaries[1]}" = "${summaries[2]}" ] ||
    fail "three runs on virtual time differ"
# The game time follows the virtual clock to within one display-link interval (30 frames a second).
awk '{ for (i = 1; i <= NF; ++i) { if ($i == "time") game = $(i + 1); if ($i == "clock") host = $(i + 1) } }
     END { d = host - game; if (d < 0) d = -d; if (game < 1.9 || game > 2.1 || d > 1.0 / 30 + 1e-6) exit 1 }' \
    <<<"${summaries[0]}" || fail "game time does not follow the virtual clock: ${summaries[0]}"

# --- A window, where SDL can open one: its own dummy video driver needs no display ---
output="$(cd "$bundle" && SDL_VIDEODRIVER=dummy timeout 60 ./tavix-player --screen 200x120@2 --frames 6 --virtual-time \
          --window 2>&1)"
[ $? -eq 0 ] || fail "window run: exit status not 0"
if grep -qF "tavix-player: no window could be opened" <<<"$output"; then
    echo "SKIP window run: SDL has no video device here"
else
    grep -qxF "tavix-player: showing the screen in a 200x120 window" <<<"$output" || fail "no window was opened"
    grep -qxF -- "-> applicationWillTerminate()" <<<"$output" || fail "the window run did not terminate"
fi

# --- A window on SDL's offscreen video driver: its frames draw without a GL error and show what a headless run
# shows ---
output="$(cd "$bundle" && SDL_VIDEODRIVER=offscreen timeout 60 ./tavix-player --screen 200x120@2 --frames 6 \
          --virtual-time --window --screenshot "$bundle/window.png" 2>&1)"
[ $? -eq 0 ] || fail "offscreen window run: exit status not 0"
if grep -qF "tavix-player: no window could be opened" <<<"$output"; then
    echo "SKIP offscreen window run: SDL has no offscreen video driver here"
else
    grep -qxF "tavix-player: showing the screen in a 200x120 window" <<<"$output" || fail "no offscreen window"
    grep -qF "OpenGLES error" <<<"$output" && fail "GL errors with a window open: $(grep -m1 -F "OpenGLES error" <<<"$output")"
    (cd "$bundle" && timeout 60 ./tavix-player --screen 200x120@2 --frames 6 --virtual-time --headless \
        --screenshot "$bundle/headless.png" >/dev/null 2>&1) || fail "headless run for the window's comparison"
    cmp -s "$bundle/window.png" "$bundle/headless.png" || fail "the window run presented other pixels than a headless run"
fi

# --- Lifecycle signals on real time ---
log="$bundle/run.log"
(cd "$bundle" && exec ./tavix-player --screen 200x120@2 --headless >"$log" 2>&1) &
pid=$!
wait_for() {
    local count="$1" line="$2"
    for _ in $(seq 1 600); do
        [ "$(grep -cxF -- "$line" "$log")" -ge "$count" ] && return 0
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    cat "$log"
    fail "no \"$line\" (#$count)"
}
wait_for 1 "-> applicationDidBecomeActive()"
sleep 0.3
kill -USR1 "$pid"
wait_for 1 "-> applicationDidEnterBackground()"
kill -USR2 "$pid"
wait_for 1 "WARNING -> applicationDidReceiveMemoryWarning()"
kill -USR1 "$pid"
wait_for 2 "-> applicationDidBecomeActive()"
sleep 0.2
kill -TERM "$pid"
wait_exit "$pid" 120 "$log"
cat "$log"
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM, expected 0"
lines="$(grep -e "^-> application" -e "^WARNING -> application" "$log")"
expected="-> applicationDidFinishLaunching()
-> applicationDidBecomeActive()
-> applicationWillResignActive()
-> applicationDidEnterBackground()
WARNING -> applicationDidReceiveMemoryWarning()
-> applicationWillEnterForeground()
-> applicationDidBecomeActive()
-> applicationWillResignActive()
-> applicationWillTerminate()"
[ "$lines" = "$expected" ] || fail "lifecycle lines out of order:
$lines"
echo "PASS"
