# The fight harness's staging, bundles and runs, shared by the tests that play a fight scene through it. The caller
# sets player, tool, fixture, config, resources and names, sources this file (which makes the work folder $work,
# removed at exit with the bundles, kept for a look when TAVIX_KEEP_WORK is set) and names its fight scene with
# harness_scenes.
work="$(mktemp -d)"
bundles=()
trap 'if [ -n "${TAVIX_KEEP_WORK:-}" ]; then echo "kept $work ${bundles[*]}" >&2; else rm -rf "$work" "${bundles[@]}"; fi' EXIT
source "$(dirname "$0")/lib.sh"
export PYTHONPATH="$(dirname "$0")"
unset XDG_DATA_HOME

# harness_scenes FIGHT: the scene list in $work/scenes.txt, in build order: the harness boot scene first (mainData's
# own scene), then the fight scene FIGHT, the results scene and the stand-ins; each a registry constant naming the
# scene (or the scene's name) and its description, a file of the fixture's folder or an absolute path.
harness_scenes() {
    local scenes=("HarnessBoot boot.json" "FightSceneName $1" "kResultsScene results.json"
                  "WalletScreenName stand_in.json")
    printf '%s\n' "${scenes[@]}" >"$work/scenes.txt"
}

# harness_shared FILE...: shared asset descriptions built beside the levels, each to Data/NAME.assets (NAME its file
# name without .json), before them: a level's fields name their objects (the game's fight scene its prefabs).
harness_shared() {
    printf '%s\n' "$@" >"$work/shared.txt"
}

# stage_harness [TAGS_JSON]: the fixture's descriptions, documents, images and sound in $work, the build settings'
# levels from the scene list; TAGS_JSON, when given, replaces the tag manager's tags (a scene numbering its tags by
# the game's tag manager plays under the game's tags).
stage_harness() {
    cp "$fixture"/*.json "$work/"
    mkdir -p "$work/config" "$work/images"
    cp "$config/default_prefs.json" "$config/ranks.json" "$config/items.json" "$work/config/" || fail "no documents"
    python3 - "$work" "$names" "${1:-}" <<'PY' || fail "the fixture was not staged"
import json, sys, png_rows, sine_wav, prefs_lib
work, names, tags = sys.argv[1:4]
t = prefs_lib.registry(names)
for name, rgba in (("red", (220, 40, 40, 255)), ("blue", (40, 60, 220, 255)), ("yellow", (240, 220, 40, 255))):
    png_rows.write_flat(f"{work}/images/{name}.png", (16, 24), rgba)
# A fifth of a second of 440 Hz: the pooled source is back in its pool well before frame 25.
sine_wav.write(f"{work}/hit.wav", 44100, 8820, 1, 440, 0.5)
main = json.load(open(f"{work}/mainData.json"))
levels = []
for line in open(f"{work}/scenes.txt").read().split("\n"):
    if line:
        constant = line.split()[0]
        levels.append("Assets/Scenes/%s.scene" % t.get(constant, constant))
next(o for o in main["objects"] if o["class"] == "BuildSettings")["fields"]["levels"] = levels
if tags:
    next(o for o in main["objects"] if o["class"] == "TagManager")["fields"]["tags"] = json.loads(tags)
json.dump(main, open(f"{work}/mainData.json", "w"), indent=1)
PY
}

# use_game_resources BUILT STAGED_MAIN: the bundles take the game's built resources file BUILT (with its streamed
# side file) instead of the fixture's, and mainData's resource map the one of the game's staged mainData
# STAGED_MAIN, its entries pointing at this mainData's resources file. Call after stage_harness.
use_game_resources() {
    echo "$1" >"$work/resources_built"
    python3 - "$work/mainData.json" "$2" <<'PY' || fail "the game's resource map was not taken"
import json, sys
mine, staged = (json.load(open(p)) for p in sys.argv[1:3])
def container(main):
    return next(o for o in main["objects"] if o["class"] == "ResourceManager")["fields"]
def resources_file(main):
    return 1 + [e["path"] for e in main["externals"]].index("resources.assets")
entries = container(staged)["m_Container"]
for entry in entries:
    assert entry["second"]["file"] == resources_file(staged), entry
    entry["second"]["file"] = resources_file(mine)
container(mine)["m_Container"] = entries
json.dump(mine, open(sys.argv[1], "w"), indent=1)
PY
}

# harness_bundle NAME FIELDS: a bundle whose boot scene has the JSON object FIELDS over its fields; its path in
# $bundle. The first scene of the list is mainData's own (with the managers), each later one a level file.
harness_bundle() {
    python3 - "$work" "$1" "$2" <<'PY' || fail "no boot scene"
import json, sys
work, name, fields = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
first = open(f"{work}/scenes.txt").read().split("\n")[0].split()[1]
boot = json.load(open(f"{work}/{first}"))
next(o for o in boot["objects"] if o.get("id") == "bootS")["fields"].update(fields)
main = json.load(open(f"{work}/mainData.json"))
main["objects"] += boot["objects"]
json.dump(main, open(f"{work}/mainData_{name}.json", "w"), indent=1)
PY
    bundle="$(level_bundle "$player" "$tool" "$work/mainData_$1.json" "$resources")" || fail "no bundle"
    bundles+=("$bundle")
    # The resources before the levels: the fight scene's pool names a prefab of them.
    if [ -f "$work/resources_built" ]; then
        local built
        built="$(cat "$work/resources_built")"
        cp "$built" "$bundle/Data/resources.assets" && cp "$built.resS" "$bundle/Data/resources.assets.resS" ||
            fail "the game's resources could not be copied"
    else
        build_level "$tool" "$work/resources.assets.json" "$bundle/Data/resources.assets" >&2 ||
            fail "tavix-data could not build the resources"
    fi
    local index=0 line description
    if [ -f "$work/shared.txt" ]; then
        while read -r description; do
            build_level "$tool" "$description" "$bundle/Data/$(basename "$description" .json).assets" >&2 ||
                fail "tavix-data could not build $description"
        done <"$work/shared.txt"
    fi
    while read -r line; do
        # A description named by an absolute path is built from where it lies, so the files it names are found.
        description="${line#* }"
        case "$description" in /*) ;; *) description="$work/$description" ;; esac
        build_level "$tool" "$description" "$bundle/Data/level$index" >&2 || fail "tavix-data could not build $description"
        index=$((index + 1))
    done < <(tail -n +2 "$work/scenes.txt")
}

# play HOME LOG FRAMES [SCREEN [TOUCHES [OPTION...]]]: the bundle's player on the touch session TOUCHES
# ($work/touches.txt) at SCREEN (480x320@1) with the home HOME and the further player options, on the frame clock
# $frame_clock (0.0333333) and the random seed $random_seed (1) when the caller sets them; its output in LOG and
# $output.
play() {
    export HOME="$1"
    mkdir -p "$HOME"
    run_bundle "$bundle" 120 --screen "${4:-480x320@1}" --virtual-time --frame-clock "${frame_clock:-0.0333333}" \
        --random-seed "${random_seed:-1}" \
        --frames "$3" --touch-script "${5:-$work/touches.txt}" "${@:6}" >"$2"
    expect_status "$status" 0 "tavix-player"
    # A run that provokes one logged script exception names its message line in $expected_exception: it must be
    # there once, and it and its logging call's line are no fault of the run.
    if [ -n "${expected_exception:-}" ]; then
        [ "$(grep -c -x -F "$expected_exception" <<<"$output")" = 1 ] || fail "not once in the log: $expected_exception"
        output="$(grep -v -x -F -e "$expected_exception" -e "TavixEngine.Debug:LogExceptionNoContext (System.Exception)" \
            <<<"$output")"
    fi
    expect_clean_log
    # The services' start warns of the SDK's native calls this host lacks; an error is the harness's fault.
    grep -E "^TavixEngine\.Debug:Log(Error|AsError|Exception)|^TavixException" <<<"$output" &&
        fail "an error in the log"
    # A level the player reads with another layout than the tool wrote stops at the object that differs.
    local corrupted
    corrupted="$(grep -m1 "is corrupted!" <<<"$output")" && fail "a level read as corrupted: $corrupted"
    return 0
}


# no_exceptions RUN: a run's exceptions (in $work/RUN.log) other than the probe's report of one it raised fail it.
no_exceptions() {
    grep -v "^FightProbe: " "$work/$1.log" | grep -B2 -A6 "Exception" | head -30 | grep . &&
        fail "an exception in run $1"
    return 0
}

# stage_game_fight SCENE MANAGERS: the harness staged around the game's fight scene SCENE (the staged level0 of
# content/scenes/Fight.json): its prefabs are the shared file staged beside it, which the player loads with the fight,
# the build's second scene; its tags are numbered by the game's tag manager of MANAGERS; the bundles take the game's
# built resources (the $resources folder's resources.assets), so the fight's resource prefabs are there.
stage_game_fight() {
    harness_scenes "$1"
    harness_shared "$(dirname "$1")/sharedassets1.json"
    stage_harness "$(python3 -c 'import json, sys
print(json.dumps(next(o for o in json.load(open(sys.argv[1]))["objects"] if o["class"] == "TagManager")["fields"]["tags"]))' "$2")"
    use_game_resources "$(dirname "$resources")/resources.assets" "$(dirname "$1")/mainData.json"
}

# points X Y: the touch point of a design position: the screen is the design screen, y from the top.
points() {
    python3 -c 'import sys; x, y = map(float, sys.argv[1:3]); print("%g %g" % (x, 320 - y))' "$1" "$2"
}

# button_at PANEL CHILD: the design position of a fight panel prefab's child (content/resources/FightPanels): the
# panel's root stands at the origin.
button_at() {
    python3 - "$names/../../content/resources/FightPanels/$1.json" "$2" <<'PY'
import json, sys
objects = json.load(open(sys.argv[1]))["objects"]
go = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == sys.argv[2])
t = next(o for o in objects if o["class"] == "Transform" and o["fields"]["m_GameObject"] == "@" + go["id"])
print(t["fields"]["m_LocalPosition"]["x"], t["fields"]["m_LocalPosition"]["y"])
PY
}

# quiet_attacks HOME: the game's three attack documents (ordinary, tutorial, versus) without their groups, as the
# downloaded copies of a run whose home is HOME: the attack phase begins (its clip, clock and remarks) but places no
# unit, for the runs that read something else of the fight.
quiet_attacks() {
    local name
    for name in attack_script attack_script_tutorial attack_script_versus; do
        python3 - "$config/$name.xml" "$work/quiet_$name.xml" <<'PY' || fail "no quiet attack document"
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
groups = tree.getroot().find("groups")
for group in list(groups):
    groups.remove(group)
tree.write(sys.argv[2])
PY
        write_fight_document "$1" "$name" "$work/quiet_$name.xml"
    done
}

# same_runs A B: runs A and B ($work/A.log, $work/B.log) logged the same lines, but for the engine's unload
# statistics, timed on the host's clock, and the analytics' session line, which numbers the session once a process.
same_runs() {
    local run
    for run in "$1" "$2"; do
        grep -v -e "^Total: .* ms (FindLiveObjects: " -e "PelladromeAnalytics: event Session with " \
            -e "^tavix-player: presented frame [0-9]* written to " "$work/$run.log" >"$work/$run.compared"
    done
    cmp -s "$work/$1.compared" "$work/$2.compared" ||
        { diff "$work/$1.compared" "$work/$2.compared" | head -20; fail "two runs of one session differ"; }
}

# pad_taps FILE FRAME...: a touch session of the pad's taps in the lower right (key-window points from the top
# left), one frame long each, at the frames given.
pad_taps() {
    local file="$1" tap
    shift
    for tap in "$@"; do
        printf 'f%d     began   2   400  260\nf%d     ended   2   400  260\n' "$tap" "$((tap + 1))"
    done >"$file"
}
