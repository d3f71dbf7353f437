#!/usr/bin/env bash
# GUI input events inside tavix-player under a touch script: the test script component E2E.GUIEventProbe pops every
# queued event in its Update and logs its frame, type and position. On the 200 x 120 point screen at scale 2 a
# touch point (x, y) is the GUI pixel (2x, 2y), y down from the top. Each press comes with the move onto its
# point; a release comes in the next frame with a second release at the largest float; the drag's held frames
# are drags; key steps arrive as key presses with their character. The probe pops nothing in the frame after the
# first press, and that frame's releases never show. E2E.OnGUIProbe logs every OnGUI call of the GUI dispatcher.
set -uo pipefail
player="$1"
data="$2"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

run_bundle "$bundle" 60 --screen 200x120@2 --frames 24 --virtual-time --touch-script "$script_dir/data/gui_events.txt"
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

# The events one frame logged, in order, separated by "; ", positions to one decimal (the screen's y flip in
# floats leaves a few ulps) and the largest float as "far".
events_of() {
    awk -v frame="$1" '$1 == "GUIEvent:" && $2 == "frame" && $3 == frame && $4 == "type" {
        split($0, p, /[(), ]+/)
        x = p[7] + 0; y = p[8] + 0
        where = (x > 1e38 && y > 1e38) ? "far" : sprintf("(%.1f, %.1f)", x, y)
        printf "%stype %s at %s", (n++ ? "; " : ""), $5, where
    }' <<<"$output"
}
# The key events one frame logged, as logged, separated by "; ".
events_of_keys() {
    awk -v frame="$1" '$1 == "GUIEvent:" && $3 == frame && $4 == "type" && $5 == 4 {
        sub(/^GUIEvent: frame [0-9]+ /, ""); printf "%s%s", (n++ ? "; " : ""), $0 }' <<<"$output"
}
# The frame of the first line holding the text.
frame_of() {
    awk -v want="$1" '$1 == "GUIEvent:" && index($0, want) { print $3; exit }' <<<"$output"
}
# The frame of the first press logged near the pixel (x, y).
press_frame() {
    awk -v want_x="$1" -v want_y="$2" '$1 == "GUIEvent:" && $4 == "type" && $5 == 0 {
        split($0, p, /[(), ]+/)
        dx = p[7] - want_x; dy = p[8] - want_y
        if (dx * dx + dy * dy < 0.01) { print $3; exit }
    }' <<<"$output"
}

first="$(press_frame 60 40)"
[ -n "$first" ] || fail "the first tap's press never arrived at (60.0, 40.0)"
[ "$(events_of "$first")" = "type 2 at (60.0, 40.0); type 0 at (60.0, 40.0)" ] ||
    fail "the first tap's frame logged: $(events_of "$first")"
expect_line "GUIEvent: frame $((first + 1)) skipped" "the probe skipping the frame after the first press"
# The release and the far release of that frame were cleared with it.
[ -z "$(events_of "$((first + 2))")" ] || fail "the skipped frame's events reached the next: $(events_of "$((first + 2))")"
grep -q "^GUIEvent: frame [0-9]* type 1 at (60, 40)" <<<"$output" && fail "the first tap's release outlived its frame"

drag="$(press_frame 100 80)"
[ -n "$drag" ] || fail "the drag's press never arrived at (100.0, 80.0)"
[ "$(events_of "$drag")" = "type 2 at (100.0, 80.0); type 0 at (100.0, 80.0)" ] || fail "the drag's first frame logged: $(events_of "$drag")"
[ "$(events_of "$((drag + 1))")" = "type 3 at (120.0, 90.0)" ] || fail "the drag's second frame logged: $(events_of "$((drag + 1))")"
[ "$(events_of "$((drag + 2))")" = "type 3 at (140.0, 100.0)" ] || fail "the drag's third frame logged: $(events_of "$((drag + 2))")"
[ "$(events_of "$((drag + 3))")" = "type 1 at (140.0, 100.0); type 1 at far" ] ||
    fail "the drag's release frame logged: $(events_of "$((drag + 3))")"

second="$(press_frame 300 200)"
[ -n "$second" ] || fail "the second tap's press never arrived at (300.0, 200.0)"
[ "$(events_of "$second")" = "type 2 at (300.0, 200.0); type 0 at (300.0, 200.0)" ] ||
    fail "the second tap's frame logged: $(events_of "$second")"
[ "$(events_of "$((second + 1))")" = "type 1 at (300.0, 200.0); type 1 at far" ] ||
    fail "the second tap's release frame logged: $(events_of "$((second + 1))")"

tab="$(frame_of "type 4 character 9 modifiers 0")"
[ -n "$tab" ] || fail "the Tab key step never arrived"
[ "$tab" -gt "$second" ] || fail "the Tab key arrived before the second tap"
[ "$(events_of_keys "$((tab + 1))")" = "type 4 character 25 modifiers 1; type 4 character 32 modifiers 0" ] ||
    fail "the back-tab and space frame logged: $(events_of_keys "$((tab + 1))")"

[ "$(grep -c "^GUIEvent: frame [0-9]* type 0 " <<<"$output")" -eq 3 ] || fail "not exactly three presses"
[ "$(grep -c "^GUIEvent: frame [0-9]* type 1 " <<<"$output")" -eq 4 ] || fail "not exactly four releases"
# E2E.OnGUIProbe, called by the GUI dispatcher: each frame's calls end with a drawing pass after its layout pass,
# and every input event comes after a layout pass. Frames are counted by drawing passes.
frames="$(awk '$1 == "OnGUI:" && $2 == "type" {
        split($0, p, /[(), ]+/)
        x = p[5] + 0; y = p[6] + 0
        where = (x > 1e38 && y > 1e38) ? "far" : sprintf("(%.1f, %.1f)", x, y)
        line = line (line == "" ? "" : "; ") $3 ($3 == 8 ? "" : " " where)
        if ($3 == 7) { print line; line = "" }
    }' <<<"$output")"
[ "$(wc -l <<<"$frames")" -ge 20 ] || fail "fewer drawing passes than frames: $frames"
grep -v "8; 7 [^;]*$" <<<"$frames" | grep -q . && fail "a frame without a layout pass before its drawing pass"
grep -q "8; 0 (60.0, 40.0); 8; 7 (60.0, 40.0)$" <<<"$frames" || fail "no frame with the first press after its layout pass"
grep -A1 "8; 0 (60.0, 40.0); 8; 7 (60.0, 40.0)$" <<<"$frames" | tail -1 |
    grep -q "^8; 1 (60.0, 40.0); 8; 1 far; 8; 7 far$" || fail "the frame after the first press did not release it"
grep -q "^8; 4 (0.0, 0.0); 8; 7 (0.0, 0.0)$" <<<"$frames" || fail "the Tab key never reached OnGUI"
[ "$(grep -o "; 0 (" <<<"$frames" | wc -l)" -eq 3 ] || fail "OnGUI did not see exactly three presses"
echo "PASS"
