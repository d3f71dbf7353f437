#!/usr/bin/env bash
# tavix-player on a bundle whose Data folder holds no mainData: it launches, says why it stops and exits 1.
set -uo pipefail
player="$1"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
mkdir -p "$bundle/Data"
cp "$player" "$bundle/tavix-player"
output="$(cd "$bundle" && timeout 20 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
grep -qx -- "-> applicationDidFinishLaunching()" <<<"$output" || { echo "missing launch line"; exit 1; }
grep -qx "No mainData file was found, quitting player!" <<<"$output" || { echo "missing mainData message"; exit 1; }
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
