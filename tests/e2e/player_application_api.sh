#!/usr/bin/env bash
# The Application and Debug script API inside tavix-player: the e2e test scripts ask what a game asks and log the
# answers; this test reads them from the log. A second Data folder lets an exception escape every script frame,
# first on a script thread, then on the main thread, where the player must log the chain and stop.
set -uo pipefail
player="$1"
data="$2"
fatal_data="$3"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
fatal_bundle="$(make_bundle "$player" "$fatal_data")" || exit 1
trap 'rm -rf "$bundle" "$fatal_bundle"' EXIT

# --- The application's answers, levels, the log callback and traces ---
run_bundle "$bundle" 60 --frames 16 --virtual-time --input-trace
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

expect_line "ApplicationProbe: platform 8 isEditor False isPlaying True" "platform and play state"
version="$(sed -n 's/^Initialize engine version: //p' <<<"$output" | head -n 1)"
[ -n "$version" ] || fail "the player printed no engine version at start-up"
expect_line "ApplicationProbe: tavixVersion $version" "the version scripts read is the one printed at start-up"
expect_line "ApplicationProbe: loadedLevelName Boot" "the first level's name"
# The persistent data folder is the application's documents folder, made when first asked for.
documents="$(sed -n 's/^ApplicationProbe: persistentDataPath //p' <<<"$output")"
[ -n "$documents" ] && [ -d "$documents" ] || fail "no persistent data folder: '$documents'"
[ "$(basename "$documents")" = "Documents" ] || fail "the persistent data folder is not the documents folder: $documents"

# An unknown level: the error with index -1, null, and nothing queued (the only load is the arena's).
expect_line "Level 'NoSuchLevel' (-1) couldn't be loaded because it has not been added to the build settings." \
    "the unknown level's error"
expect_line "ApplicationProbe: unknown level gives null" "null for an unknown level"
# "aRENA" loads the arena, whose objects wake in the next frame before the probe's first update of that frame.
expect_line "LevelProbe: awake after 1 probe updates" "the level in place before the next frame's scripts"
[ "$(grep -c "^LevelProbe: " <<<"$output")" -eq 1 ] || fail "the arena loaded other than once"
expect_line "ApplicationProbe: loadedLevelName Boot" "an additive load keeps the loaded level's name"

# The log callback gets message and log type; an exception entry its script-facing trace; null turns it off.
expect_line "ApplicationProbe: callback saw \"through the callback\" type 2" "the log callback"
expect_line "ApplicationProbe: exception entry type 4" "the exception entry's log type"
for method in Inner Middle Outer; do
    expect_line "ApplicationProbe: exception trace: E2E.ThrowingChain:$method ()" "the trace names $method"
done
inner_at="$(grep -n "exception trace: E2E.ThrowingChain:Inner" <<<"$output" | cut -d: -f1)"
outer_at="$(grep -n "exception trace: E2E.ThrowingChain:Outer" <<<"$output" | cut -d: -f1)"
[ "$inner_at" -lt "$outer_at" ] || fail "the trace does not run from Inner out to Outer"
expect_line "ApplicationProbe: entries after removal 0" "null log callback turns the forwarder off"
expect_line "ApplicationProbe: native callback saw \"through the native callback\" type 2 with a trace text" \
    "the log callback over a native function"
expect_line "ApplicationProbe: asynchronous callback saw \"asynchronous entry\" type 1" \
    "the log callback through BeginInvoke and EndInvoke"
expect_line "ApplicationProbe: settings GameId 4102 Region north" "static properties of a class found by name"

# OpenURL with a text that is no URL opens nothing, and no shell ever ran it.
grep -qF 'OpenURL: not a URL, nothing opened: "not a url; touch /tmp/tavix-e2e-url-was-run"' <<<"$output" ||
    fail "OpenURL did not refuse a text that is no URL"
[ ! -e /tmp/tavix-e2e-url-was-run ] || fail "the text given to OpenURL ran as a command"

# Frame rates 30, 45 and 0: display-link intervals 2, 1 and 1, read from the game time of the frames that follow
# each change (virtual time: one refresh is 1/60 s).
awk '
    /^ApplicationProbe: set_targetFrameRate / { rate[++sets] = $3; at[sets] = count }
    /^input frame [0-9]+: time / { times[++count] = $5 }
    END {
        if (sets != 3) { print "saw " sets " frame-rate changes"; exit 1 }
        split("2 1 1", want, " ")
        for (i = 1; i <= 3; ++i) {
            a = at[i] + 2
            if (a + 1 > count) { print "too few frames after rate " rate[i]; exit 1 }
            interval = (times[a + 1] - times[a]) * 60
            printf "rate %s: interval %.3f\n", rate[i], interval
            if (interval < want[i] - 0.2 || interval > want[i] + 0.2) { print "rate " rate[i] " wants " want[i]; exit 1 }
        }
    }' <<<"$output" || fail "display-link intervals do not follow the target frame rate"

# --- An exception no script caught ---
run_bundle "$fatal_bundle" 60 --frames 5 --virtual-time
[ "$status" -eq 124 ] && fail "the fatal run timed out"
[ "$status" -gt 128 ] && fail "the fatal run died on a signal instead of stopping"
[ "$status" -ne 0 ] || fail "the player went on after an unhandled exception on the main thread"
# On the script thread the handler logs the exception and returns; the thread and the player go on.
grep -qxF "Unhandled Exception: System.InvalidOperationException: deep failure" <<<"$output" ||
    fail "the script thread's exception was not logged"
expect_line "UnhandledThrower: the script thread's handler returned" "the handler returns on another thread"
# On the main thread: the chain with its two titles, in order, then the stop before anything else runs.
outer_line="$(grep -nxF "Unhandled Exception: System.ArgumentException: while wrapping" <<<"$output" | cut -d: -f1)"
inner_line="$(grep -nF "Inner Exception: System.InvalidOperationException: deep failure" <<<"$output" | tail -n 1 | cut -d: -f1)"
[ -n "$outer_line" ] || fail "the main thread's exception was not logged with the first title"
[ -n "$inner_line" ] && [ "$inner_line" -gt "$outer_line" ] || fail "the inner exception was not logged with the second title"
grep -qF "UnhandledThrower: the main thread went on" <<<"$output" && fail "the main thread ran on after the stop"
grep -qF "applicationWillTerminate" <<<"$output" && fail "the fatal stop shut the application down"
echo "PASS"
