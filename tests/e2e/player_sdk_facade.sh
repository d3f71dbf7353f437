#!/usr/bin/env bash
# The SDK through the game's facade in tavix-player on virtual time: the test script component E2E.SdkFacadeProbe
# sets PelladromeScriptSettings (the domain the host and port of the SDK service address --backend sets, marketing
# options with a prefixed and an unprefixed key), calls Initialize(4242, "MiXeDKey") and SetEventListener.
# Bridge on: the facade's start lines around the SDK's own start line with game id 4242 and the stand-in's address;
# the wrapper parses the lenient JSON of the marketing options and skips the unprefixed key; right after Initialize
# the user getters write their not-ready warnings and answer -1, none, True and 0, and ask the native side nothing;
# the ready event reaches the probe's method once, ready, and its confirmation reaches the wrapper; the engine-drawn
# button rectangle for (-100, -100) and 48 is what the integer formula gives on the screen the probe reports. A
# second run gives the same probe lines. Bridge off: no facade start line and no SDK start line, the facade's
# warnings, not ready, user id -1, no event, and the strict JSON of the "fight_end" event with the escaped name and
# the "$bad" pair left out with its warnings, and a blank button texture of the button's side, made once. The
# stand-in receives no request in any run.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed="$5"
work="$(mktemp -d)"
bundle=""
off_bundle=""
trap 'rm -rf "$work" "$bundle" "$off_bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
mkdir -p "$HOME"
frames=60

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
sed 's/"m_BridgeEnabled": true/"m_BridgeEnabled": false/' "$description" >"$work/off.json"
grep -q '"m_BridgeEnabled": false' "$work/off.json" || fail "the description of the bridge-off probe keeps it on"
off_bundle="$(level_bundle "$player" "$tool" "$work/off.json")" || fail "no bundle with the bridge off"

# The facade's texts, as the names registry spells them (game/names/SdkNames.h).
names="$(dirname "$0")/../../game/names/SdkNames.h"
sdk_text() {
    local text
    text="$(tr -d '\n' <"$names" | sed 's/\\ */ /g; s/  */ /g' |
        grep -o "TEXT($1, \"[^\"]*\"" | head -n1 | sed 's/^[^"]*"//; s/"$//')"
    [ -n "$text" ] || fail "SdkNames.h has no text $1"
    printf '%s' "$text"
}
prefix="$(sdk_text LogPrefix)"
warning="$(sdk_text LogWarningPrefix)"

# play NAME BUNDLE: a run against a fresh stand-in in a folder of its own; $hostport is its host and port.
play() {
    local name="$1" which="$2"
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$seed"
    hostport="${BACKEND_URL#http://}"
    run_bundle "$which" 120 --virtual-time --frame-clock 0.05 --frames "$frames" --backend "$BACKEND_URL" >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    # Until the accounts' requests join the SDK, the stand-in's log holds no request.
    if grep -q '^{' "$BACKEND_LOG"; then fail "$name: the SDK sent requests: $(cat "$BACKEND_LOG")"; fi
    stop_backend
}

# count TEXT: the number of whole lines of $output that are TEXT.
count() {
    grep -cxF -- "$1" <<<"$output"
}

# expect_button_rect: the rectangle line, and the integer formula on the screen it names.
expect_button_rect() {
    local line width height
    line="$(grep '^SDK facade: screen ' <<<"$output")"
    [ "$(grep -c . <<<"$line")" = 1 ] || fail "not one button rectangle line: $line"
    width="$(cut -d' ' -f4 <<<"$line")"
    height="$(cut -d' ' -f5 <<<"$line")"
    [ "$width" -gt 0 ] && [ "$height" -gt 0 ] || fail "no screen size in: $line"
    # Bash's integer division truncates toward zero, as the formula does.
    [ "$line" = "SDK facade: screen $width $height button rect $((width * -100 / 1024)) $((height * -100 / 768)) $((width * 48 / 1024)) $((width * 48 / 1024))" ] ||
        fail "the button rectangle is not the formula's on $width by $height: $line"
}

user_not_ready="$warning$(sdk_text UserNotReadyWarning)"
status_not_ready="$warning$(sdk_text UserStatusNotReadyWarning)"

play on "$bundle"
messages="$(sdk_messages)"
expect_lines_in_order "$prefix$(sdk_text NativeInitializeStartLog)" "$prefix$(sdk_text NativeInitializeDoneLog)" \
    "SDK facade: initialize user -1 none True 0" "SDK facade: ready False"
grep -qxF "Initializing Pelladrome API version 1.3.0.0, gameId: 4242, domain: $hostport" <<<"$messages" ||
    fail "no SDK start line with game id 4242 and the stand-in's address $hostport"
expect_lines_in_order \
    'PelladromeTavixWrapper: marketing options: {"messaging.channels":["news","sale","news"],"colour":"blue"}' \
    'PelladromeTavixWrapper: skipped the marketing option "colour": its key lacks the marketing prefix'
grep -qxF "API: set event listener SdkFacadeProbe OnSdkEvent" <<<"$messages" || fail "the listener was never set"
# Three getters share one warning, the notification count the other; none asked the native side.
[ "$(count "$user_not_ready")" = 3 ] || fail "not three user warnings: $(grep -F "$warning" <<<"$output")"
[ "$(count "$status_not_ready")" = 1 ] || fail "not one status warning: $(grep -F "$warning" <<<"$output")"
grep -q "API: getting user id\|API: Getting username\|API: checking for guest" <<<"$messages" &&
    fail "a user getter asked the native side before the SDK was ready"
ready="$(grep '^SDK facade: frame [0-9]* event PELK_API_EVENT_READY ready ' <<<"$output")"
[ "$(grep -c . <<<"$ready")" = 1 ] || fail "the ready event reached the probe other than once: $ready"
grep -q ' ready True$' <<<"$ready" || fail "the facade was not ready when the ready event came: $ready"
grep -qxF "API: confirm message recieved for PELK_API_EVENT_READY" <<<"$messages" ||
    fail "the probe's confirmation did not reach the wrapper"
grep -qF "$warning$(sdk_text UnavailableInitializeWarning)" <<<"$output" && fail "the bridge on warned it was off"
expect_button_rect
first_probe="$(grep '^SDK facade: ' <<<"$output")"

play again "$bundle"
[ "$(grep '^SDK facade: ' <<<"$output")" = "$first_probe" ] ||
    fail "the second run gave other probe lines: $(diff <(echo "$first_probe") <(grep '^SDK facade: ' <<<"$output"))"

play off "$off_bundle"
messages="$(sdk_messages)"
grep -qF "$prefix$(sdk_text NativeInitializeStartLog)" <<<"$output" && fail "the bridge off started the native SDK"
grep -q "^Initializing Pelladrome API" <<<"$messages" && fail "the SDK started with the bridge off"
expect_lines_in_order "$warning$(sdk_text UnavailableInitializeWarning)" "SDK facade: initialize user -1 none True 0" \
    "SDK facade: ready False"
[ "$(count "$user_not_ready")" = 3 ] || fail "off: not three user warnings"
[ "$(count "$status_not_ready")" = 1 ] || fail "off: not one status warning"
grep -q '^SDK facade: frame [0-9]* event ' <<<"$output" && fail "an event reached the probe with the bridge off"
expect_button_rect
# The strict JSON: the score, the name escaped, the "$bad" pair left out with its two warnings.
expect_lines_in_order "$prefix$(sdk_text AddEventLog)fight_end" \
    "$warning$(sdk_text InvalidKeyWarning)\$bad$(sdk_text InvalidKeyValueInfix)1" \
    "$warning$(sdk_text EntryLeftOutWarning)\$bad" \
    "$prefix$(sdk_text AddEventLog)fight_end$(sdk_text AddEventJsonInfix){\"score\":120,\"name\":\"\\u00e9\"}" \
    "$prefix$(sdk_text CommonPropertiesDefaultLog)$(sdk_text DefaultCommonProperties)"
expect_lines_in_order "$warning$(sdk_text UnavailableButtonImageWarning)" "SDK facade: button texture 48 48 same True"
[ "$(count "$warning$(sdk_text UnavailableButtonImageWarning)")" = 1 ] || fail "the cached texture was made again"
[ -z "$messages" ] || fail "the SDK wrote lines with the bridge off: $messages"
echo "PASS"
