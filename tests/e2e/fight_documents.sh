#!/usr/bin/env bash
# The fight's documents read inside tavix-player as the fight reads them: a probe player plays the game's build/Data
# with the fight document probe added to mainData; from its Start the probe takes each document's text from the
# configuration store and reads it with the fight's readers, one "FightDocuments: ..." line per document. Every
# number is worked out here from the source documents in content/config, read by position with Python's own XML
# reader (patterns and their steps, levels, groups and steps, the first level's energy, spawn period and the bomb's
# damage at tiers 0 and 2 through the tier-0 fallback, the pursuit level's values, the missions, the wave and
# set-piece levels and groups with how many of their prefabs the built resources hold, and the attack frame tables of
# content/texts); then each wave template, set piece and control prefab loaded from the resources, its root's script
# classes and its hierarchy as its description in content/resources holds them. A second run with an attack document written as the configuration store's downloaded copy in the
# run's persistent data folder reads that copy instead of the built one.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
stage="$4"
source_dir="$5"
source "$(dirname "$0")/lib.sh"
export PYTHONPATH="$(dirname "$0")"
bundle="$(make_bundle "$player" "$data")"
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
mkdir -p "$HOME"

"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >/dev/null 2>&1 ||
    fail "the probe player wrote no script metadata"
python3 - "$stage/mainData.json" "$bundle/mainData.json" <<'PY' || fail "no probe level"
import json, sys
staged, out = sys.argv[1:3]
main = json.load(open(staged))
main["objects"] += [
    {"id": "fightProbeScript", "class": "MonoScript",
     "fields": {"m_Name": "FightDocumentProbe", "m_ClassName": "FightDocumentProbe", "m_Namespace": "E2E",
                "m_AssemblyName": "Assembly-CSharp.dll"}},
    {"id": "fightProbe", "class": "GameObject",
     "fields": {"m_Name": "FightDocumentProbe", "m_Component": [{"component": "@fightProbeT"}, {"component": "@fightProbeS"}]}},
    {"id": "fightProbeT", "class": "Transform", "fields": {"m_GameObject": "@fightProbe"}},
    {"id": "fightProbeS", "class": "MonoBehaviour",
     "fields": {"m_GameObject": "@fightProbe", "m_Enabled": True, "m_Script": "@fightProbeScript"}}]
json.dump(main, open(out, "w"))
PY
"$tool" build "$bundle/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "tavix-data could not build the probe's mainData"

# expected CONFIG_DIR [OVERRIDE]: the lines the probe must log, from the source documents (the override standing for
# the attack document).
expected() {
    python3 - "$1" "$stage" "${2:-}" <<'PY'
import json, os, struct, sys
import xml.etree.ElementTree as ET
config, stage, override = sys.argv[1], sys.argv[2], sys.argv[3]
from single_text import f32, r
def root(name, path=None):
    return ET.parse(path or os.path.join(config, name + ".xml")).getroot()
def attrs(node): return list(node.attrib.values())
lines = []
for name in ("phase_script", "phase_script_versus"):
    doc = root(name)
    lines.append(f"{name} patterns {len(doc)} start {attrs(doc)[0]} steps " + ",".join(str(len(p)) for p in doc))
def table_get(tables, kind, tier, stat):
    for t in tables:  # the level's own entries first, then the default's
        if (kind, tier, stat) in t: return t[(kind, tier, stat)]
    for t in tables:
        if (kind, 0, stat) in t: return t[(kind, 0, stat)]
    raise KeyError((kind, tier, stat))
def read_table(elements):
    table = {}
    for e in elements:
        kind = e.tag.lower()
        for k, v in e.attrib.items(): table[(kind, 0, k)] = f32(v)
        if len(e) and len(e[0]):
            for tier in e[0]:
                number = int(attrs(tier)[0])
                if len(tier):
                    for k, v in tier[0].attrib.items(): table[(kind, number, k)] = f32(v)
    return table
for name in ("attack_script", "attack_script_tutorial", "attack_script_versus"):
    doc = root(name, override if (override and name == "attack_script") else None)
    default = read_table(doc[0])
    first = doc[1][0]
    overrides = read_table(doc[1][0][1]) if len(first) > 1 else {}
    merged = dict(default); merged.update(overrides)
    steps = sum(len([s for s in g if isinstance(s.tag, str)]) for g in doc[2])
    lines.append(f"{name} levels {len(doc[1])} groups {len(doc[2])} steps {steps} energy {r(first.get('energy'))} "
                 f"spawn {r(first[2].get('value'))} bomb damage {r(table_get([merged], 'bomb', 0, 'damage'))} "
                 f"{r(table_get([merged], 'bomb', 2, 'damage'))}")
doc = root("pursuit_script")
first = doc[1][0]
lines.append(f"pursuit_script levels {len(doc[1])} energy {r(attrs(first)[4])} hit {r(first.get('hit_value'))} "
             f"follows {len(first[0])}")
doc = root("missions")
levels = {int(l.get("id")): l for l in doc}
lines.append(f"missions level 1 missions {len(levels[1])} target {levels[1][0].get('target')} level 20 missions "
             f"{len(levels[20])} after 22")
# The wave and set-piece documents, with how many of their prefabs the built resources hold (the staged resource
# map, by lower-cased path), and the attack frame tables beside the configuration folder.
container = set()
for obj in json.load(open(os.path.join(stage, "mainData.json")))["objects"]:
    if obj["class"] == "ResourceManager":
        container = {entry["first"] for entry in obj["fields"]["m_Container"]}
def held(folder, name): return (folder + name).lower() in container
doc = root("wave_script")
first = doc[1][0]
table = read_table(doc[0]); table.update(read_table(first[0]))
groups = [attrs(g) for g in doc[2]]
found = sum(held("Waves/", g[1]) for g in groups)
lines.append(f"wave_script levels {len(doc[1])} duration {r(attrs(first)[1])} spawn {r(first[1].get('value'))} "
             f"drop damage {r(table_get([table], 'dropfall', 0, 'damage'))} "
             f"{r(table_get([table], 'dropfall', 2, 'damage'))} groups {','.join(g[0] for g in groups)} "
             f"first {groups[0][1]} templates found {found}")
doc = root("set_piece_script")
durations = ",".join(r(attrs(l)[1]) for l in doc)
totals = ",".join(r(sum(f32(w) for w in attrs(l[1])[:7])) for l in doc)
found = sum(held("SetPieces/", attrs(l[0])[0]) for l in doc)
lines.append(f"set_piece_script levels {len(doc)} durations {durations} totals {totals} first {attrs(doc[0][0])[0]} "
             f"pieces found {found}")
frames = ET.parse(os.path.join(config, "..", "texts", "Fight", "AttackFrames.xml")).getroot()
counts = [[f for f in a] for a in frames]
lines.append("Fight/AttackFrames frames " + ",".join(str(len(a)) for a in counts) + " live " +
             ",".join(str(sum(list(f.attrib.values())[4] == "true" for f in a)) for a in counts))
# The wave templates, set pieces and control prefabs as their descriptions in content/resources hold them: the
# root's script classes and the hierarchy through the transforms' fathers, in the description's order.
import prefs_lib
t = prefs_lib.registry(os.path.join(config, "..", "..", "game", "names"))
def prefab_line(path):
    objects = json.load(open(os.path.join(config, "..", "resources", path + ".json")))["objects"]
    by_id = {o["id"]: o for o in objects if "id" in o}
    def components(o, cls):
        return [by_id[c["component"][1:]] for c in o["fields"]["m_Component"] if by_id[c["component"][1:]]["class"] == cls]
    def children(o):
        transform = "@" + components(o, "Transform")[0]["id"]
        return [c for c in objects if c["class"] == "GameObject"
                and components(c, "Transform")[0]["fields"].get("m_Father") == transform]
    def layout(o):
        return ",".join(c["fields"]["m_Name"] + (f"[{layout(c)}]" if children(c) else "") for c in children(o))
    root_object = objects[0]
    scripts = ",".join(by_id[b["fields"]["m_Script"][1:]]["fields"]["m_ClassName"]
                       for b in components(root_object, "MonoBehaviour")) or "none"
    return f"{path} scripts {scripts} children {layout(root_object)}"
for constant in ("kWaveTemplateLine", "kWaveTemplateRain", "kWaveTemplateSquad", "kWaveTemplateRing",
                 "kSetPieceCrates", "kSetPieceBarrels", "ControlPrefab0", "ControlPrefab1", "ControlPrefab2"):
    lines.append(prefab_line(t[constant]))
print("\n".join("FightDocuments: " + l for l in lines))
PY
}

check_run() {
    local want="$1" line
    while IFS= read -r line; do
        expect_line "$line" "$2"
    done <<<"$want"
}

run_bundle "$bundle" 60 --virtual-time --frame-clock 0.125 --frames 4
expect_status "$status" 0 "the probe player"
expect_clean_log
want="$(expected "$source_dir/content/config")" || fail "the source documents could not be read"
check_run "$want" "the built documents as the fight reads them"

# The downloaded copy wins over the built asset: a smaller attack document of the same shape.
documents="$(sed -n 's/^FightDocuments: persistentDataPath //p' <<<"$output")"
[ -n "$documents" ] && [ -d "$documents" ] || fail "no persistent data folder: '$documents'"
override="$bundle/override.xml"
cat >"$override" <<'XML'
<attack_script>
  <units>
    <bomb damage="7.5" count="2"><t><tier n="2"><s damage="11"/></tier></t></bomb>
  </units>
  <levels attack="true">
    <level id="0" step_pause="0.5" group_pause="1" energy="333" clock="40" group_end_hits="false" cue="true" cue_value="2">
      <follows><Timed a="1" b="Smooth" c="10" d="false"/></follows>
      <units><Bomb damage="9"/></units>
      <spawn value="6.25"/>
    </level>
  </levels>
  <groups>
    <group id="-1" prompted="false" random="false"><step kind="Bomb" move="Stay"/><!-- c --><step kind="Throw" move="Follow"/></group>
    <group id="0" prompted="true" random="true" count="1"><step kind="DropFall" move="Height30" level="2"/></group>
  </groups>
</attack_script>
XML
write_downloaded_document "$documents" attack_script "$override"
run_bundle "$bundle" 60 --virtual-time --frame-clock 0.125 --frames 4
expect_status "$status" 0 "the probe player with a downloaded attack document"
expect_clean_log
want="$(expected "$source_dir/content/config" "$override")" || fail "the override could not be read"
check_run "$want" "the downloaded attack document read instead of the built one"
expect_line "FightDocuments: attack_script levels 1 groups 2 steps 3 energy 333 spawn 6.25 bomb damage 9 11" \
    "the downloaded copy's own numbers"
echo "PASS"
