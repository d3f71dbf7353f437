#!/usr/bin/env bash
# tavix-player on a bundle with the game's Data folder: it launches at the configured screen size, runs exactly the
# number of frames asked for on virtual time with a fixed frame clock, presents them and terminates cleanly; a
# screenshot it cannot write fails the run; "-logFile PATH" puts the log in that file; start-up prints the same
# lines on every run; a second run on real time ends on SIGTERM by resigning active and terminating.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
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
# Exactly the frames asked for run, the repaint on activation among them; the game UI's first frame presents
# nothing, every later one presents.
grep -qE "^tavix-player: 12 frames ran, " <<<"$output" || fail "not 12 frames run"
expect_line "tavix-player: presented frame 11 written to \"$bundle/last.png\"" "not 12 - 1 frames presented"
# The PNG header's width and height (big-endian, bytes 16 to 23).
size="$(od -An -tu1 -j16 -N8 "$bundle/last.png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')"
[ "$size" = "400x240" ] || fail "presented frame is $size, expected 400x240"
# The engine's PNG encoder wrote it: bit depth 8, colour type 6 (RGBA).
depth_and_type="$(od -An -tu1 -j24 -N2 "$bundle/last.png" | awk '{print $1 " " $2}')"
[ "$depth_and_type" = "8 6" ] || fail "screenshot bit depth and colour type are $depth_and_type, expected 8 6"

# A screenshot path that cannot be written: the engine's message, and the run fails, as the picture asked for is
# not there.
output="$(cd "$bundle" && timeout 60 ./tavix-player --screen 200x120@2 --frames 2 --virtual-time \
          --frame-clock 0.0333333 --screenshot /nonexistent-folder/last.png 2>&1)"
status=$?
expect_status "$status" 1 "tavix-player (unwritable screenshot)"
grep -qxF 'tavix-player: no screenshot written to "/nonexistent-folder/last.png": Failed to store screen shot' \
    <<<"$output" || fail "no 'Failed to store screen shot' for an unwritable screenshot path"

# One frame, twice: the start-up lines (everything before the engine's first script line) are the same on both
# runs, so no address or other per-run value is printed.
startup_lines() { sed -n '1,/^Initialize engine version/p' <<<"$1"; }
first="$(cd "$bundle" && timeout 60 ./tavix-player --headless --frames 1 --virtual-time 2>&1)"
second="$(cd "$bundle" && timeout 60 ./tavix-player --headless --frames 1 --virtual-time 2>&1)"
grep -qE "^tavix-player: 1 frames ran, " <<<"$first" ||
    fail "--frames 1 did not run one frame"
[ "$(startup_lines "$first")" = "$(startup_lines "$second")" ] ||
    fail "start-up lines differ between runs: $(diff <(startup_lines "$first") <(startup_lines "$second"))"
grep -qE "0x[0-9a-f]{6,}" <<<"$(startup_lines "$first")" && fail "a start-up line prints an address"

# "-logFile PATH": the engine's log lines are in the file and not on the console; the shell's summary stays there.
output="$(cd "$bundle" && timeout 60 ./tavix-player --headless --frames 2 --virtual-time -logFile "$bundle/player.log" 2>&1)"
status=$?
expect_status "$status" 0 "tavix-player (-logFile)"
grep -qxF "Initialize engine version: 1.0.0f1" "$bundle/player.log" || fail "the log file lacks the engine's lines"
grep -qxF "Initialize engine version: 1.0.0f1" <<<"$output" && fail "the log went to the console too"
grep -qE "^tavix-player: 2 frames ran, " <<<"$output" || fail "no run summary on the console"
output="$(cd "$bundle" && timeout 60 ./tavix-player --headless --frames 1 -logFile /nonexistent-folder/p.log 2>&1)"
grep -qF 'Cannot write the log to "/nonexistent-folder/p.log": No such file or directory' <<<"$output" ||
    fail "an unwritable log file is not reported"
expect_line "Initialize engine version: 1.0.0f1" "the log is lost when its file cannot be made"

# Real time: a termination signal while frames run.
log="$bundle/run.log"
(cd "$bundle" && exec ./tavix-player --screen 200x120@2 >"$log" 2>&1) &
pid=$!
# The signal must come once the app is active: a loaded machine may take long to get there, so the wait is
# generous and a start that never gets there fails as such.
active=0
for _ in $(seq 1 1200); do
    grep -qxF -- "-> applicationDidBecomeActive()" "$log" && { active=1; break; }
    sleep 0.05
done
[ "$active" = 1 ] || { kill -KILL "$pid" 2>/dev/null; cat "$log"; fail "the real-time run never became active"; }
sleep 0.3
kill -TERM "$pid"
wait_exit "$pid" 120 "$log"
cat "$log"
expect_status "$status" 0 "tavix-player (SIGTERM)"
expect_in_order "$(cat "$log")" "-> applicationDidBecomeActive()" "-> applicationWillResignActive()" \
    "-> applicationWillTerminate()"
# The frame clock: the first frame keeps game time 0, the second takes the engine's nominal step of 0.02 s (as
# after every level load), and each frame from the third on advances by exactly the clock's seconds, capped at the
# level's maximum allowed timestep; the summary line reports the last frame's time.
maximum="$("$TAVIX_E2E_TOOL" dump "$bundle/Data/mainData" | python3 -c '
import json, sys
manager = [o for o in json.load(sys.stdin)["objects"] if o["class"] == "TimeManager"]
print(manager[0]["fields"]["Maximum Allowed Timestep"] if manager else "")')"
[ -n "$maximum" ] || fail "no time manager in the bundle's mainData"
for clock in 0.05 0.5; do
    output="$(cd "$bundle" && timeout 60 ./tavix-player --screen 200x120@2 --frames 10 --virtual-time \
              --frame-clock "$clock" --input-trace 2>&1)"
    expect_status "$?" 0 "tavix-player (--frame-clock $clock)"
    python3 - "$clock" "$maximum" "$output" <<'PY' || fail "the frame times of --frame-clock $clock"
import re, struct, sys
clock, maximum, output = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
f32 = lambda v: struct.unpack("<f", struct.pack("<f", v))[0]
seen = [float(t) for t in re.findall(r"^input frame \d+: time ([0-9.]+)$", output, re.M)]
step = min(f32(clock), f32(maximum))
want = [0.0, 0.02] + [0.02 + k * step for k in range(1, 9)]
assert len(seen) == 10, f"{len(seen)} frame times: {seen}"
for frame, (got, expected) in enumerate(zip(seen, want), 1):
    assert abs(got - expected) < 2e-6, f"frame {frame}: time {got}, expected {expected:.6f}"
summary = re.search(r"^tavix-player: 10 frames ran, game time ([0-9.]+) s", output, re.M)
assert summary and abs(float(summary.group(1)) - want[-1]) < 2e-6, f"summary {summary and summary.group(0)}"
print(f"--frame-clock {clock}: {[round(t, 6) for t in seen]}")
PY
done
echo "PASS"
