#!/usr/bin/env bash
# Bad values of --random-seed, --screenshot-at, --record-touches and --device-machine: each is refused before
# anything runs, with status 2 and a line naming the option; a --screenshot-at frame the run never reaches or a path that cannot be
# written gives the screenshot's "no screenshot written" line and status 1. The ends of the 32-bit range are seeds.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
mkdir -p "$HOME"
lowest=$((-(1 << 31)))
highest=$(((1 << 31) - 1))

# no_sanitizer_report WHAT
no_sanitizer_report() {
    grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$output" && fail "$1: a sanitizer report"
    return 0
}

# refused OPTION VALUE LINE: the run is refused with status 2 and LINE, before a frame runs or a file is made.
refused() {
    local option="$1" value="$2" line="$3"
    run_bundle "$bundle" 60 --frames 3 --virtual-time "$option" "$value" >/dev/null
    expect_status "$status" 2 "tavix-player $option '$value'"
    no_sanitizer_report "$option '$value'"
    expect_line "tavix-player: $line" "$option '$value'"
    grep -q "frames ran" <<<"$output" && fail "$option '$value': frames ran"
    [ -z "$(find "$bundle" -maxdepth 1 -name '*.png')" ] || fail "$option '$value': a file was written"
    return 0
}

seed_range="(a whole number from $lowest to $highest)"
for value in seven "" 7x " 7" "+-7" $((highest + 1)) $((lowest - 1)) 99999999999999999999; do
    refused --random-seed "$value" "bad --random-seed value \"$value\" $seed_range"
done
for value in 0:a.png -3:a.png a.png :a.png x5:a.png 99999999999999999999:a.png; do
    refused --screenshot-at "$value" "bad --screenshot-at value \"$value\" (FRAME:PATH, FRAME from 1)"
done
refused --screenshot-at "10:" "bad --screenshot-at value \"10:\": no file path after the colon"
refused --record-touches "$bundle/no-such-folder/out.txt" \
    "bad --record-touches file \"$bundle/no-such-folder/out.txt\": cannot be written (No such file or directory)"
refused --record-touches "" "--record-touches needs a file path"
for value in "" "iPod4,1 " "../iPod" "$(printf 'x%.0s' {1..33})"; do
    refused --device-machine "$value" "bad --device-machine value \"$value\" (a model string such as iPod4,1)"
done

# The range's ends are seeds.
for seed in "$lowest" "$highest"; do
    run_bundle "$bundle" 60 --frames 3 --virtual-time --random-seed "$seed" >/dev/null
    expect_status "$status" 0 "tavix-player --random-seed $seed"
    expect_line "tavix-player: random seed $seed" "the seed $seed"
done

# A frame past the run's end and a folder that does not exist: the others are still written, the run fails.
run_bundle "$bundle" 60 --frames 5 --virtual-time --screenshot-at 50:late.png --screenshot-at "2:$bundle/none/x.png" \
    --screenshot-at 3:kept.png >/dev/null
expect_status "$status" 1 "tavix-player with screenshots it cannot write"
no_sanitizer_report "unwritten screenshots"
expect_line "tavix-player: no screenshot written to \"$bundle/late.png\": frame 50 was never presented" "the late frame"
expect_line "tavix-player: no screenshot written to \"$bundle/none/x.png\": Failed to store screen shot" "the missing folder"
expect_line "tavix-player: presented frame 3 written to \"$bundle/kept.png\"" "the frame that could be written"
[ -f "$bundle/late.png" ] && fail "a screenshot of a frame never presented"
echo "PASS"
