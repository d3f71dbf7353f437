#!/usr/bin/env bash
# Local and remote notifications inside tavix-player on the virtual clock. The test script component
# E2E.NotificationProbe schedules three local notifications in its first frame (+2 s, +100 s, +1000 s from
# DateTime.UtcNow) and logs each frame's date and what arrived. A second run on the same home 200 s later gets the
# +100 s one through the launch options and finds only the +1000 s one scheduled. Payload files the push service
# refuses stop the player with status 2, naming the file.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"

# 2030-01-01T00:00:00Z in ticks (100 ns since 0001-01-01) and in seconds since 2001-01-01.
start_ticks=640290528000000000
start_seconds=915148800
ticks_per_second=10000000

printf '%s' '{"aps":{"alert":"Remote hi","badge":5,"sound":"ding.caf"},"level":7,"ratio":0.5,"flag":true}' \
    >"$bundle/timed.json"
printf '%s' '{"aps":{"alert":{"body":"From launch","show-view":false}},"campaign":"spring"}' >"$bundle/launch.json"

run_bundle "$bundle" 120 --frames 60 --virtual-time --date 2030-01-01T00:00:00Z \
    --remote-notification "1.0:$bundle/timed.json" --remote-notification "launch:$bundle/launch.json"
expect_status "$status" 0 "tavix-player (first run)"
expect_clean_log
expect_line "Notifications: scheduled at start 0" "a fresh home has nothing scheduled"
expect_line "Notifications: scheduled after scheduling 3" "the three notifications are scheduled"
body='Energie voll — été ✓'
expect_line "Notifications: scheduled '$body' badge 3 fire $((start_seconds + 2))" "the first, by fire date"
expect_line "Notifications: scheduled 'hundred' badge 0 fire $((start_seconds + 100))" "the second"
expect_line "Notifications: scheduled 'thousand' badge 7 fire $((start_seconds + 1000))" "the third"

# The frame a timer's delivery is seen in: the first frame whose date reaches the timer's date; when the date is
# exactly that frame's, the timer made later fires after the display link's and the next frame sees it.
arrival_frame() {
    local due="$1" made_after_display_link="$2"
    awk -v due="$due" -v later="$made_after_display_link" '
        /^Notifications: frame [0-9]+ utc / { if ($5 >= due) { print ($5 == due && later) ? $3 + 1 : $3; exit } }' \
        <<<"$output"
}
local_frame="$(arrival_frame $((start_ticks + 2 * ticks_per_second)) 1)"
[ -n "$local_frame" ] || fail "no frame reached the first notification's date"
expect_line "Notifications: frame $local_frame received local '$body' badge 3 fire $((start_seconds + 2))" \
    "the first notification in the frame its timer's date and order give"
[ "$(grep -c " received local " <<<"$output")" -eq 1 ] || fail "a notification other than the first arrived"
# The remote timer is made before launch, so it fires before a display-link firing of the same date.
remote_frame="$(arrival_frame $((start_ticks + 1 * ticks_per_second)) 0)"
expect_line "Notifications: frame $remote_frame received remote 'Remote hi' action true badge 5 sound 'ding.caf' info flag=Boolean:True;level=Int64:7;ratio=Double:0.5;" \
    "the timed payload with its parsed fields"
expect_line "Notifications: frame 1 received remote 'From launch' action false badge 0 sound '' info campaign=String:spring;" \
    "the launch payload in the first frame"
expect_line "Notifications: frame 60 token bytes 32 registration error ''" "the device token of the registration"

# 200 s later: the +100 s notification came due while the player was not running.
run_bundle "$bundle" 120 --frames 3 --virtual-time --date 2030-01-01T00:03:20Z
expect_status "$status" 0 "tavix-player (second run)"
expect_clean_log
expect_line "Notifications: scheduled at start 1" "only the +1000 s notification is still scheduled"
expect_line "Notifications: scheduled 'thousand' badge 7 fire $((start_seconds + 1000))" \
    "the kept notification with its body and fire date"
expect_line "Notifications: frame 1 received local 'hundred' badge 0 fire $((start_seconds + 100))" \
    "the notification the application was opened from"

# A registration error reaches the scripts as its text, and no token; one without description as "unknown error".
run_bundle "$bundle" 120 --frames 60 --virtual-time --push-registration-error "no connection"
expect_status "$status" 0 "tavix-player (registration error)"
expect_line "Notifications: frame 60 token bytes -1 registration error 'no connection'" "the registration error"
run_bundle "$bundle" 120 --frames 60 --virtual-time --push-registration-error ""
expect_status "$status" 0 "tavix-player (registration error without description)"
expect_line "Notifications: frame 60 token bytes -1 registration error 'unknown error'" \
    "the error without description"

# Refused payload files: above 2048 bytes, no JSON, nested 33 deep.
python3 -c 'print("{\"pad\":\"" + "x" * 2100 + "\"}")' >"$bundle/large.json"
printf '%s' '{"aps": {"alert": "unterminated"' >"$bundle/broken.json"
python3 -c 'print("{\"a\":" * 33 + "1" + "}" * 33)' >"$bundle/deep.json"
for file in large broken deep; do
    run_bundle "$bundle" 60 --frames 1 --remote-notification "launch:$bundle/$file.json"
    expect_status "$status" 2 "tavix-player with $file.json"
    grep -qF "bad --remote-notification file \"$bundle/$file.json\"" <<<"$output" || fail "$file.json is not named"
done
echo "PASS"
