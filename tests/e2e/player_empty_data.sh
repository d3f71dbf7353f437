#!/usr/bin/env bash
# tavix-player on a bundle whose Data folder holds no mainData: it launches, says why it stops and exits 1.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
mkdir -p "$bundle/Data"
ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
output="$(cd "$bundle" && timeout 20 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
expect_status "$status" 1 "tavix-player"
grep -qx -- "-> applicationDidFinishLaunching()" <<<"$output" || fail "missing launch line"
grep -qx "No mainData file was found, quitting player!" <<<"$output" || fail "missing mainData message"
echo "PASS"
