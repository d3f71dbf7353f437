#!/usr/bin/env bash
# The preferences store, the item catalogue, a regenerating value and the loadout budget in the player.
# tests/fixtures/prefs_level holds a probe scene (a camera and the probe E2E.PrefsProbe) and a resource map naming the
# game's three configuration documents in the configuration folder; the test copies the documents from content/config
# and tavix-data builds them as text assets. The probe loads the progress tree through the services' store on every
# start and logs it; a tap on the left third resets the progress, one on the middle third buys items through the item
# catalogue and sets a regenerating value, one on the right third edits a profile of three entries through the points
# budget. Every expected text comes from the documents and the store's, catalogue's, tracker's and budget's rules
# (tests/e2e/prefs_lib.py), not from a run: a fresh home stores the compact text of the default document; an older
# tree with fewer keys, in another order, keeps each stored value under its own key and gains the missing default keys
# and the new version; a reset keeps the account text and the two balances and restores the rest; the purchases leave
# the balance, levels, slot, count and totals the catalogue's rules give and log the one the balance does not pay,
# which opens the shortfall popup (a stand-in of the message dialog in the resources); the
# regenerating value refills over the run's dates and its saved records decode to what was set; the loadout run logs
# each announcement (text and ratio) and each budget line in order. A stored text that is no JSON is refused and left
# as it was.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
config="$4"
names="$5"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export PYTHONPATH="$(dirname "$0")"

cp "$fixture"/*.json "$work/"
mkdir -p "$work/config"
cp "$config/default_prefs.json" "$config/ranks.json" "$config/items.json" "$work/config/" || fail "no documents"
# The shortfall popup's prefab: a stand-in of the message dialog (its texts' renderers off, no
# panel) with the popup's behaviour, in the resources beside the documents.
python3 - "$fixture/popup_stand_in.json" "$work" <<'PY' || fail "no popup prefab"
import json, sys
stand_in, work = sys.argv[1:3]
prefab = [o for o in json.load(open(stand_in))["objects"] if not o["id"].startswith("popupPanel")]
for o in prefab:
    if o["id"] == "popup":
        o["fields"]["m_Component"].append({"component": "@popupShortfall"})
    if o["id"] == "popupT":
        o["fields"]["m_Children"] = [c for c in o["fields"]["m_Children"] if c != "@popupPanelT"]
prefab += [{"id": "popupShortfall", "class": "MonoBehaviour",
            "fields": {"m_GameObject": "@popup", "m_Enabled": True, "m_Script": "@popupShortfallScript"}},
           {"id": "popupShortfallScript", "class": "MonoScript",
            "fields": {"m_Name": "ShortfallPopup", "m_ClassName": "ShortfallPopup", "m_Namespace": "TavixGame",
                       "m_AssemblyName": "Assembly-CSharp.dll"}}]
resources = json.load(open(work + "/resources.assets.json"))
first = max(o["pathID"] for o in resources["objects"]) + 1
for i, o in enumerate(prefab):
    o["pathID"] = first + i
resources["objects"] += prefab
json.dump(resources, open(work + "/resources.assets.json", "w"), indent=1)
main = json.load(open(work + "/mainData.json"))
manager = next(o for o in main["objects"] if o.get("class") == "ResourceManager")["fields"]
manager["m_Container"].append({"first": "widgets/confirmdialog", "second": {"file": 1, "pathID": first}})
json.dump(main, open(work + "/mainData.json", "w"), indent=1)
PY
bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "no bundle"
build_level "$tool" "$work/resources.assets.json" "$bundle/Data/resources.assets" >&2 ||
    fail "tavix-data could not build the documents"
export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
prefs_file() { find "$HOME" -name '*.plist' -path '*Library/Preferences*' | head -n 1; }

# check RUN: the stored tree and the run's log against the model's expectation for that run (python below).
check() {
    local run="$1" prefs
    prefs="$(prefs_file)"
    [ -n "$prefs" ] || fail "no preferences file under $HOME"
    python3 - "$names" "$work" "$prefs" "$run" <<'PY' || fail "run $run is not the computed one"
import json, plistlib, sys
import prefs_lib as m
names, work, prefs_path, run = sys.argv[1:5]
t = m.registry(names)
key = t["kPrefsStoreKeyPrefix"] + t["kConfigFolder"]
defaults = m.document(f"{work}/config/default_prefs.json")
ranks = m.document(f"{work}/config/ranks.json")
state = json.load(open(f"{work}/state.json")) if run != "fresh" else {}
log = open(f"{work}/{run}.log").read().splitlines()
stored = plistlib.load(open(prefs_path, "rb")).get(key)
def logged(prefix):
    found = [l[len(prefix):] for l in log if l.startswith(prefix)]
    assert len(found) == 1, (prefix, found)
    return found[0]
def tree(pairs):
    return ("object", [(k, v) for k, v in pairs])
if run == "fresh":
    expected = defaults
elif run == "older":
    older = tree(state["older"])
    expected = m.merge(older, defaults, t["kPrefVersion"])
elif run == "reset":
    kept = dict(state["older"])
    expected = m.document(f"{work}/config/default_prefs.json")
    m.put(expected, t["kPrefAccountId"], kept[t["kPrefAccountId"]])
    m.put(expected, t["kPrefCommonCurrency"], kept[t["kPrefCommonCurrency"]])
    m.put(expected, t["kPrefPremiumCurrency"], kept[t["kPrefPremiumCurrency"]])
    # The run loaded the merged tree of the run before, unchanged since its version is the defaults'.
    loaded = m.merge(tree(state["older"]), defaults, t["kPrefVersion"])
    assert logged("Prefs: loaded ") == m.compact(loaded), "the reset run did not load the merged tree"
    assert logged("Prefs: reset ") == m.compact(expected), logged("Prefs: reset ")
else:
    raise SystemExit(f"unknown run {run}")
text = m.compact(expected)
assert stored == text, f"stored:\n{stored}\nexpected:\n{text}"
if run != "reset":
    assert logged("Prefs: loaded ") == text, "the loaded tree is not the stored one"
    rank = m.whole(expected, t["kPrefRank"])
    line = f"rank value {m.whole(ranks, rank, t['kRankValue'])} coins {m.whole(expected, t['kPrefCommonCurrency'])}"
    assert logged("Prefs: rank value ") == line[len("rank value "):], logged("Prefs: rank value ")
print(f"run {run} matches")
PY
}

run_probe() {
    local run="$1"
    shift
    run_bundle "$bundle" 120 --screen 160x120@1 --frames 10 --virtual-time --frame-clock 0.05 "$@" >"$work/$run.log"
    expect_status "$status" 0 "tavix-player ($run run)"
    expect_clean_log
}

# A fresh home: the default document, stored at once.
run_probe fresh
check fresh

# An older tree: another version, fewer keys than the defaults, in another order, with a key the defaults lack and
# values of its own, written into the preference file the way the player keeps it.
python3 - "$names" "$work" "$(prefs_file)" <<'PY' || fail "the older tree was not written"
import json, plistlib, sys
import prefs_lib as m
names, work, prefs_path = sys.argv[1:4]
t = m.registry(names)
older = [(t["kPrefPremiumCurrency"], "77"), (t["kPrefVersion"], "0"), (t["kPrefCommonCurrency"], "345"),
         (t["kPrefRank"], "2"), (t["kPrefBestSteps"], "9"), ("retired_key", "kept"),
         (t["kPrefAccountId"], "player-ab12")]
json.dump({"older": older}, open(f"{work}/state.json", "w"))
prefs = plistlib.load(open(prefs_path, "rb"))
prefs[t["kPrefsStoreKeyPrefix"] + t["kConfigFolder"]] = m.compact(("object", older))
plistlib.dump(prefs, open(prefs_path, "wb"))
PY
run_probe older
check older

# A tap on the left third resets the progress.
printf 'f3 began 0 20 60\nf4 ended 0 20 60\n' >"$work/reset.txt"
run_probe reset --touch-script "$work/reset.txt"
check reset

# A tap on the middle third buys items through the catalogue, from the reset tree: the balance, the levels, the
# slot, the count, the granted and spent totals, and the purchase the balance no longer pays.
printf 'f3 began 0 80 60\nf4 ended 0 80 60\n' >"$work/shop.txt"
run_probe shop --touch-script "$work/shop.txt" --date 2030-01-01T00:00:00Z
python3 - "$names" "$work" "$(prefs_file)" <<'PY' || fail "the shop run is not the computed one"
import json, plistlib, sys
import prefs_lib as m
names, work, prefs_path = sys.argv[1:4]
t = m.registry(names)
items = m.document(f"{work}/config/items.json")
log = open(f"{work}/shop.log").read().splitlines()
# The tree the reset left: the defaults with the older tree's account text and balances.
kept = dict(json.load(open(f"{work}/state.json"))["older"])
tree = m.document(f"{work}/config/default_prefs.json")
for key in ("kPrefAccountId", "kPrefCommonCurrency", "kPrefPremiumCurrency"):
    m.put(tree, t[key], kept[t[key]])
purchases = [t["kItemUpgradeA"], t["kItemUpgradeA"], t["kSlotName0"], t["kItemConsumable"], t["kRateRewardItem"],
             t["kItemUpgradeA"], t["kItemUpgradeA"]]
expected = []
results = [m.buy(tree, items, t, name, expected) for name in purchases]
assert True in results and False in results, f"the purchases should both succeed and fail: {results}"
got = [l for l in log if l.startswith(("Prefs: bought ", "ItemCatalog: "))]
assert got == expected, f"log:\n{got}\nexpected:\n{expected}"
text = m.compact(tree)
stored = plistlib.load(open(prefs_path, "rb"))[t["kPrefsStoreKeyPrefix"] + t["kConfigFolder"]]
assert stored == text, f"stored:\n{stored}\nexpected:\n{text}"
assert [l for l in log if l.startswith("Prefs: shopped ")] == ["Prefs: shopped " + text], "the logged tree"
# The purchase the balance refused opened one shortfall popup, titled by the common currency.
popups = [l for l in log if l.startswith("Prefs: shortfall popup ")]
assert popups == ["Prefs: shortfall popup " + t["kShortfallTitleCommon"]] * results.count(False), popups
print("shop matches:", results)

# The regenerating value: set to 2 on the tap, read a few frames later refilled by 0.1 a second up to the
# catalogue's value of the same name; the saved records, decoded by the game's reader, hold the value set and when.
import re
name = t["kSlotName1"]
cap = float(m.whole_text(items, name, t["kLevelValue"]))
# The runtime's clock in ticks of 100 ns since 0001-01-01; the Unix epoch and the run's --date in those ticks.
set_at = [int(l.split(" at ")[1]) for l in log if l.startswith("Prefs: regen set 2 at ")]
read = [re.match(r"Prefs: regen read (\S+) at (\d+)$", l) for l in log if l.startswith("Prefs: regen read ")]
assert len(set_at) == 1 and len(read) == 1 and read[0], (set_at, read)
epoch, second = 621355968000000000, 10000000
date = epoch + 1893456000 * second  # 2030-01-01T00:00:00Z
assert date <= set_at[0] < date + 5 * second, set_at
elapsed = (int(read[0].group(2)) - set_at[0]) / second
assert elapsed > 0, elapsed
rate = m.single(0.1)
assert read[0].group(1) == m.single_text(min(cap, m.single(2 + elapsed * rate))), (read[0].group(1), elapsed)
saved = [l for l in log if l.startswith("Prefs: regen saved ")]
record = m.compact(("object", [(t["kRegenNameKey"], name),
                               (t["kRegenStampKey"], str((set_at[0] - epoch) // second)),
                               (t["kRegenAmountKey"], "2")]))
assert saved == ["Prefs: regen saved [ " + record + "]"], saved
assert plistlib.load(open(prefs_path, "rb")).get(t["kRegenPrefKey"]), "no saved records"
print("regenerating value matches:", read[0].group(1))
PY

# A tap on the right third edits the loadout: every announcement and budget line, in order.
printf 'f3 began 0 140 60\nf4 ended 0 140 60\n' >"$work/loadout.txt"
run_probe loadout --touch-script "$work/loadout.txt"
python3 - "$names" "$work" <<'PY' || fail "the loadout run is not the computed one"
import sys
import prefs_lib as m
names, work = sys.argv[1:3]
t = m.registry(names)
items = m.document(f"{work}/config/items.json")
log = [l for l in open(f"{work}/loadout.log").read().splitlines()
       if l.startswith(("Prefs: points ", "Prefs: entry changed ", "Prefs: profile ", "LoadoutBudget: "))]
pause, steps, phase = t["kItemGroupPause"], t["kItemStepCount"], t["kItemPhaseParam"]
empty = t["kEmptyItemName"]
# The probe's profile: item tier 1, budget level 2, three entries.
tier, budget_level = 1, 2
entries = [
    {pause: 1, steps: 2, phase: 0, "slots": [[t["kAbilityThrow"], 1], [empty, 0], [empty, 0], [empty, 0]]},
    {pause: 0, steps: 1, phase: 3,
     "slots": [[t["kAbilityKindSix"], 2], [t["kAbilityRenameA"], 1], [empty, 0], [empty, 0]]},
    {pause: 4, steps: 0, phase: 1,
     "slots": [[t["kAbilityKindSeven"], 3], [empty, 0], [t["kAbilityRenameB"], 2], [empty, 0]]},
]
def describe():
    return "Prefs: profile " + " | ".join(
        f"{e[pause]} {e[steps]} {e[phase]} " + " ".join(f"{n}:{v}" for n, v in e["slots"]) for e in entries)
def stat_cost(stat, level):
    return m.whole(items, stat, t["kCfgLevels"], level, t["kItemPrice"])
def item_cost(item, level):
    return m.whole(items, t["kCfgItems"], t["kCfgItemTiers"], tier, item, f"{t['kItemLevelPrefix']}{level}",
                   t["kItemPrice"])
budget = m.whole(items, t["kCfgBudget"], t["kCfgLevels"], budget_level, t["kLevelValue"])
points = float(budget)
expected = [describe()]
def number(value):
    return m.single_text(value)
def announce():
    expected.append(f"Prefs: points {number(points)}/{number(budget)} {number(points / budget)}")
def spend(stat, level):
    global points
    cost = stat_cost(stat, level)
    if points >= cost:
        points -= cost
    announce()
def refund(stat, entry):
    global points
    points = min(points + stat_cost(stat, entries[entry][stat]), budget)
def level_count(stat):
    node = m.get(m.get(items, stat), t["kCfgLevels"])
    return len(node)
def points_line():
    expected.append(f"{t['kLogPoints']}{number(points)}/{number(budget)}")
def upgrade(entry, stat):
    level = entries[entry][stat]
    if level + 1 < level_count(stat) and points + stat_cost(stat, level) >= stat_cost(stat, level + 1):
        refund(stat, entry)
        spend(stat, level + 1)
        entries[entry][stat] += 1
        points_line()
    else:
        expected.append(f"{t['kLogNoUpgrade']}{level}")
def downgrade(entry, stat):
    level = entries[entry][stat]
    if level > 0:
        refund(stat, entry)
        spend(stat, level - 1)
        entries[entry][stat] -= 1
        points_line()
    else:
        expected.append(f"{t['kLogNoDowngrade']}{level}")
# Init: each entry's three stats at their levels, then its slots (never below zero), then the announcement.
for e in entries:
    for stat in (pause, steps, phase):
        spend(stat, e[stat])
    for name, level in e["slots"]:
        points = max(points - item_cost(name, level), 0.0)
announce()
upgrade(0, pause)
upgrade(2, pause)
downgrade(1, pause)
downgrade(1, phase)
# The first entry's first slot: the pending item's cost comes back, the placed one's is spent, below zero too.
pending_cost = item_cost(t["kAbilityThrow"], 1)
placed = t["kAbilityRenameC"]
points = min(points + pending_cost, budget) - item_cost(placed, 3)
entries[0]["slots"][0] = [placed, 3]
expected.append("Prefs: entry changed 5")
announce()
# Clearing the third entry: its four slots, each stat down twice, then its announcement.
entries[2]["slots"] = [[empty, 0] for _ in range(4)]
for stat in (pause, steps, phase, pause, steps, phase):
    downgrade(2, stat)
expected.append("Prefs: entry changed 2")
expected.append(describe())
assert points < budget and any(" -" in l for l in expected if l.startswith("Prefs: points")), "no overspend shown"
if log != expected:
    for got, want in zip(log + [""] * len(expected), expected + [""] * len(log)):
        print(("   " if got == want else "!! ") + f"{got!r} / {want!r}")
    raise SystemExit("the loadout lines differ")
print(f"loadout matches: {len(expected)} lines")
PY

# A stored text that is no JSON: the store's load raises to its caller and leaves the preference as it was.
python3 - "$names" "$(prefs_file)" <<'PY' || fail "the broken tree was not written"
import plistlib, sys
import prefs_lib as m
t = m.registry(sys.argv[1])
prefs = plistlib.load(open(sys.argv[2], "rb"))
prefs[t["kPrefsStoreKeyPrefix"] + t["kConfigFolder"]] = "]] not a tree"
plistlib.dump(prefs, open(sys.argv[2], "wb"))
PY
run_bundle "$bundle" 120 --screen 160x120@1 --frames 10 --virtual-time --frame-clock 0.05 >"$work/broken.log"
expect_status "$status" 0 "tavix-player (broken run)"
python3 - "$names" "$(prefs_file)" <<'PY' || fail "the broken tree was changed"
import plistlib, sys
import prefs_lib as m
t = m.registry(sys.argv[1])
stored = plistlib.load(open(sys.argv[2], "rb"))[t["kPrefsStoreKeyPrefix"] + t["kConfigFolder"]]
assert stored == "]] not a tree", stored
PY
output="$(cat "$work/broken.log")"
parse_error="$(python3 -c 'import sys, prefs_lib as m; print(m.registry(sys.argv[1])["ParseErrorExtraClose"])' "$names")"
expect_line "Exception: $parse_error" "the parser's error"
expect_line "Prefs: no tree" "the refused tree"
grep -q "^Prefs: loaded" <<<"$output" && fail "a tree was loaded from a text that is no JSON"
echo "PASS"
