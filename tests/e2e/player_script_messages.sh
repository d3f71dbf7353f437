#!/usr/bin/env bash
# Native-to-script messages and the display list inside tavix-player: a message file, appended from a host thread
# as its lines fall due, reaches the test script components E2E.MessageProbe on "Left" and "Right" in the frames
# its times give, whatever their order in the file; its two broken lines print the engine's lines; an external screen connected mid-run gives one
# displays-updated event in the next frame, with two displays. Bad message files are refused with status 2.
set -uo pipefail
player="$1"
data="$2"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# Times lie between the display link's refreshes (60 a second), so which frame follows each is never a tie.
messages="$bundle/messages.txt"
{
    echo "# when, object, method, kind, value: separated by tabs"
    echo $'0.51\tLeft\tOnText\ttext\t''héllo ✓'$'\\tend'
    echo $'0.51\tRight\tOnInt\tint\t-2147483648'
    echo $'0.61\tRight\tOnFloat\tfloat\t-0.375'
    echo $'0.61\tNobody\tOnText\ttext\tlost'
    echo $'0.71\tLeft\tMissing'
    echo $'0.71\tLeft\tOnText'
    echo $'f30\tRight\tOnText\ttext\tby frame'
    # Listed out of time order: each still arrives at its own time or frame, the start-up frames included.
    echo $'0.56\tRight\tOnText\ttext\tlisted late'
    echo $'f3\tLeft\tOnInt\tint\t3'
    echo $'f1\tLeft\tOnInt\tint\t1'
    echo $'f2\tRight\tOnInt\tint\t2'
} >"$messages"

run_bundle "$bundle" 60 --virtual-time --script-messages "$messages" --external-screen 1280x720,0.5 --frames 34
expect_status "$status" 0 "tavix-player"
expect_clean_log

# The screen comes at 0.5 s on the host clock, after some frames; frames follow every 1/30 s from then on.
connected="$(sed -n 's/^tavix-player: an external screen of 1280x720 pixels connected at host time 0.500000 s, after \([0-9]*\) frames$/\1/p' <<<"$output")"
[ -n "$connected" ] || fail "the external screen was not connected at 0.5 s"
# The frame that delivers a message appended at host time T (T > 0.5, off the refreshes): the first frame from T on.
frame_at() { awk -v t="$1" -v n="$connected" 'BEGIN { f = (t - 0.5) * 30; c = int(f); if (c < f) c++; print n + c }'; }

expect_line "Message: Left frame $(frame_at 0.51) OnText 'héllo ✓	end'" "a text message with escapes and UTF-8"
expect_line "Message: Right frame $(frame_at 0.51) OnInt -2147483648" "an int message"
expect_line "Message: Right frame $(frame_at 0.61) OnFloat -0.375" "a float message"
expect_line "Message: Left frame $(frame_at 0.71) OnText ''" "a message without a kind: the empty text"
expect_line "Message: Right frame 30 OnText 'by frame'" "a message by frame number"
expect_line "Message: Right frame $(frame_at 0.56) OnText 'listed late'" "a line listed after later ones"
expect_line "Message: Left frame 1 OnInt 1" "the first frame's line"
expect_line "Message: Right frame 2 OnInt 2" "the second frame's line, in the turn of the first"
expect_line "Message: Left frame 3 OnInt 3" "the third frame's line, listed first of the three"
expect_line "SendMessage: object Nobody not found!" "the unknown object's line"
expect_line "SendMessage: object Left does not have receiver for function Missing!" "the missing method's line"
[ "$(grep -c "^Message: " <<<"$output")" -eq 9 ] || fail "not nine messages delivered"
grep -q "^Message: .* OnText 'lost'" <<<"$output" && fail "the message to no object arrived somewhere"

# The display list: the main screen alone at start; once the screen connects, one event in the next frame.
expect_line "Displays: at start 1 display(s), the main one 750x1334" "the list at start"
expect_line "Displays: updated in frame $((connected + 1)), 2 display(s), the main one first yes, main 750x1334" \
    "the event of the connected screen"
expect_line "Displays: display 1 1280x720 rendering 1280x720" "the external screen's display"
[ "$(grep -c "^Displays: updated" <<<"$output")" -eq 1 ] || fail "the displays-updated handler did not run once"

# Refused message files: the file and line are named, the run never starts.
bad="$bundle/bad.txt"
refuse() {
    local what="$1" contents="$2" reason="$3"
    printf '%s' "$contents" >"$bad"
    output="$(cd "$bundle" && timeout 30 ./tavix-player --headless --script-messages "$bad" 2>&1)"
    status=$?
    expect_status "$status" 2 "$what"
    expect_line "tavix-player: bad --script-messages file \"$bad\": $reason" "$what"
}
refuse "an unknown time form" $'0.5\tLeft\tOnText\nlater\tLeft\tOnText\n' \
    'line 2: bad time "later" (seconds, or f<frame> from 1)'
refuse "a missing field" $'0.5\tLeft\n' \
    'line 1: expected <when> <object> <method> [<kind> <value>] separated by tabs, found 2 fields'
refuse "an unknown kind" $'0.5\tLeft\tOnText\tbytes\t00\n' 'line 1: unknown kind "bytes" (text, int, float)'
refuse "a line over 64 KiB" "$(printf '0.5\tLeft\tOnText\ttext\t%070000d' 0)" 'line 1: longer than 64 KiB'
output="$(cd "$bundle" && timeout 30 ./tavix-player --headless --script-messages "$bundle/none.txt" 2>&1)"
expect_status "$?" 2 "a missing message file"
expect_line "tavix-player: bad --script-messages file \"$bundle/none.txt\": cannot be read" "a missing message file"
# Refused external screens.
for refused in "1280x720,soon|bad --external-screen value \"1280x720,soon\" (WxH[@scale][,SECONDS], SECONDS from 0)" \
               "1280x0|bad --external-screen value \"1280x0\" (sizes above 0, scale above 0 and at most 8)" \
               "1280|bad --external-screen value \"1280\" (WxH or WxH@scale)"; do
    output="$(cd "$bundle" && timeout 30 ./tavix-player --headless --external-screen "${refused%%|*}" 2>&1)"
    expect_status "$?" 2 "--external-screen ${refused%%|*}"
    expect_line "tavix-player: ${refused#*|}" "--external-screen ${refused%%|*}"
done
echo "PASS"
