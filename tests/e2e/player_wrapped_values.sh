#!/usr/bin/env bash
# A level built by tavix-data with a scriptable object asset and a script component whose fields hold the four
# wrapped engine values (gradient, curve, rect offset, GUI style), single and in arrays: the player loads it and
# every wrapper holds its native value; the data tool dumps the values it built, and the dump builds the same bytes.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
tool="$3"
bundle="$(make_bundle "$player" "$data")"
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "tavix-player"
expect_line "WrappedValueProbe: gradient yes, curve yes, offset yes, style yes; arrays 2/2 1/1 3/3 1/1; skin level 7, fade yes" \
    "the probe"
grep -q "Exception" <<<"$output" && fail "a script raised an exception"

dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
compact="$(tr -d ' \n' <<<"$dump")"
for value in '"m_Offset":{"m_Left":1,"m_Right":-2,"m_Top":3,"m_Bottom":-4}' '"atime1":100' '"m_FontSize":14' \
    '"m_Name":"button"' '"m_Name":"label"' '"time":0.5,"value":5' '"m_Level":7' '"key1":{"rgba":4278190335}' \
    '{"m_Left":0,"m_Right":0,"m_Top":7,"m_Bottom":0}'; do
    grep -qF -- "$value" <<<"$compact" || fail "the dump lacks $value"
done
echo "$dump" >"$bundle/dump.json"
"$tool" build "$bundle/dump.json" "$bundle/Data/again" || fail "tavix-data could not build the dump"
cmp "$bundle/Data/mainData" "$bundle/Data/again" || fail "the dump did not build the same bytes"
echo "PASS"
