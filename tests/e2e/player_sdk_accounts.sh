#!/usr/bin/env bash
# The SDK's shared data store in tavix-player on virtual time: the SDK core probe's level (E2E.SdkCoreProbe calls
# _Initialize with game id 4242) in a bundle whose Info.plist names a keychain group and whose SDK bundle carries
# the development settings document with the store key. The start-up names the group before the ready event, and
# the keychain folder beside the app homes holds the group's file, private to the user, with the group's seed item
# and the guest's user data.
# A bundle naming no group gives the warning that sessions will not be saved once, and no keychain file; a bundle
# whose settings document has no store key gives its own warning. Two runs give the same SDK lines.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed="$5"
settings="$6"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
frames=60
group="TEAM42.com.pelladrome.shared"
keychain="$XDG_DATA_HOME/tavix/Keychains/$group.keychain"

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
mkdir -p "$bundle/PelladromeSDK.bundle"

# use_bundle GROUP KEY: the bundle's Info.plist names GROUP (none when empty); its settings document is the
# development one, without the store key when KEY is "no-key".
use_bundle() {
    {
        printf '<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.pelladrome.probe</string>'
        [ -n "$1" ] && printf '<key>Tavix_KeychainAccessGroup</key><string>%s</string>' "$1"
        printf '</dict></plist>\n'
    } >"$bundle/Info.plist"
    if [ "$2" = no-key ]; then
        grep -v '"sdk.shared_store_key"' "$settings" >"$bundle/PelladromeSDK.bundle/settings.json"
    else
        cp "$settings" "$bundle/PelladromeSDK.bundle/settings.json"
    fi
}

# play NAME: a run against a fresh stand-in and a fresh data home; $messages are the SDK's lines, heads cut off.
play() {
    local name="$1"
    rm -rf "$XDG_DATA_HOME"
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$seed"
    run_bundle "$bundle" 120 --virtual-time --frame-clock 0.05 --frames "$frames" --backend "$BACKEND_URL" >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player ($name)"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "$name: the run did not reach its frame $frames"
    expect_clean_log
    stop_backend
    messages="$(sed -n 's/^PELK \(TAVIX WRAPPER \)\{0,1\}[A-Z]* <[^>]*> //p' <<<"$output" | sed "s|${BACKEND_URL#http://}|BACKEND|g")"
}

# count TEXT: how many of the SDK's lines are TEXT.
count() {
    grep -cxF -- "$1" <<<"$messages"
}

unavailable="No keychain available to store data. Sessions will not be saved."
use_bundle "$group" key
play grouped
[ "$(count "Using keychain $group")" = 1 ] || fail "the start-up did not name the group once: $messages"
[ "$(count "$unavailable")" = 0 ] || fail "the store said it is unavailable although the bundle names a group"
using_at="$(grep -nxF "Using keychain $group" <<<"$messages" | cut -d: -f1)"
ready_at="$(grep -nxF "Broadcasting event PELK_API_EVENT_READY" <<<"$messages" | head -n1 | cut -d: -f1)"
[ -n "$ready_at" ] && [ "$using_at" -lt "$ready_at" ] || fail "the group was not named before the ready event"
[ -f "$keychain" ] || fail "no keychain file $keychain: $(find "$XDG_DATA_HOME" -name '*.keychain')"
[ "$(stat -c %a "$keychain")" = 600 ] || fail "the keychain file has mode $(stat -c %a "$keychain"), not 600"
python3 - "$keychain" "${BACKEND_URL#http://}" <<'PY' || fail "the keychain file does not hold the group's seed item and the guest"
import json, sys
items = json.load(open(sys.argv[1]))["items"]
# The group's seed item, then the active user's data that the start-up's guest wrote under the service host.
assert [(i["class"], i["account"], i["service"]) for i in items] == [
    ("genp", "bundleSeedID", ""), ("genp", sys.argv[2] + ".user_data", "")], items
PY
# On virtual time a second run gives the SDK's lines in the same order, to the byte.
first="$messages"
play grouped-again
[ "$messages" = "$first" ] || fail "two runs gave different SDK lines: $(diff <(echo "$first") <(echo "$messages"))"

use_bundle "" key
play ungrouped
[ "$(count "$unavailable")" = 1 ] || fail "not one warning without a group: $(grep -F "keychain" <<<"$messages")"
[ "$(count "Using keychain $group")" = 0 ] || fail "a group was named although the bundle names none"
[ -z "$(find "$XDG_DATA_HOME" -name '*.keychain')" ] || fail "a keychain file was made without a group"

use_bundle "$group" no-key
play unkeyed
[ "$(count "The shared store key is not 36 bytes of hex; sessions will not be saved.")" = 1 ] ||
    fail "no warning for the missing store key"
[ "$(count "$unavailable")" = 1 ] || fail "not one unavailable warning without a key"
echo "PASS"
