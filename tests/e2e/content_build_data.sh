#!/usr/bin/env bash
# The game's built Data folder as content/ describes it: mainData's BuildSettings levels begin with the boot scene (the
# text of the registry's BootSceneName row, read from its header), one level per built scene; resources.assets holds
# each prefab of content/resources (its root game object's name and its children's), each scriptable asset there with
# its fields (the toolkit settings with the registry's three asset platforms, and a holder in the resource map for each
# entry of their index) and each document of content/config as a text asset of the source file's bytes, and the resource
# map in mainData names them at their lower-cased paths (the documents in the configuration folder), each entry a game
# object or a text asset; each sound recipe of content/sounds is a clip at its name's path, no two of the same bytes.
set -uo pipefail
tool="$1"
data="$2"
source_dir="$3"
source "$(dirname "$0")/lib.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$tool" dump "$data/mainData" >"$work/mainData.json" || fail "tavix-data could not dump mainData"
"$tool" dump "$data/resources.assets" >"$work/resources.json" || fail "tavix-data could not dump resources.assets"
python3 - "$work" "$source_dir" <<'PY' || fail "the built Data folder is not what content/ describes"
import glob, json, os, re, sys
work, source = sys.argv[1:3]
main = json.load(open(os.path.join(work, "mainData.json")))
resources = json.load(open(os.path.join(work, "resources.json")))
boot = re.search(r'TEXT\(BootSceneName, "([^"]+)"', open(os.path.join(source, "game/names/MenuNames.h")).read()).group(1)
config_folder = re.search(r'TEXT\(kConfigFolder, "([^"]+)"', open(os.path.join(source, "game/names/ServiceNames.h")).read()).group(1)
def one(objects, cls):
    found = [o for o in objects if o["class"] == cls]
    assert len(found) == 1, (cls, len(found))
    return found[0]
levels = one(main["objects"], "BuildSettings")["fields"]["levels"]
stems = [os.path.splitext(os.path.basename(level))[0] for level in levels]
assert stems[0] == boot, f"the first level is {stems[0]}, not the boot scene {boot}"
scenes = sorted(os.path.splitext(f)[0] for f in os.listdir(os.path.join(source, "content/scenes")))
assert sorted(stems) == scenes, (stems, scenes)
container = {e["first"]: e["second"] for e in one(main["objects"], "ResourceManager")["fields"]["m_Container"]}
externals = [e["path"] for e in main.get("externals", [])]
by_id = {o["pathID"]: o for o in resources["objects"]}
def entry(path):
    ref = container.get(path.lower())
    assert ref is not None, f"{path} is not in the resource map"
    assert externals[ref["file"] - 1] == "resources.assets", (path, ref)
    return by_id[ref["pathID"]]
def transform_of(game_object):
    for c in game_object["fields"]["m_Component"]:
        target = by_id[c["component"]["pathID"]]
        if target["class"] == "Transform":
            return target
    raise AssertionError("no transform")
# The toolkit settings at the registry's resource name hold the registry's three asset platforms at scales 1, 2
# and 4, smallest first.
sprite_names = open(os.path.join(source, "game/names/SpriteNames.h")).read()
def sprite_text(row):
    return re.search(r'TEXT\(' + row + r', "([^"]+)"', sprite_names).group(1)
settings = entry(sprite_text("ToolkitSettingsResourceName"))
assert settings["class"] == "MonoBehaviour", settings["class"]
platforms = [(p["name"], p["scale"]) for p in settings["fields"]["platforms"]]
expected = [(sprite_text("FirstPlatformName"), 1), (sprite_text("SecondPlatformName"), 2),
            (sprite_text("ThirdPlatformName"), 4)]
assert platforms == expected, (platforms, expected)
assert isinstance(settings["fields"]["resourceIndex"], list), settings["fields"]
# Every index entry the variant forms wrote finds its holder at the holders' prefix and the entry's name, holding an
# object of the resources.
for indexed in settings["fields"]["resourceIndex"]:
    holder = entry(sprite_text("ResourcePathPrefix") + indexed["resourceName"])
    assert indexed["assetKey"] == indexed["resourceName"], indexed
    held = holder["fields"]["heldObject"]
    assert held["file"] == 0 and held["pathID"] in by_id, (indexed, held)
checked = 0
# The path IDs the resources' objects give themselves, by id (ids are unique across content/resources), so that a
# field naming another resource's object ("@id") is compared with the built reference to it.
given_path_ids = {o["id"]: o["pathID"]
                  for description in glob.glob(os.path.join(source, "content/resources/**/*.json"), recursive=True)
                  for o in json.load(open(description))["objects"] if "pathID" in o}
def described(value):
    if isinstance(value, str) and value.startswith("@") and value[1:] in given_path_ids:
        return {"file": 0, "pathID": given_path_ids[value[1:]]}
    return value
for description in sorted(glob.glob(os.path.join(source, "content/resources/**/*.json"), recursive=True)):
    path = os.path.splitext(os.path.relpath(description, os.path.join(source, "content/resources")))[0]
    objects = json.load(open(description))["objects"]
    ids = {o["id"]: o for o in objects}
    root = objects[0]
    built = entry(path)
    if root["class"] == "MonoBehaviour":
        # A scriptable asset: its script object at the path, with the fields the description gives.
        assert built["class"] == "MonoBehaviour", (path, built["class"])
        for field, value in root["fields"].items():
            if field != "m_Script":
                assert built["fields"][field] == described(value), (path, field, built["fields"][field], value)
        checked += 1
        continue
    assert built["class"] == "GameObject" and built["fields"]["m_Name"] == root["fields"]["m_Name"], (path, built)
    root_transform = ids[root["fields"]["m_Component"][0]["component"][1:]]
    wanted = [ids[ids[t[1:]]["fields"]["m_GameObject"][1:]]["fields"]["m_Name"] for t in root_transform["fields"]["m_Children"]]
    # The stored transforms name their father; the children are those naming the root's transform, in file order.
    father = transform_of(built)["pathID"]
    children = [by_id[o["fields"]["m_GameObject"]["pathID"]]["fields"]["m_Name"] for o in resources["objects"]
                if o["class"] == "Transform" and o["fields"]["m_Father"]["pathID"] == father]
    assert children == wanted, (path, children, wanted)
    checked += 1
for document in sorted(glob.glob(os.path.join(source, "content/config/*"))):
    name = os.path.splitext(os.path.basename(document))[0]
    built = entry(f"{config_folder}/{name}")
    assert built["class"] == "TextAsset", built["class"]
    text = built["fields"]["m_Script"]
    assert text == open(document, encoding="utf-8").read(), (name, text)
    checked += 1
# Every recipe of content/sounds is a clip at its name's path, and no two clips hold the same bytes.
clips = {}
for recipes in sorted(glob.glob(os.path.join(source, "content/sounds/*.json"))):
    for sound in json.load(open(recipes))["sounds"]:
        built = entry(sound["name"])
        assert built["class"] == "AudioClip" and built["fields"]["m_Name"] == sound["name"].split("/")[-1], sound["name"]
        clips[sound["name"]] = bytes(built["fields"]["m_AudioData"])
        checked += 1
by_bytes = {}
for name, data in clips.items():
    assert data not in by_bytes, f"{name} holds the same bytes as {by_bytes.get(data)}"
    by_bytes[data] = name
assert checked >= 2, checked
print(f"boot scene {boot} first of {stems}; {checked} resources as described")
PY
echo "PASS"
