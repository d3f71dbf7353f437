#!/usr/bin/env bash
# Persistent events inside tavix-player, on a level built by tavix-data: two E2E.EventRelay components hold an event
# without arguments and a float event whose stored calls target E2E.EventTarget components described after them.
# "Current" was described under the fields' current names, "Former" under their former names (m_PersistentListeners,
# m_Listeners, instance, methodName, mode, arguments, ...). Both must load as the same calls and, invoked, make the
# targets log: stored calls by mode (no argument, int, string, object of the stored type), an inactive call skipped,
# the float event's own argument and a stored float.
set -uo pipefail
player="$1"
data="$2"
tool="$3"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 2 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
expect_clean_log

fire_calls='Alpha.Ping mode 1 active 2 int 0 float 0 string "" object null type ""; Beta.Count mode 3 active 2 int 7 float 0 string "" object null type ""; Beta.Say mode 5 active 1 int 0 float 0 string "hello" object null type ""; Alpha.Take mode 2 active 2 int 0 float 0 string "" object Beta type "E2E.EventTarget, Assembly-CSharp"; Alpha.Ping mode 1 active 0 int 0 float 0 string "" object null type ""'
level_calls='Alpha.Level mode 0 active 2 int 0 float 0 string "" object null type ""; Beta.Level mode 4 active 2 int 0 float 0.25 string "" object null type ""'
for relay in Current Former; do
    expect_line "Relay $relay fire calls: $fire_calls" "the stored calls of $relay's event"
    expect_line "Relay $relay level calls: $level_calls" "the stored calls of $relay's float event"
    # What the targets logged between the relay's invocations, in order.
    fired="$(sed -n "/^Relay $relay fires\$/,/^Relay $relay levels 0.5\$/p" <<<"$output" | grep '^Target ')"
    expected="Target Alpha: Ping
Target Beta: Count(7)
Target Beta: Say(hello)
Target Alpha: Take(Beta)"
    [ "$fired" = "$expected" ] || fail "$relay's event reached: '$fired', expected '$expected'"
    leveled="$(sed -n "/^Relay $relay levels 0.5\$/,/^Relay $relay done\$/p" <<<"$output" | grep '^Target ')"
    expected="Target Alpha: Level(0.5)
Target Beta: Level(0.25)"
    [ "$leveled" = "$expected" ] || fail "$relay's float event reached: '$leveled', expected '$expected'"
done

# The stored bytes are one form: the dump names both relays' events under the current names only.
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
for name in m_StoredCalls m_CallEntries m_TargetObject m_TargetMethod m_ArgumentMode m_ArgumentValues; do
    [ "$(grep -c "\"$name\"" <<<"$dump")" -ge 4 ] || fail "the dump does not show $name for both relays"
done
grep -q '"m_PersistentListeners"\|"m_Listeners"\|"methodName"' <<<"$dump" && fail "the dump shows a former name"
echo "PASS"
