#!/usr/bin/env bash
# tavix-player on a bundle with the game's Data folder: it launches at the configured screen size, runs a fixed
# number of display-link frames on virtual time with a fixed frame clock, presents them and terminates cleanly; a
# second run on real time ends on SIGTERM by resigning active and terminating.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
cp "$player" "$bundle/tavix-player"
cp -r "$data" "$bundle/Data"
api_main_data "$bundle" || exit 1

[ -f "$bundle/Data/mainData" ] || fail "no mainData in $data"

# The lines must appear in this order.
expect_in_order() {
    local text="$1"; shift
    local after=0 n
    for line in "$@"; do
        n="$(awk -v want="$line" -v after="$after" 'NR > after && $0 == want { print NR; exit }' <<<"$text")"
        [ -n "$n" ] || fail "missing or out of order: $line"
        after="$n"
    done
}

output="$(cd "$bundle" && timeout 60 ./tavix-player --screen 200x120@2 --frames 12 --virtual-time \
          --frame-clock 0.0333333 --screenshot "$bundle/last.png" 2>&1)"
status=$?
echo "$output"
expect_status "$status" 0 "tavix-player (frame limit)"
expect_graphics_api
expect_no_stub_slot
# The frame limit stops the host: the application terminates without resigning active first.
expect_in_order "$output" "-> applicationDidFinishLaunching()" "-> applicationDidBecomeActive()" \
    "-> applicationWillTerminate()"
grep -qxF -- "-> applicationWillResignActive()" <<<"$output" && fail "resigned active at the frame limit"
grep -qE "^Creating OpenGL(ES2.0| ES 3.0) graphics device$" <<<"$output" || fail "no OpenGL ES device was created"
# The capability fill identifies the driver before the device announces itself: Mesa's software renderer, the
# vendor and the ES version, then the extension list.
renderer_line="$(grep -m1 '^Renderer: ' <<<"$output")"
vendor_line="$(grep -m1 '^Vendor:   ' <<<"$output")"
version_line="$(grep -m1 '^Version:  ' <<<"$output")"
creating_line="$(grep -m1 -F 'Creating OpenGL ES 3.0 graphics device' <<<"$output")"
[[ "$renderer_line" == "Renderer: llvmpipe"* ]] || fail "the renderer line does not name llvmpipe: $renderer_line"
[ -n "$vendor_line" ] || fail "no vendor line"
[[ "$version_line" == "Version:  OpenGL ES 3."* ]] || fail "no OpenGL ES version line: $version_line"
expect_in_order "$output" "$renderer_line" "$vendor_line" "$version_line" "$creating_line"
grep -qE '^GL_[A-Za-z0-9_]+( GL_[A-Za-z0-9_]+)*$' <<<"$output" || fail "no extension list line"
grep -qF "Required engine hook" <<<"$output" && fail "a required engine hook is not set"
grep -qF "Requesting Resolution: 400x240" <<<"$output" || fail "the view was not made at 200x120 points, scale 2"
# The game UI's first frame presents nothing, its repaint presents, then one frame per display-link firing.
grep -qxF "tavix-player: presented frame 13 written to \"$bundle/last.png\"" <<<"$output" ||
    fail "not 1 + 12 frames presented"
# The PNG header's width and height (big-endian, bytes 16 to 23).
size="$(od -An -tu1 -j16 -N8 "$bundle/last.png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')"
[ "$size" = "400x240" ] || fail "presented frame is $size, expected 400x240"
# The engine's PNG encoder wrote it: bit depth 8, colour type 6 (RGBA).
depth_and_type="$(od -An -tu1 -j24 -N2 "$bundle/last.png" | awk '{print $1 " " $2}')"
[ "$depth_and_type" = "8 6" ] || fail "screenshot bit depth and colour type are $depth_and_type, expected 8 6"

# A screenshot path that cannot be written: the engine's message, and the run still ends cleanly.
output="$(cd "$bundle" && timeout 60 ./tavix-player --screen 200x120@2 --frames 2 --virtual-time \
          --frame-clock 0.0333333 --screenshot /nonexistent-folder/last.png 2>&1)"
status=$?
expect_status "$status" 0 "tavix-player (unwritable screenshot)"
grep -qxF 'tavix-player: no screenshot written to "/nonexistent-folder/last.png": Failed to store screen shot' \
    <<<"$output" || fail "no 'Failed to store screen shot' for an unwritable screenshot path"

# Real time: a termination signal while frames run.
log="$bundle/run.log"
(cd "$bundle" && exec ./tavix-player --screen 200x120@2 >"$log" 2>&1) &
pid=$!
for _ in $(seq 1 600); do
    grep -qxF -- "-> applicationDidBecomeActive()" "$log" && break
    sleep 0.05
done
sleep 0.3
kill -TERM "$pid"
wait_exit "$pid" 120 "$log"
cat "$log"
expect_status "$status" 0 "tavix-player (SIGTERM)"
expect_in_order "$(cat "$log")" "-> applicationDidBecomeActive()" "-> applicationWillResignActive()" \
    "-> applicationWillTerminate()"
echo "PASS"
