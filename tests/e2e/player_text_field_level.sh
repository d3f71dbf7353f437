#!/usr/bin/env bash
# tavix-player on a level described by hand (tests/fixtures/text_field_level): the script component
# E2E.TextFieldProbe draws two text fields from OnGUI, the second masked with its own text, and logs on every
# drawing pass the first field's text, the masked field's clear text, the keyboard control and the field that owns
# the on-screen keyboard. The touch script taps into the first field (which opens the keyboard with its empty
# text), types "abc" on the keyboard, presses its return, then sends Tab for the GUI. The first field's text is
# "abc" from the first drawing pass after the typing (the field takes the keyboard's text on every drawing pass) and
# stays "abc" after the return ends the editing and the field lets the keyboard go; the masked field keeps its
# clear text throughout; Tab moves the keyboard control from the first field to the masked one. GUI.changed is set
# in exactly one drawing pass: the one in which the first field finds the keyboard done and lets it go.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
resources="$4"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
cp "$fixture/mainData.json" "$work/source/" || fail "cannot copy the description"
bundle="$(level_bundle "$player" "$tool" "$work/source/mainData.json")" || exit 1
mv "$bundle" "$work/bundle" && bundle="$work/bundle"
cp "$resources" "$resources.resS" "$bundle/Data/" || fail "no built-in resource file at $resources"

run_bundle "$bundle" 60 --screen 200x120@1 --frames 24 --virtual-time \
    --touch-script "$script_dir/data/text_field_touches.txt"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api

secret="$(python3 -c 'import json,sys; print([o for o in json.load(open(sys.argv[1]))["objects"] if o.get("id") == "probeS"][0]["fields"]["m_Secret"])' "$work/source/mainData.json")"
lines="$(grep "^TextField: draw " <<<"$output")"
[ "$(wc -l <<<"$lines")" -ge 15 ] || fail "fewer drawing passes than expected: $lines"
# The masked field holds its clear text after every call.
grep -v "second '$secret' " <<<"$lines" | grep -q . && fail "the masked field's text changed: $(grep -v "second '$secret' " <<<"$lines" | head -1)"

# field N of a line: the words after "TextField: draw D".
field() { awk -v want="$1" '{ for (i = 1; i <= NF; ++i) if ($i == want) { print $(i + 1); exit } }'; }
first_abc="$(grep -n "first 'abc'" <<<"$lines" | head -1 | cut -d: -f1)"
[ -n "$first_abc" ] || fail "the first field never showed the typed text 'abc'"
before="$(sed -n "$((first_abc - 1))p" <<<"$lines")"
grep -q "first ''" <<<"$before" || fail "the pass before the typed text showed: $before"
# From then on the text stays.
tail -n +"$first_abc" <<<"$lines" | grep -v "first 'abc'" | grep -q . && fail "the typed text did not stay"

# Before Tab the first field owns the keyboard and the keyboard control; after it the masked field has the control.
at_abc="$(sed -n "${first_abc}p" <<<"$lines")"
touch_id="$(field touch <<<"$at_abc")"
[ "$(field keyboard <<<"$at_abc")" = "$touch_id" ] || fail "the first field lost the keyboard control early: $at_abc"
second_id="$(field id <<<"$at_abc")"
[ "$touch_id" != "$second_id" ] || fail "the fields share one control ID: $at_abc"
# GUI.changed: set once, in the pass that finds the keyboard done (the field held it in the pass before and lets it
# go in this one), with the typed text.
changed_lines="$(grep -n " changed 1 " <<<"$lines")"
[ "$(grep -c . <<<"$changed_lines")" -eq 1 ] || fail "GUI.changed was not set in exactly one pass: ${changed_lines:-none}"
done_at="${changed_lines%%:*}"
done_line="$(sed -n "${done_at}p" <<<"$lines")"
[ "$(field held <<<"$done_line")" = 0 ] || fail "the field kept the keyboard in the changed pass: $done_line"
[ "$(field held <<<"$(sed -n "$((done_at - 1))p" <<<"$lines")")" = 1 ] ||
    fail "the keyboard was let go before the changed pass: $(sed -n "$((done_at - 1))p" <<<"$lines")"
grep -q "first 'abc'" <<<"$done_line" || fail "the changed pass does not show the typed text: $done_line"
[ "$done_at" -gt "$first_abc" ] || fail "the keyboard was done before the typed text showed: $done_line"
tail -n +"$done_at" <<<"$lines" | grep -q " held 1" && fail "the field held a keyboard again after it was done"

last="$(tail -1 <<<"$lines")"
[ "$(field keyboard <<<"$last")" = "$second_id" ] || fail "Tab did not move the keyboard control to the masked field: $last"
echo "PASS"
