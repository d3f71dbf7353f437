#!/usr/bin/env bash
# A tavix-player built with the e2e test script assembly runs a Data folder built by tavix-data for it. Each test
# script component exercises part of the script API through internal calls and logs what it found; this test
# reads those lines from the log.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 3 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
expect_clean_log

# Component -> transform -> game object -> name, for a root and for its child.
expect_line "GameObjectNameLogger: transform's game object is Hero" "the root's logger"
expect_line "GameObjectNameLogger: transform's game object is Sword of Dawn" "the child's logger"
[ "$(grep -c "^GameObjectNameLogger: " <<<"$output")" -eq 2 ] || fail "Start ran other than once per logger"
echo "PASS"
