#!/usr/bin/env bash
# The names registry end to end: a level whose scene, objects, child path, legacy clip, prefab, sound and text
# document carry the registry's texts, filled into the level's template (tests/e2e/fixtures/names_probe) from the
# compiled registry by names_probe_fill and built by tavix-data, played by tavix-player with E2E.NamesProbe, which
# looks each up by its constant. The probe also casts the ray form of the scene query from a perspective camera at
# (1.5, 0.5, -8) through a pixel this test computes from the camera and the Boss's box (off the centre, its collider
# shifted on its object), and through a pixel beside the box, then the ray to the box from a NaN origin; and it
# searches a three-level hierarchy with the array form of the component search. The same template with the Boss
# renamed makes its Find miss. The content check, over the same built Data folders with a table of the same
# constants, agrees: it passes on the level the probe found whole and names the renamed object's constant alone.
set -uo pipefail
player="$1"
tool="$2"
fill="$3"
fixture="$4"
content_check="$5"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

work="$(mktemp -d)" || fail "no temporary folder"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
screen_width=240
screen_height=160

# The fill program refuses a placeholder or a rename naming no constant of the registry, naming it.
printf '{"objects": [\n{"m_Name": "@kNoSuchConstant@"}]}\n' >"$work/unknown.json"
refused="$("$fill" "$work/unknown.json" "$work/unknown.out.json" 2>&1)" && fail "an unknown placeholder was filled"
[ "$refused" == "names_probe_fill: $work/unknown.json: line 2: 'kNoSuchConstant' is no constant of the names registry" ] ||
    fail "the unknown placeholder: $refused"
refused="$("$fill" "$fixture/mainData.template.json" "$work/unknown.out.json" --rename kNoSuchConstant=X 2>&1)" &&
    fail "an unknown rename was taken"
[ "$refused" == "names_probe_fill: --rename kNoSuchConstant=X: 'kNoSuchConstant' is no constant of the names registry" ] ||
    fail "the unknown rename: $refused"

# describe NAME [--rename CONSTANT=TEXT]: $work/NAME holds the filled descriptions, the sound they name and the
# probe's two pixels, computed here from the camera and the box of the description.
describe() {
    local name="$1"
    shift
    mkdir -p "$work/$name" || fail "no folder for $name"
    "$fill" "$fixture/mainData.template.json" "$work/$name/mainData.json" "$@" || fail "$name: mainData not filled"
    "$fill" "$fixture/resources.assets.template.json" "$work/$name/resources.assets.json" "$@" ||
        fail "$name: resources.assets not filled"
    python3 -c "import sys; sys.path.insert(0, sys.argv[1]); import sine_wav; sine_wav.write(sys.argv[2], 22050, 441, 1, 440, 0.5)" \
        "$script_dir" "$work/$name/strike.wav" || fail "$name: no sound"
    python3 - "$script_dir" "$work/$name/mainData.json" "$screen_width" "$screen_height" <<'PYTHON' ||
import sys
sys.path.insert(0, sys.argv[1])
import names_probe_view
names_probe_view.Level(sys.argv[2], int(sys.argv[3]), int(sys.argv[4])).place_pixels()
PYTHON
        fail "$name: no pixels"
}

# play NAME: the level of $work/NAME built and played; $output holds the run's log.
play() {
    local name="$1"
    rm -rf "$bundle"
    bundle="$(level_bundle "$player" "$tool" "$work/$name/mainData.json")" || fail "$name: no bundle"
    "$tool" build "$work/$name/resources.assets.json" "$bundle/Data/resources.assets" ||
        fail "$name: tavix-data could not build resources.assets"
    run_bundle "$bundle" 120 --screen "${screen_width}x${screen_height}@1" --virtual-time --frame-clock 0.05 --frames 10
    expect_status "$status" 0 "tavix-player on $name"
    expect_clean_log
    grep -q "runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" <<<"$output" && fail "$name: a sanitizer report"
    return 0
}

# check NAME MISSING: every "Names: " line of the run, in order: the lookups (each found but the Object constant
# MISSING, when given), the rays and the component search.
check() {
    local name="$1" missing="${2:-}" expected="" kind constant word lines
    for row in "Scene FightSceneName" "Object kPlayerObjectName" "Object kBossObjectName" \
        "ChildPath kFighterSpriteObjectName" "LegacyClip kHurtBlinkClip" "Prefab MarkerPrefabPath" \
        "Sound kSoundStrike" "TextDocument AttackFramesResource"; do
        read -r kind constant <<<"$row"
        word=found
        [ "$kind" == Object ] && [ "$constant" == "$missing" ] && word=missing
        expected+="Names: $word $kind $constant"$'\n'
    done
    lines="$(grep "^Names: " <<<"$output")"
    [ "$(head -8 <<<"$lines")" == "${expected%$'\n'}" ] ||
        fail "$name: the lookups by constant gave:"$'\n'"$(head -8 <<<"$lines")"$'\n'"expected:"$'\n'"$expected"
    [ "$(wc -l <<<"$lines")" -eq 13 ] || fail "$name: $(wc -l <<<"$lines") probe lines, expected 13"

    python3 - "$script_dir" "$work/$name/mainData.json" "$screen_width" "$screen_height" "$(sed -n 9p <<<"$lines")" \
        <<'PYTHON' ||
import sys
sys.path.insert(0, sys.argv[1])
import names_probe_view
level = names_probe_view.Level(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
point, distance = level.hit()
words = sys.argv[5].split()
# Names: ray hit NAME point X Y Z distance D
if words[:4] != ["Names:", "ray", "hit", level.box_name] or len(words) != 10:
    sys.exit(f"expected a hit on {level.box_name}")
got = [float(w) for w in words[5:8]]
if any(abs(a - b) > 1e-4 for a, b in zip(got, point)):
    sys.exit(f"point {got}, expected {point}")
if abs(float(words[9]) - distance) > 1e-4:
    sys.exit(f"distance {words[9]}, expected {distance}")
PYTHON
        fail "$name: the ray through the box's pixel: $(sed -n 9p <<<"$lines")"
    # A miss leaves the empty record, with no NaN in it, whatever the record held before.
    [ "$(sed -n 10p <<<"$lines")" == "Names: ray beside none, record null point 0 0 0 normal 0 0 0 distance 0" ] ||
        fail "$name: the ray beside the box: $(sed -n 10p <<<"$lines")"
    [ "$(sed -n 11p <<<"$lines")" == "Names: ray from a NaN origin none, record null point 0 0 0 normal 0 0 0 distance 0" ] ||
        fail "$name: the ray from a NaN origin: $(sed -n 11p <<<"$lines")"

    # The engine's order: depth first from the root, each object before its children, children in their order.
    local order
    order="$(python3 - "$script_dir" "$work/$name/mainData.json" <<'PYTHON'
import sys
sys.path.insert(0, sys.argv[1])
import names_probe_view
print(" ".join(names_probe_view.Level(sys.argv[2], 1, 1).marked_order("markerScript")))
PYTHON
)" || fail "$name: no order from the description"
    [ "$order" != "$(tr ' ' '\n' <<<"$order" | sort | tr '\n' ' ' | sed 's/ $//')" ] ||
        fail "the hierarchy's order is its names' order: it shows nothing"
    [ "$(sed -n 12p <<<"$lines")" == "Names: children $order" ] ||
        fail "$name: the component search gave '$(sed -n 12p <<<"$lines")', expected the order $order"
    [ "$(sed -n 13p <<<"$lines")" == "Names: children of a text type raised System.ArgumentException" ] ||
        fail "$name: the search for a type that is no component: $(sed -n 13p <<<"$lines")"
}

# text CONSTANT: the constant's text, as the fill program takes it from the registry.
text() {
    printf '@%s@' "$1" >"$work/text.template"
    "$fill" "$work/text.template" "$work/text.out" || fail "no text for $1"
    cat "$work/text.out"
}

# The check's table: the probe's rows by constant alone (their texts, kinds and places from the registry), so the
# check looks for what the probe looks up. No pending file: every row must be built.
printf '{"rows": [%s]}\n' "$(for constant in FightSceneName kPlayerObjectName kBossObjectName kFighterSpriteObjectName \
    kHurtBlinkClip MarkerPrefabPath SoundFolder kSoundStrike AttackFramesResource; do
    printf '{"constant": "%s"},' "$constant"; done | sed 's/,$//')" >"$work/table.json"

# content_check NAME: the check over the Data folder $bundle holds; $checked its output, $check_status its status.
content_check() {
    checked="$("$content_check" --data "$bundle/Data" --tool "$tool" --table "$work/table.json" 2>&1)"
    check_status=$?
}

describe good
play good
check good
content_check good
[ "$check_status" -eq 0 ] || fail "the content check refused the level the probe found whole ($check_status):"$'\n'"$checked"

describe renamed --rename kBossObjectName=RenamedBoss
play renamed
check renamed kBossObjectName
content_check renamed
[ "$check_status" -eq 1 ] || fail "the content check passed the renamed level ($check_status):"$'\n'"$checked"
faults="$(grep -v '^content check: ' <<<"$checked")"
expected_start="kBossObjectName \"$(text kBossObjectName)\" (Object): not a game object of scene \"$(text FightSceneName)\""
[ "$(wc -l <<<"$faults")" -eq 1 ] && [ "${faults#"$expected_start"}" != "$faults" ] ||
    fail "the content check on the renamed level, expected one line starting '$expected_start':"$'\n'"$checked"
grep -q "RenamedBoss" <<<"$faults" || fail "the check's line does not say what the scene holds instead: $faults"
echo "PASS"
