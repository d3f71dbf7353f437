#!/usr/bin/env bash
# tavix-player's start-up refusals and repairs: bad command lines exit 2 with a reason and the usage, --help exits
# 0; the player and the data tool register the same classes; stored time settings that would stall the frame are
# repaired so a run ends; a preferences file with a <date> is left as it was, a garbage one is set aside.
set -uo pipefail
player="$1"
datatool="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home"
prefs="$XDG_DATA_HOME/tavix/tavix-player/Library/Preferences/tavix-player.plist"

fail() { echo "FAIL: $*"; exit 1; }

# A bundle with a small data folder: the five settings managers, the time manager given as JSON fields.
make_bundle() {
    local bundle="$1" time_fields="$2"
    mkdir -p "$bundle/Data"
    ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
    cat >"$bundle/main.json" <<EOF
{"objects": [
  {"class": "PlayerSettings", "fields": {"productName": "Checks"}},
  {"class": "InputManager"},
  {"class": "BuildSettings", "fields": {"levels": ["Assets/Main.scene"], "m_Version": "1.0.0f1"}},
  {"class": "GraphicsSettings"},
  {"class": "QualitySettings", "fields": {"m_CurrentQuality": 2}},
  {"class": "TimeManager", "fields": {$time_fields}}
]}
EOF
    "$datatool" build "$bundle/main.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data build failed"
}

# Replaces the one float 1234.5 of a file (little-endian bytes 00 50 9a 44) with the given four bytes.
patch_marker() {
    perl -0777 -pi -e "s/\\x00\\x50\\x9a\\x44/$2/ or die 'no marker'" "$1" || fail "marker not found in $1"
}

# --- Bad command lines: exit status and the reason line; the usage follows every refusal.
make_bundle "$work/cl" '"Fixed Timestep": 0.02'
usage_first="usage: tavix-player [options] [engine arguments]"
run_case() {
    local expected_status="$1" expected_line="$2"; shift 2
    local output status
    output="$(cd "$work/cl" && timeout 20 ./tavix-player "$@" 2>&1)"
    status=$?
    [ "$status" -eq "$expected_status" ] || fail "$*: exit status $status, expected $expected_status: $output"
    [ "$(head -n1 <<<"$output")" = "$expected_line" ] || fail "$*: first line \"$(head -n1 <<<"$output")\""
    grep -qxF -- "$usage_first" <<<"$output" || fail "$*: no usage printed"
    grep -qF -- "-> applicationDidFinishLaunching()" <<<"$output" && fail "$*: the application started"
}
run_case 2 'tavix-player: --screen 16384x16384@8 is 131072x131072 pixels, above the device'"'"'s limit of 8192 pixels a side' \
    --screen 16384x16384@8
run_case 2 'tavix-player: --screen 4000x100@3 is 12000x300 pixels, above the device'"'"'s limit of 8192 pixels a side' \
    --screen 4000x100@3
run_case 2 'tavix-player: bad --screen value "0x100" (sizes above 0, scale above 0 and at most 8)' --screen 0x100
run_case 2 'tavix-player: bad --screen value "200x120@" (WxH or WxH@scale)' --screen 200x120@
run_case 2 'tavix-player: bad --screen value "200x120@2x" (WxH or WxH@scale)' --screen 200x120@2x
run_case 2 'tavix-player: bad --screen value "200x120px" (WxH or WxH@scale)' --screen 200x120px
run_case 2 'tavix-player: bad --screen value "99999999999999999999x10" (sizes above 0, scale above 0 and at most 8)' \
    --screen 99999999999999999999x10
run_case 2 'tavix-player: --frames value "99999999999999999999" overflows' --frames 99999999999999999999
run_case 2 'tavix-player: bad --frames value "-1" (a count of 0 or more)' --frames -1
run_case 2 'tavix-player: bad --frame-clock value "nan" (seconds per frame, above 0 and at most 10)' --frame-clock nan
run_case 2 'tavix-player: unknown option "--fullscreen"' --frames 3 --fullscreen
run_case 2 'tavix-player: --frames needs a value' --virtual-time --frames
printf '# lifecycle\n2 background\n3 sideways\n' >"$work/cl/events.txt"
run_case 2 'tavix-player: bad --app-events file "events.txt": line 3: unknown event "sideways" (background, foreground, memory-warning, resign-active, become-active)' \
    --app-events events.txt
printf '2 background\nsoon foreground\n' >"$work/cl/events.txt"
run_case 2 'tavix-player: bad --app-events file "events.txt": line 2: bad time "soon" (seconds, or f<frame> from 1)' \
    --app-events events.txt
help="$(cd "$work/cl" && ./tavix-player --help 2>/dev/null)"
status=$?
[ "$status" -eq 0 ] || fail "--help: exit status $status"
[ "$(head -n1 <<<"$help")" = "$usage_first" ] || fail "--help printed \"$(head -n1 <<<"$help")\""
grep -qF -- "--help" <<<"$help" || fail "--help: usage lists no --help"
grep -qE -- "^  --app-events FILE " <<<"$help" || fail "--help: usage lists no --app-events"
grep -qE -- "^  --store-kit FILE " <<<"$help" || fail "--help: usage lists no --store-kit"
# A store file that is no store is refused naming the file, before the application starts.
printf 'garbage{' >"$work/cl/store.json"
output="$(cd "$work/cl" && timeout 20 ./tavix-player --virtual-time --frames 3 --store-kit store.json 2>&1)"
status=$?
[ "$status" -eq 2 ] || fail "--store-kit garbage: exit status $status: $output"
grep -qF "tavix-player: the store file store.json cannot be used: it is no JSON object" <<<"$output" ||
    fail "--store-kit garbage: no reason naming the file: $output"
grep -qF -- "-> applicationDidFinishLaunching()" <<<"$output" && fail "--store-kit garbage: the application started"

# --- The same classes in both executables.
player_classes="$(cd "$work/cl" && ./tavix-player --list-classes 2>/dev/null)" || fail "--list-classes failed"
tool_classes="$("$datatool" classes --ids 2>/dev/null)" || fail "tavix-data classes --ids failed"
[ "$player_classes" = "$tool_classes" ] ||
    fail "the player and the data tool register different classes: $(diff <(echo "$player_classes") <(echo "$tool_classes"))"
for class in "5 TimeManager" "17 Pipeline" "25 Renderer" "30 GraphicsSettings" "47 QualitySettings" "114 MonoBehaviour" "129 PlayerSettings"; do
    grep -qxF "$class" <<<"$player_classes" || fail "class \"$class\" is not registered"
done

# --- Stored time settings that would stall the first frame: every run ends with status 0 well before a stall's
# bound (30 s: a stall never ends; a sanitizer build on a busy machine needs seconds for 60 frames).
time_case() {
    local name="$1" fields="$2" bytes="${3:-}"
    local bundle="$work/time-$name"
    make_bundle "$bundle" "$fields"
    [ -n "$bytes" ] && patch_marker "$bundle/Data/mainData" "$bytes"
    local start end output status
    start=$(date +%s%N)
    output="$(cd "$bundle" && timeout -s KILL 30 ./tavix-player --screen 64x48@1 --virtual-time --frames 60 2>&1)"
    status=$?
    end=$(date +%s%N)
    [ "$status" -eq 0 ] || fail "time setting $name: exit status $status (137: still running after 30 s): $output"
    grep -qF -- "-> applicationWillTerminate()" <<<"$output" || fail "time setting $name: no termination"
    echo "time setting $name: exit 0 after $(((end - start) / 1000000)) ms"
}
time_case zero-fixed-step '"Fixed Timestep": 0'
time_case negative-fixed-step '"Fixed Timestep": -1'
time_case nan-fixed-step '"Fixed Timestep": 1234.5' '\x00\x00\xc0\x7f'
time_case nan-time-scale '"m_TimeScale": 1234.5' '\x00\x00\xc0\x7f'
time_case infinite-time-scale '"m_TimeScale": 1234.5' '\x00\x00\x80\x7f'
time_case huge-time-scale '"m_TimeScale": 1e30'
time_case negative-maximum-step '"Maximum Allowed Timestep": -1'
# Legal but extreme: the smallest fixed step at the largest scale hits the per-frame cap, which says so.
make_bundle "$work/time-capped" '"Fixed Timestep": 0.0001, "m_TimeScale": 100'
output="$(cd "$work/time-capped" && timeout -s KILL 30 ./tavix-player --screen 64x48@1 --virtual-time --frames 60 2>&1)"
status=$?
[ "$status" -eq 0 ] || fail "capped fixed steps: exit status $status"
grep -qF "Fixed update ran 100 steps in one frame; skipping " <<<"$output" || fail "capped fixed steps: no message"

# --- Preferences: a <date> survives a run unchanged; a garbage file is set aside, not written over.
mkdir -p "$(dirname "$prefs")"
cat >"$prefs" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>TavixGraphicsQuality</key>
	<integer>1</integer>
	<key>lastPlayed</key>
	<date>2026-12-17T06:10:59Z</date>
</dict>
</plist>
EOF
cp "$prefs" "$work/prefs.before"
output="$(cd "$work/cl" && timeout 20 ./tavix-player --screen 64x48@1 --virtual-time --frames 3 2>&1)"
status=$?
[ "$status" -eq 0 ] || fail "run with a dated preferences file: exit status $status"
grep -qF "unreadable user defaults" <<<"$output" && fail "a <date> made the preferences unreadable: $output"
cmp -s "$prefs" "$work/prefs.before" || fail "the preferences file changed: $(diff "$work/prefs.before" "$prefs")"

printf 'not a property list' >"$prefs"
output="$(cd "$work/cl" && timeout 20 ./tavix-player --screen 64x48@1 --virtual-time --frames 3 2>&1)"
status=$?
[ "$status" -eq 0 ] || fail "run with a garbage preferences file: exit status $status"
grep -qF "Ignoring unreadable user defaults $prefs: XML error: No document element found; the file was moved to $prefs.unreadable" \
    <<<"$output" || fail "no set-aside message: $output"
[ "$(cat "$prefs.unreadable")" = "not a property list" ] || fail "the garbage file was not kept aside"
echo "PASS"
