#!/usr/bin/env bash
# Ads inside tavix-player: an ads folder the test writes (a schedule and solid-colour PNG creatives), a banner from
# --ad-banner whose load reaches the probe E2E.AdProbe one latency after it is shown, drawn where its layout code
# puts it, and paused around its action; an interstitial from --ad-interstitial paused while shown; and bad folders
# and creatives that fail without a crash or a retry storm.
set -uo pipefail
player="$1"
data="$2"
e2e_dir="$(cd "$(dirname "$0")" && pwd)"
source "$e2e_dir/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
ads="$bundle/ads"
mkdir -p "$ads"

fps=30            # the player's default target frame rate
colour="230 40 170"

# A solid RGB PNG: NAME WIDTH HEIGHT R G B.
write_png() {
    python3 - "$@" <<'PY'
import struct, sys, zlib
path, width, height, r, g, b = sys.argv[1], *map(int, sys.argv[2:])
def chunk(kind, body): return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
rows = b"".join(b"\0" + bytes((r, g, b)) * width for _ in range(height))
open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
}
# The creative is smaller than the banner: the view scales it over its whole frame.
write_png "$ads/solid.png" 64 10 $colour
schedule() { printf '%s\n' "$@" >"$ads/schedule.txt"; }

# A tap on the bottom banner (frames 40-41) and one on the action page's close button (frames 50-51), whose frame
# is 8,24 44 x 44 points from the page's top left.
taps="$bundle/taps.txt"
printf 'f40 began 0 160 455\nf41 ended 0 160 455\nf50 began 0 30 46\nf51 ended 0 30 46\n' >"$taps"
close_tap="$bundle/close.txt"
printf 'f40 began 0 30 46\nf41 ended 0 30 46\n' >"$close_tap"

ads_lines() { grep "^Ads: update " <<<"$output" | sed -E 's/^Ads: update [0-9]+ //'; }
update_of() { grep -m1 -E "^Ads: update [0-9]+ $1\$" <<<"$output" | awk '{ print $3 }'; }
shown_after() { sed -nE 's/^tavix-player: ad banner shown after ([0-9]+) frames.*/\1/p' <<<"$output"; }

# The rectangle the layout rules give, in pixels (scale 1): "LEFT TOP RIGHT BOTTOM" for a shown view of the size in
# a 320 x 480 parent; CODE as --ad-banner takes it.
layout_rect() {
    python3 - "$1" <<'PY'
import sys
code, _, kind = sys.argv[1].partition(",")
code, medium, W, H = int(code), kind == "medium", 320, 480
w, h = (300, 250) if medium else (W, 50)        # the platform's sizes: a portrait phone banner is 50 high
if medium:
    horizontal = 3 if code == -1 else (code >> 2) & 3
    x = {0: w / 2, 1: W - w / 2, 2: W / 2}[horizontal]
else:
    x = W / 2
vertical = code & (3 if medium else 1)
y = {0: h / 2, 1: H - h / 2, 2: H / 2}[vertical]
print(int(x - w / 2), int(y - h / 2), int(x + w / 2), int(y + h / 2))
PY
}

# Inside the rectangle the creative's colour, outside it the frame of the run without ads (2 pixels of margin on each
# side of every edge, +-2 per channel).
check_screenshot() {
    local shot="$1" base="$2" rect="$3" label="$4"
    E2E_DIR="$e2e_dir" python3 - "$shot" "$base" "$rect" "$colour" <<'PY' || fail "$label: the screenshot"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
_, _, base = load(sys.argv[2])
left, top, right, bottom = map(int, sys.argv[3].split())
creative = tuple(map(int, sys.argv[4].split()))
inside = outside = 0
for y in range(height):
    for x in range(width):
        pixel = tuple(rows[y][x * 4:x * 4 + 3])
        if left + 2 <= x < right - 2 and top + 2 <= y < bottom - 2:
            want, inside = creative, inside + 1
        elif x < left - 2 or x >= right + 2 or y < top - 2 or y >= bottom + 2:
            want, outside = tuple(base[y][x * 4:x * 4 + 3]), outside + 1
        else:
            continue
        if any(abs(a - b) > 2 for a, b in zip(pixel, want)):
            sys.exit(f"pixel ({x}, {y}) is {pixel}, expected {want}")
if inside == 0:
    sys.exit("no pixel inside the rectangle")
print(f"{inside} pixels of the creative, {outside} of the game")
PY
}

# --- The game's frame without ads ---
run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 90 --screenshot "$bundle/base.png"
expect_status "$status" 0 "the run without ads"
expect_clean_log

# --- A bottom banner: loaded once, one latency after it is shown; a tap pauses until the close button ---
latency=0.5
schedule "latency $latency" "banner solid.png"
run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 90 --ads "$ads" --ad-banner 1 \
    --touch-script "$taps" --screenshot "$bundle/banner.png" --input-trace
expect_status "$status" 0 "the banner run"
expect_clean_log
# The finger on the banner reaches the engine as a touch of the main view: (160, 455) points from the top left are
# the pixel (160, 25) from the bottom left.
grep -qE "^input frame [0-9]+: touches 1 down 1 \| finger 0 began \(160,25\) taps 1$" <<<"$output" ||
    fail "the tap on the banner did not reach the engine as a main-view touch"
[ "$(grep -c "^Ads: update [0-9]* banner loaded$" <<<"$output")" -eq 1 ] || fail "not one banner loaded event"
shown="$(shown_after)"
loaded="$(update_of "banner loaded")"
[ -n "$shown" ] && [ -n "$loaded" ] || fail "no banner shown or loaded line"
latency_frames="$(python3 -c "import math; print(math.ceil($latency * $fps))")"
[ $((loaded - shown)) -ge $((latency_frames - 1)) ] && [ $((loaded - shown)) -le $((latency_frames + 1)) ] ||
    fail "the banner loaded $((loaded - shown)) frames after it was shown, expected $latency_frames"
# After the load: the tap's pause, the resume at the close, then the click, each once.
after="$(ads_lines | sed -n '/^banner loaded$/,$p' | head -4)"
[ "$after" = "banner loaded
OnApplicationPause(true)
OnApplicationPause(false)
banner clicked" ] || fail "events after the load: $(tr '\n' ';' <<<"$after")"
[ "$(grep -c "^Ads: update [0-9]* banner clicked$" <<<"$output")" -eq 1 ] || fail "not one banner clicked event"
check_screenshot "$bundle/banner.png" "$bundle/base.png" "$(layout_rect 1)" "bottom banner"
first_loaded=$((loaded - shown))

# A latency a second longer delivers the load that many frames later.
schedule "latency 1.5" "banner solid.png"
run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 90 --ads "$ads" --ad-banner 1
expect_status "$status" 0 "the later banner run"
later=$(( $(update_of "banner loaded") - $(shown_after) ))
[ $((later - first_loaded)) -ge $((fps - 1)) ] && [ $((later - first_loaded)) -le $((fps + 1)) ] ||
    fail "a second more latency moved the load by $((later - first_loaded)) frames"

# --- A medium rectangle on the right, centred vertically; a code outside the table reads its masks ---
schedule "latency 0.2" "medium-rectangle solid.png" "banner solid.png"
for code in 6,medium 7; do
    run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 30 --ads "$ads" --ad-banner "$code" \
        --screenshot "$bundle/layout.png"
    expect_status "$status" 0 "layout $code"
    run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 30 --screenshot "$bundle/base30.png"
    check_screenshot "$bundle/layout.png" "$bundle/base30.png" "$(layout_rect "$code")" "layout $code"
done

# --- An interstitial: loaded, paused while shown, resumed once its close button is tapped ---
schedule "latency 0.5" "interstitial solid.png"
run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 70 --ads "$ads" --ad-interstitial \
    --touch-script "$close_tap"
expect_status "$status" 0 "the interstitial run"
expect_clean_log
events="$(ads_lines | head -4)"
[ "$events" = "subscribed
interstitial loaded
OnApplicationPause(true)
OnApplicationPause(false)" ] || fail "interstitial events: $(tr '\n' ';' <<<"$events")"
grep -qF "tavix-player: showing the interstitial after" <<<"$output" || fail "the interstitial was not shown"
# Shown and not closed: the game stays paused (no frame counts towards --frames), so the run is ended by SIGTERM once
# the page is up; the page covers the game in the screenshot, its close button (dark grey round a white cross) at
# 8,24 44 x 44 points.
log="$bundle/page.log"
(cd "$bundle" && exec ./tavix-player --headless --screen 320x480@1 --virtual-time --ads "$ads" --ad-interstitial \
    --screenshot "$bundle/page.png" >"$log" 2>&1) &
pid=$!
for _ in $(seq 1 600); do
    grep -q "^Ads: update [0-9]* OnApplicationPause(true)$" "$log" && break
    sleep 0.05
done
kill -TERM "$pid"
wait_exit "$pid" 120 "$log"
expect_status "$status" 0 "the interstitial page run"
grep -q "^tavix-player: showing the interstitial after" "$log" || fail "the page run showed no interstitial"
E2E_DIR="$e2e_dir" python3 - "$bundle/page.png" "$colour" <<'PY' || fail "the interstitial page is not on the screenshot"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
creative = tuple(map(int, sys.argv[2].split()))
def near(x, y, want):
    pixel = tuple(rows[y][x * 4:x * 4 + 3])
    assert all(abs(a - b) <= 2 for a, b in zip(pixel, want)), (x, y, pixel, want)
for x, y in ((160, 240), (300, 20), (5, 470), (60, 30)):
    near(x, y, creative)
near(10, 26, (48, 48, 48))
PY
# With auto-reload the next ad loads one latency after the first ended.
run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 90 --ads "$ads" --ad-interstitial,auto \
    --touch-script "$close_tap"
expect_status "$status" 0 "the auto-reload run"
[ "$(grep -c "^Ads: update [0-9]* interstitial loaded$" <<<"$output")" -eq 2 ] || fail "auto-reload: not two loads"

# --- Bad creatives: a failed load with the kit's description, the banner below its parent ---
printf 'no image here' >"$ads/text.png"
head -c 40 "$ads/solid.png" >"$ads/short.png"
python3 - "$ads/solid.png" "$ads/huge.png" <<'PY'
import struct, sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
data[16:24] = struct.pack(">II", 20000, 20000)
data[29:33] = struct.pack(">I", zlib.crc32(bytes(data[12:29])))   # a valid header chunk that claims the size
open(sys.argv[2], "wb").write(data)
PY
for case in "text.png|is not a PNG" "short.png|is cut short or damaged" \
            "huge.png|claims 20000x20000 pixels, outside 1 to 16384 on a side"; do
    name="${case%%|*}"
    why="${case#*|}"
    schedule "latency 0.2" "banner $name"
    run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 30 --ads "$ads" --ad-banner 1 \
        --screenshot "$bundle/bad.png"
    expect_status "$status" 0 "creative $name"
    expect_line "ADBannerView error: The creative \"$name\" $why" "creative $name"
    grep -q "banner loaded" <<<"$output" && fail "creative $name: a load reached scripts"
    cmp -s "$bundle/bad.png" "$bundle/base30.png" || fail "creative $name: the banner shows on screen"
done

# --- An empty or missing folder: no fill, once per refresh for a banner and once per latency for an interstitial ---
rm -f "$ads"/*
for folder in "$ads" "$bundle/no-such-folder"; do
    run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 90 --ads "$folder" --ad-banner 0 \
        --ad-interstitial
    expect_status "$status" 0 "folder $folder"
    # Three seconds from the ads' making: the default refresh (30 s) leaves one banner failure; the default latency
    # (0.5 s) five or six interstitial failures, each reload answering a latency later.
    [ "$(grep -cxF "ADBannerView error: Ad inventory unavailable" <<<"$output")" -eq 1 ] ||
        fail "folder $folder: banner failures $(grep -cxF "ADBannerView error: Ad inventory unavailable" <<<"$output")"
    failures="$(grep -cxF "ADInterstitialAd error: Ad inventory unavailable" <<<"$output")"
    [ "$failures" -ge 5 ] && [ "$failures" -le 6 ] || fail "folder $folder: $failures interstitial failures"
done

# --- Refused options and schedules ---
for bad in "--ad-banner x" "--ad-banner 1,large" "--ad-banner -2"; do
    run_bundle "$bundle" 60 --screen 320x480@1 --virtual-time --frames 2 $bad
    [ "$status" -ne 0 ] || fail "$bad was accepted"
done
mkdir -p "$ads"
schedule "latency 0"
run_bundle "$bundle" 60 --screen 320x480@1 --virtual-time --frames 2 --ads "$ads" --ad-banner 1
expect_status "$status" 2 "a schedule with a latency of 0"
grep -qF "tavix-player: the ads folder cannot be used: $ads/schedule.txt: line 1:" <<<"$output" ||
    fail "the refused schedule is not named"
echo "PASS"
