#!/usr/bin/env bash
# The offline loop through the score results in tavix-player on the game's build/Data (nothing listens at the
# backend's address): a stored account with the tutorial done, a best score below the fight's, rank points far from
# the rank's need and a missions document whose first level the fight completes goes boot -> account -> menu, the
# play button opens the loadout, its fight button the fight. Timed script messages, as native code would send
# them, give the fight its score, experience and amounts and end it with the time up (a loss: the fight's finish);
# the relay follows and then the score results. The screenshots of the results show, at the pixels the test
# computes from the scene and prefab descriptions, the baked font and the toolkit camera: the score's glyphs, the
# new-best mark, the experience bar's right end at points / need x 110, the previous level's rows (done: the check
# mark) at the list's offsets one after the other, then the new level's rows (their number badges) and the level-up
# popup from 2 s. The preference file holds the new best, the next level and no new-best count (offline); the
# platform's leaderboard (the game-services kit, signed in) the new best. A tap on the menu button loads the menu; a
# second session's tap on the next button loads the loadout. The run replayed gives the same screenshots. Then the
# same loop against the stand-in (its statistics, analytics uploads and the rating prompt at the third new best) and
# the bad input (below).
set -uo pipefail
player="$1"
data="$2"
source_dir="$3"
export TAVIX_BACKEND="$4"
keychain_tool="$5"
tool="$6"
stage="$7"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
# The keychain group the publisher user's sign-in is kept in (the online run's home), which the bundle names.
group="TEAM42.com.tavix.shared"
printf '<plist version="1.0"><dict><key>Tavix_KeychainAccessGroup</key><string>%s</string></dict></plist>\n' "$group" \
    >"$bundle/Info.plist"
work="$(mktemp -d)"
trap 'stop_backend 2>/dev/null; rm -rf "$bundle" "$work"' EXIT
export TZ=UTC
frame_seconds=0.05
port="$(free_udp_port)"

# The fight's values: its score (over the stored best), the experience it gains (the stored points plus it stay
# under the first rank's need), and the amounts it collects.
stored_best=500
fight_score=640
stored_points=15
gained=30
python3 - "$source_dir/content/config/default_prefs.json" "$stored_best" "$stored_points" >"$work/prefs.json" <<'PY' ||
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": "acct-285", "coins": 200, "gems": 10, "tutorial_done": "True", "power_charges": 1,
              "tavix.total_score": int(sys.argv[2]), "rank": 0, "rank_points": int(sys.argv[3]),
              "first_play_time": "1893455000"})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
    fail "no home"
# Level 1's three missions count the time-up (statistic 30), which ends the fight, so the fight completes them;
# level 2's wait.
cat >"$work/missions.xml" <<'XML'
<missions>
  <level id="1">
    <Stat30 target="1" text="Run out of time" per_run="true"/>
    <Stat30 target="1" text="Lose a fight" per_run="false"/>
    <Stat30 target="1" text="Try again" per_run="false"/>
  </level>
  <level id="2">
    <Stat30 target="3" text="Run out of time" per_run="true"/>
    <Stat28 target="2" text="Two clean steps" per_run="false"/>
    <Stat31 target="4" text="Four clean starts" per_run="false"/>
  </level>
</missions>
XML

# The design points (lower left origin) of the scene's objects and the rows' parts, from the descriptions.
python3 - "$source_dir" >"$work/places.json" <<'PY' || fail "no places"
import json, os, sys
source = sys.argv[1]
def objects(path):
    return {o["id"]: o for o in json.load(open(os.path.join(source, "content", path)))["objects"] if "id" in o}
def clear(scene):
    camera = next(o for o in scene.values() if o["class"] == "Camera")["fields"]["m_BackGroundColor"]
    return [round(camera[k] * 255) for k in "rgb"]
scene = objects("scenes/FinishFight.json")
def world(objs, name):
    ids = [k for k, o in objs.items() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name]
    transform, x, y = objs[ids[0] + "T"], 0, 0
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = objs[father[1:]] if father else None
    return [x, y]
def picture(objs, name, art):
    ids = [k for k, o in objs.items() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name]
    sprite = objs[ids[0] + "S"]["fields"]
    looks = objs[sprite["sourceCollection"][1:]]["spriteCollection"]
    return art[looks["sprites"][sprite["spriteIndex"]]["name"]]
art = {i["name"]: i for i in json.load(open(os.path.join(source, "content/art/finish_fight.json")))["images"]}
row = objects("resources/Widgets/MissionRow.json")
ranks = json.load(open(os.path.join(source, "content/config/ranks.json")))
places = {"score": world(scene, "ScoreText"), "new_best": world(scene, "NewBestMark"), "bar": world(scene, "XpBar"), "list": world(scene, "LevelProgress"),
          "menu": world(scene, "MenuButton"), "next": world(scene, "NextButton"), "popup": world(scene, "LevelUpPopup"),
          "need": ranks[0]["points_needed"], "check": world(row, "Check"),
          "clear": clear(scene), "menu_clear": clear(objects("scenes/Menu.json")),
          "loadout_clear": clear(objects("scenes/Loadout.json"))}
colours = {}
for key, objs, name in (("new_best", scene, "NewBestMark"), ("bar_back", scene, "XpBarBack"), ("bar", scene, "XpBar"),
                        ("popup", scene, "LevelUpPopup"), ("check", row, "Check"), ("number1", row, "Number1"),
                        ("number2", row, "Number2"), ("number3", row, "Number3"), ("row_back", row, "RowBack"),
                        ("cover", scene, "ResultsCover")):
    image = picture(objs, name, art)
    colours[key] = [int(image["background"][i:i + 2], 16) for i in (1, 3, 5)]
places["colours"] = colours
places["row_back"] = world(row, "RowBack")
places["row_back_width"] = picture(row, "RowBack", art)["width"]
places["bar_picture_width"] = picture(scene, "XpBar", art)["width"]
json.dump(places, open("/dev/stdout", "w"))
PY

# A design point as a touch point of the 480 x 320 screen: the toolkit camera fits the design screen to it, one
# design pixel a point; touch points count from the top.
point() {
    python3 -c 'import json, sys
v = json.load(open(sys.argv[1]))[sys.argv[2]]
print(int(v[0]), int(320 - v[1]))' "$work/places.json" "$1"
}
play="240 110"  # the menu's play button (tests/e2e/menu_screen.sh computes it from the menu scene)
fight="420 292"  # the loadout's fight button (tests/e2e/loadout_screen.sh computes it from the loadout scene)
# The loadout loads a frame after the play tap; its intro is 0.5 s (10 frames); the fight a frame after its tap.
fight_tap=90
taps="f60 began 0 $play\nf62 ended 0 $play\nf$fight_tap began 0 $fight\nf$((fight_tap + 1)) ended 0 $fight\n"
# The fight's values and its end, sent to the game flow's object once the fight runs.
# messages END FILE: the score and experience 4 frames before the frame END, a soft and a premium unit 3 before, the
# time up at END.
messages() {
    printf 'f%s\tGameFlow\tAddScore\tint\t%s\nf%s\tGameFlow\tAddToBalance\tint\t%s\n' \
        $(($1 - 4)) "$fight_score" $(($1 - 4)) "$gained" >"$2"
    printf 'f%s\tGameFlow\tAddCollected\nf%s\tGameFlow\tAddPremiumCollected\nf%s\tGameFlow\tOnTimeUp\n' \
        $(($1 - 3)) $(($1 - 3)) "$1" >>"$2"
}
fight_end=110
messages "$fight_end" "$work/messages.txt"

# The platform's game services: the local player signs in at once, and the game's leaderboard is the stored best's
# key.
python3 - "$source_dir/game/names/ServiceNames.h" >"$work/game_services.json" <<'PY' || fail "no game services"
import json, re, sys
board = re.search(r'TEXT\(kLeaderboardId, "([^"]*)"', open(sys.argv[1]).read()).group(1)
print(json.dumps({"service": "available", "authentication": "signIn", "latencySeconds": 0,
                  "localPlayer": {"playerID": "G:285", "alias": "Results"},
                  "leaderboards": [{"identifier": board, "title": "Best"}]}))
PY
# run NAME TOUCHES FRAMES ARGS...: the player from a fresh copy of the home, its log and home kept under NAME (the
# home's preferences, the missions document and the script messages from $PREFS, $MISSIONS and $MESSAGES when set).
run() {
    local name="$1" touches="$2" frames="$3"
    shift 3
    mkdir -p "$work/$name"
    write_preference_file "$work/$name/home" "$(cat "${PREFS:-$work/prefs.json}")"
    write_downloaded_document "$(fight_data_folder "$work/$name/home")" missions "${MISSIONS:-$work/missions.xml}"
    printf '%b' "$touches" >"$work/$name/touches"
    (cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
        --virtual-time --frame-clock "$frame_seconds" --date 2030-01-01T00:00:00Z --frames "$frames" \
        --backend "http://127.0.0.1:$port" --random-seed 285 --touch-script "$work/$name/touches" \
        --script-messages "${MESSAGES:-$work/messages.txt}" --game-services "$work/game_services.json" "$@" \
        >"$work/$name/log" 2>&1)
    expect_status $? 0 "tavix-player ($name)"
    grep -n "Exception" "$work/$name/log" && fail "the $name run raised"
    return 0
}

# First the frame the results come in: the first whose corner shows the results camera's clear colour.
scan=""
for f in $(seq $((fight_end + 1)) $((fight_end + 12))); do
    scan+=" --screenshot-at $f:$work/scan/$f.png"
done
# shellcheck disable=SC2086
run scan "$taps" $((fight_end + 13)) $scan
start="$(E2E_DIR="$(dirname "$0")" python3 - "$work" "$fight_end" <<'PY'
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
work, end = sys.argv[1], int(sys.argv[2])
clear = tuple(json.load(open(work + "/places.json"))["clear"])
for f in range(end + 1, end + 13):
    at = Shot(f"{work}/scan/{f}.png", 960, 640).at(2, 637)
    if all(abs(a - b) <= 2 for a, b in zip(at, clear)):
        print(f)
        break
PY
)"
[ -n "$start" ] || fail "the results screen did not come after the fight's end"

# The rows' timeline from the results' first frame: with the level just reached, the previous level's rows at 0,
# 0.5 and 1 s, each gone 2 s after it came; the new level's at 2, 2.5 and 3 s; the popup at 2 s. Each row grows in
# over its clip's 0.25 s. The shots fall between those moments, so a frame's rounding moves none.
frames_at() { python3 -c "import sys; print(int(round($start + float(sys.argv[1]) / $frame_seconds)))" "$1"; }
shot_args() {
    echo "--screenshot-at $(frames_at 0.4):$1/a.png --screenshot-at $(frames_at 1.4):$1/b.png"
    echo "--screenshot-at $(frames_at 2.7):$1/c.png --screenshot-at $(frames_at 3.6):$1/d.png"
}
last=$(frames_at 3.7)
for n in 1 2; do
    # shellcheck disable=SC2046
    run "play-$n" "$taps" "$last" $(shot_args "$work/play-$n")
done
for shot in a b c d; do
    cmp -s "$work/play-1/$shot.png" "$work/play-2/$shot.png" || fail "the replay's $shot screenshot differs"
done

# The score text's font as the build baked it (its glyphs' advances and quads), from the results scene's level.
level_file="$(python3 -c 'import json, sys
levels = next(o for o in json.load(open(sys.argv[1]))["objects"] if o["class"] == "BuildSettings")["fields"]["levels"]
print("level%d" % ([l.rsplit("/", 1)[-1] for l in levels].index("FinishFight.scene") - 1))' "$stage/mainData.json")"
"$tool" dump "$data/$level_file" >"$work/results-level.json" || fail "tavix-data could not dump $level_file"
python3 - "$work/results-level.json" "$source_dir/content/scenes/FinishFight.json" >"$work/score-font.json" <<'PY' ||
import json, sys
objects = json.load(open(sys.argv[1]))["objects"]
by_id = {o["pathID"]: o for o in objects}
font = next(o["fields"] for o in objects if "glyphs" in o.get("fields", {})
            and by_id[o["fields"]["m_GameObject"]["pathID"]]["fields"]["m_Name"] == "ResultsFont")
scene = {o["id"]: o for o in json.load(open(sys.argv[2]))["objects"] if "id" in o}
score = next(k for k, o in scene.items() if o["class"] == "GameObject" and o["fields"]["m_Name"] == "ScoreText")
json.dump({"glyphs": {str(c): font["glyphs"][c] for c in range(48, 58)}, "lineHeight": font["lineHeight"],
           "version": font["version"], "snap": font["snapUnit"], "kerning": font["kerningPairs"],
           "settings": scene[score + "X"]["fields"]["settings"]}, open("/dev/stdout", "w"))
PY
    fail "no score font"
E2E_DIR="$(dirname "$0")" python3 - "$work" "$stored_points" "$gained" "$fight_score" $((fight_end - fight_tap)) <<'PY' ||
import json, os, plistlib, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
work, points, gained, score, running = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
p = json.load(open(work + "/places.json"))
c = {k: tuple(v) for k, v in p["colours"].items()}
errors = []
def shot(name):
    return Shot(f"{work}/play-1/{name}.png", 960, 640)
def expect(s, what, design, colour, shown=True):
    got = s.at(int(design[0] * 2), int(design[1] * 2))
    near = all(abs(a - b) <= 2 for a, b in zip(got, colour))
    if near != shown:
        errors.append(f"{s.name}: {what} at {design} is {got}, expected {'' if shown else 'not '}{colour}")
# The rows under the list: index i at the list's place + (43, 80 + 34 (2 - i)); the check mark and badges at the
# row's Check place, the row's back behind them.
def row(i):
    return (p["list"][0] + 43, p["list"][1] + 80 + 34 * (2 - i))
# The marks' and pictures' labels sit at their centres: each is read off its centre, inside its outline; the row's
# back near its right end, past the texts.
def mark(i):
    x, y = row(i)
    return (x + p["check"][0] - 7, y + p["check"][1] - 7)
def back(i):
    x, y = row(i)
    return (x + p["row_back"][0] + p["row_back_width"] / 2 - 6, y + p["row_back"][1])
new_best = (p["new_best"][0] - 35, p["new_best"][1])
popup = (p["popup"][0], p["popup"][1] + 28)
a, b, cc, d = shot("a"), shot("b"), shot("c"), shot("d")
# The score's glyphs: nine digits (the score padded to 9 with zeros; the run's score lies in the bounds checked
# below, so its first eight digits are the messages' score's), laid out on one line by the toolkit's rules for the
# middle-centre anchor: the line as wide as its advances (no kerning between digits), its left end and its
# baseline offset snapped down to the snap unit, each glyph's quad at its pen. Each quad holds ink (the white
# text), and the columns just outside the line hold none.
import math
font = json.load(open(work + "/score-font.json"))
glyphs, s = font["glyphs"], font["settings"]
digits = str(score).rjust(9, "0")
assert not [k for k in font["kerning"] if chr(k["first"]).isdigit() and chr(k["second"]).isdigit()], "digit kerning"
line = sum(glyphs[str(ord(c))]["advance"] for c in digits)
x_left = p["score"][0] + font["snap"]["x"] * math.floor(-0.5 * line / font["snap"]["x"])
y_base = p["score"][1] + font["snap"]["y"] * math.floor((0.5 * font["lineHeight"] - font["lineHeight"]) / font["snap"]["y"])
def ink(x0, x1, y0, y1):
    return sum(1 for y in range(int(2 * y0), int(2 * y1)) for x in range(int(2 * x0), int(2 * x1))
               if min(a.at(x, y)) > 200)
pen = 0
for k, ch in enumerate(digits[:8]):
    g = glyphs[str(ord(ch))]
    x0, x1 = x_left + pen + g["quadCorner0"]["x"], x_left + pen + g["quadCorner1"]["x"]
    y0, y1 = y_base + g["quadCorner1"]["y"], y_base + g["quadCorner0"]["y"]
    if ink(x0, x1, y0, y1) == 0:
        errors.append(f"no ink in the score's glyph {k} ({ch}) at {x0}-{x1}, {y0}-{y1}")
    pen += g["advance"]
# The first glyph's left stroke starts at its quad's left edge, so a line laid out further left or right fails here
# or at the gaps.
first = glyphs[str(ord(digits[0]))]
if ink(x_left + first["quadCorner0"]["x"], x_left + first["quadCorner0"]["x"] + 2, y_base + first["quadCorner1"]["y"],
       y_base + first["quadCorner0"]["y"]) == 0:
    errors.append(f"no ink at the score's left end {x_left}")
band = (y_base, y_base + font["lineHeight"])
for what, x0, x1 in (("before", x_left - 4, x_left - 1), ("after", x_left + line + 1, x_left + line + 4)):
    if ink(x0, x1, *band):
        errors.append(f"ink {what} the score's line at {x0}-{x1}")
# The new-best mark, the bar: points / need x 110 wide from its left end.
for s in (a, d):
    expect(s, "the new-best mark", new_best, c["new_best"])
width = (points + gained) / p["need"] * 110
expect(a, "the bar inside its right end", (p["bar"][0] + width - 2, p["bar"][1]), c["bar"])
expect(a, "the bar's back past its right end", (p["bar"][0] + width + 2, p["bar"][1]), c["bar_back"])
# 0.4 s: the previous level's first row done (its check), no second row yet.
expect(a, "row 0's check", mark(0), c["check"])
expect(a, "row 1 not yet", back(1), c["row_back"], False)
# 1.4 s: the three previous rows, all done.
for i in range(3):
    expect(b, f"row {i}'s check", mark(i), c["check"])
    expect(b, f"row {i}'s back", back(i), c["row_back"])
expect(b, "no popup before 2 s", popup, c["popup"], False)
# 2.7 s: the previous rows 0 and 1 gone (2 s after each came), row 2 still done; the new row 0 with its badge; the
# popup.
expect(cc, "the new row 0's badge", mark(0), c["number1"])
expect(cc, "the previous row 2's check", mark(2), c["check"])
expect(cc, "the popup", popup, c["popup"])
# 3.6 s: the new level's three rows with their badges, nothing left of the previous ones.
for i in range(3):
    expect(d, f"the new row {i}'s badge", mark(i), c["number%d" % (i + 1)])
expect(d, "the popup", popup, c["popup"])
# The preference file: the best stored, the next level, no new-best count offline.
plist = plistlib.load(open(f"{work}/play-1/home/.local/share/tavix/tavix-player/Library/Preferences/tavix-player.plist", "rb"))
stored = plist["prefs.Config"]
# The fight's scoring state adds a point every 0.3 s while it runs, at most one a frame: the best is the messages'
# score and at most those points from the fight button's frame to the end, times the multiplier, the mission level
# at the fight's start (1).
best = re.search(r'"tavix\.total_score":"?(\d+)', stored)
ticks = int(running * 0.05 / 0.3) + 1
if not best or not score <= int(best.group(1)) <= score + ticks:
    errors.append(f"stored best {best and best.group(1)}, expected {score} to {score + ticks}")
# The new best reported to the platform's leaderboard (signed in), for the local player.
import sqlite3
board = sqlite3.connect(f"{work}/play-1/home/.local/share/tavix/tavix-player/Library/GameKit/scores.sqlite")
reported = board.execute("SELECT board, player, value FROM scores WHERE seeded = 0").fetchall()
games = json.load(open(f"{work}/game_services.json"))
want = [(games["leaderboards"][0]["identifier"], games["localPlayer"]["playerID"], int(best.group(1)) if best else None)]
if reported != want:
    errors.append(f"the leaderboard holds {reported}, expected {want}")
if re.search(r'"new_best_count":[1-9]', stored):
    errors.append("a new-best count offline")
if plist.get("level_number") != 2:
    errors.append(f"level_number {plist.get('level_number')!r}, expected 2")
if errors:
    sys.exit("\n".join(errors))
PY
    fail "the score results are not the computed ones"

# The menu button loads the menu; a second session's next button the loadout.
tap_frame=$(frames_at 4)
menu="$(point menu)"
next="$(point next)"
run menu "${taps}f$tap_frame began 0 $menu\nf$((tap_frame + 1)) ended 0 $menu\n" $((tap_frame + 10)) \
    --screenshot "$work/menu/end.png"
[ "$(grep -c "MenuScreen: the menu is ready." "$work/menu/log")" = 2 ] || fail "the menu button did not reach the menu"
run next "${taps}f$tap_frame began 0 $next\nf$((tap_frame + 1)) ended 0 $next\n" $((tap_frame + 10)) \
    --screenshot "$work/next/end.png"
E2E_DIR="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the buttons did not load their scenes"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
work = sys.argv[1]
p = json.load(open(work + "/places.json"))
Shot(work + "/menu/end.png", 960, 640).expect("the menu", 2, 637, tuple(p["menu_clear"]))
Shot(work + "/next/end.png", 960, 640).expect("the loadout", 2, 637, tuple(p["loadout_clear"]))
PY

# Online, against the stand-in (both its parts): the account made there, its profile's first level set, the publisher
# user of the seed's live session signed in on an earlier run (her user data and the portal's cookie in the group's
# keychain), the four statistics the results submit defined, a home whose new-best count stands at 2 with the
# rating prompt on, a stored mission level of 3 and a rank of 2. The fight is the same; the fight does not complete
# the game's own missions, so the level stays and the results submit it less one (the menu submits it whole). The
# run goes on past the SDK's first statistics sync (15 s on the run loop's clock, a frame a thirtieth of a second)
# and is then sent to the background, so the SDK uploads its events.
settings="$source_dir/content/settings/development.json"
date_text=2030-01-01T00:00:00Z
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$source_dir/game/names/MenuNames.h" "$source_dir/game/names/ServiceNames.h"; }
online_rank=2
online_level=3
profile_level=6
python3 - "$source_dir/content/settings/backend_seed.json" "$work/seed.json" "$(text_of ScoreStatName)" \
    "$(text_of ProfileLevelStatName)" "$(text_of XpLevelStatName)" "$(text_of LevelNumberStatName)" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
for n, name in enumerate(sys.argv[3:7]):
    seed["publisher"]["statistics"].append({"id": 71 + n, "name": name, "description": name, "stat_type": "Replace",
                                            "display_in_table": 0, "display_name": name})
json.dump(seed, open(sys.argv[2], "w"))
PY
read -r publisher_user publisher_cookie < <(python3 -c 'import json, sys
p = json.load(open(sys.argv[1]))["publisher"]
live = next(s for s in p["sessions"] if not s["ended"])
print(live["user"], live["cookie"])' "$work/seed.json") || fail "no live publisher session in the seed"
publisher_name="$(python3 -c 'import json, sys
print(next(u["username"] for u in json.load(open(sys.argv[1]))["publisher"]["users"] if u["id"] == int(sys.argv[2])))' \
    "$work/seed.json" "$publisher_user")"
mkdir -p "$work/online"
start_backend "$work/online" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
session="$(backend_sign_in "$settings" ResultsHero)" || fail "no account at the stand-in"
stop_backend
python3 - "$work/online/backend.sqlite" "$profile_level" <<'PY' || fail "no profile level"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("UPDATE profiles SET level1 = ? WHERE account IN (SELECT id FROM accounts WHERE roster = 0)",
                  (int(sys.argv[2]),)).rowcount == 1
db.commit()
PY
cp "$work/online/backend.sqlite" "$work/online-start.sqlite"
# The stored versions are the stand-in's (its tenths), so the content check finds no update to overlay the screen.
python3 - "$work/prefs.json" "$session" "$online_rank" "$(text_of LevelNumberKey)" "$online_level" \
    "$(text_of NewBestCountKey)" "$(text_of RatePromptEnabledKey)" "$work/seed.json" >"$work/online-prefs.json" <<'PY' ||
import json, sys
entries = json.load(open(sys.argv[1]))
prefs = json.loads(entries["prefs.Config"])
seed = json.load(open(sys.argv[8]))
prefs.update({"account_id": sys.argv[2], "rank": int(sys.argv[3]), sys.argv[6]: 2, sys.argv[7]: "True",
              "app_version": seed["application_version"] / 10, "content_version": seed["content_version"] / 10})
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":")), sys.argv[4]: int(sys.argv[5])}))
PY
    fail "no home"
# online_session DIR: the stand-in from the prepared database and a fresh home under DIR, the player's run, the
# stand-in's statistics and uploads dumped into DIR.
online_session() {
    local dir="$1" home="$1/home"
    mkdir -p "$dir"
    cp "$work/online-start.sqlite" "$dir/backend.sqlite"
    start_backend "$dir" --seed "$work/seed.json" --settings "$settings" --clock "$date_text"
    write_preference_file "$home" "$(cat "$work/online-prefs.json")"
    backend_home_settings "$home" "$settings"
    publisher_keychain_sign_in "$home" "$keychain_tool" "$bundle" "$publisher_user" "$publisher_name" "$publisher_cookie"
    # The account signs in first here: the menu is on screen later than offline.
    online_tap=130
    online_end=150
    messages "$online_end" "$dir/messages.txt"
    printf 'f100 began 0 %s\nf102 ended 0 %s\nf%s began 0 %s\nf%s ended 0 %s\n' "$play" "$play" "$online_tap" "$fight" \
        $((online_tap + 1)) "$fight" >"$dir/touches"
    printf '# when event\n19 background\n19.5 foreground\n' >"$dir/events.txt"
    (cd "$bundle" && HOME="$home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock "$frame_seconds" --date "$date_text" --frames 620 --backend "$BACKEND_URL" --random-seed 285 \
        --touch-script "$dir/touches" --script-messages "$dir/messages.txt" \
        --app-events "$dir/events.txt" --screenshot-at "$((online_end + 40)):$dir/prompt.png" \
        >"$dir/log" 2>&1)
    expect_status $? 0 "tavix-player (online)"
    grep -n "Exception" "$dir/log" && fail "the online run raised"
    stop_backend
    "$TAVIX_BACKEND" dump "$dir/backend.sqlite" statistic_values >"$dir/values.json" ||
        fail "tavix-backend dump statistic_values ended with status $?"
    "$TAVIX_BACKEND" dump "$dir/backend.sqlite" analytics_events >"$dir/events.json" ||
        fail "tavix-backend dump analytics_events ended with status $?"
}
online_session "$work/online"
# The session replayed from the same database and home gives the same screenshot.
online_session "$work/online-2"
cmp -s "$work/online/prompt.png" "$work/online-2/prompt.png" || fail "the online replay's screenshot differs"
E2E_DIR="$(dirname "$0")" python3 - "$work" "$source_dir" "$publisher_user" "$profile_level" "$online_rank" \
    "$online_level" "$fight_score" $((online_end - online_tap)) "$gained" "$(text_of AnalyticsEventTypeFightEnd)" \
    "$(text_of XpGainedProp)" "$(text_of ScoreProp)" <<'PY' || fail "the online results are not the computed ones"
import json, os, plistlib, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Dialog, Shot, design_middle
work, source = sys.argv[1:3]
user, profile_level, rank, level, score, running, gained = map(int, sys.argv[3:10])
event, xp_prop, score_prop = sys.argv[10:13]
# The fight's multiplier is the mission level; its scoring state adds a point every 0.3 s (see the offline check).
ticks = int(running * 0.05 / 0.3) + 1
low, high = score * level, (score + ticks) * level
errors = []
# The statistics: the score, the profile's first level, the rank and the stored mission level less one.
values = {v["statistic"]: v["value"] for v in json.load(open(f"{work}/online/values.json")) if v["user"] == user}
if not low <= values.get(71, -1) <= high:
    errors.append(f"the score statistic {values.get(71)}, expected {low} to {high}")
for stat, want in ((72, profile_level), (73, rank), (74, level - 1)):
    if values.get(stat) != want:
        errors.append(f"statistic {stat} is {values.get(stat)}, expected {want}")
# The fight's tracked event, sent by the results with the gained experience and the score.
rows = [json.loads(r["event"]) for r in json.load(open(f"{work}/online/events.json")) if r["collection"] == event]
if len(rows) != 1:
    errors.append(f"{len(rows)} uploads of {event}")
elif rows[0].get(xp_prop) != gained or rows[0].get(score_prop) != values.get(71):
    errors.append(f"{event} holds {xp_prop} {rows[0].get(xp_prop)} and {score_prop} {rows[0].get(score_prop)}")
# The third new best online: the count at 3 and the rating prompt's dialog, the confirm dialog's prefab standing in
# the middle of what the screen's camera shows (a design unit two pixels here); its panel's fill inside its band,
# lower left.
stored = plistlib.load(open(f"{work}/online/home/.local/share/tavix/tavix-player/Library/Preferences/tavix-player.plist", "rb"))["prefs.Config"]
count = re.search(r'"new_best_count":"?(\d+)', stored)
if not count or count.group(1) != "3":
    errors.append(f"the new-best count {count and count.group(1)}, expected 3")
dialog = Dialog(os.path.join(source, "content"), design_middle(os.path.join(source, "content/scenes/FinishFight.json")))
x, y = dialog.px0 + dialog.band + 4, dialog.py0 + dialog.band + 4
found = Shot(f"{work}/online/prompt.png", 960, 640).at(2 * x, 2 * y)
if any(abs(a - b) > 2 for a, b in zip(found, dialog.fill)):
    errors.append(f"no rating prompt's panel at {x}, {y}: {found}, expected {dialog.fill}")
offline = Shot(f"{work}/play-1/d.png", 960, 640).at(2 * x, 2 * y)
if all(abs(a - b) <= 2 for a, b in zip(offline, dialog.fill)):
    errors.append("a rating prompt offline")
if errors:
    sys.exit("\n".join(errors))
PY

# Bad input, offline, no exception but the one the first case expects:
# - rank: a stored rank past the rank table: no need, the bar drawn at width 0 (the back where the bar began);
# - one-mission: a missions document whose levels have one mission each: one row each, none at the other places;
# - negative-gain: experience taken away in the fight (the balance below the start's points): the points kept;
# - zero and minus-one: the time up in the fight's first frame, before its scoring's first point, with no score and
#   with -1 added: no new best, the stored best kept.
python3 - "$work/prefs.json" >"$work/rank-prefs.json" <<'PY' || fail "no rank home"
import json, sys
entries = json.load(open(sys.argv[1]))
prefs = json.loads(entries["prefs.Config"])
prefs["rank"] = 50
print(json.dumps({"prefs.Config": json.dumps(prefs, separators=(",", ":"))}))
PY
cat >"$work/one-mission.xml" <<'XML'
<missions>
  <level id="1"><Stat30 target="1" text="Run out of time" per_run="false"/></level>
  <level id="2"><Stat28 target="2" text="Two clean steps" per_run="false"/></level>
</missions>
XML
lost=10
{
    printf 'f%s\tGameFlow\tAddScore\tint\t%s\nf%s\tGameFlow\tAddToBalance\tint\t-%s\n' \
        $((fight_end - 4)) "$fight_score" $((fight_end - 4)) "$lost"
    printf 'f%s\tGameFlow\tOnTimeUp\n' "$fight_end"
} >"$work/negative-gain.txt"
# The fight comes some frames after its button: the time up is sent every frame from the one after the tap, and the
# first that finds the game flow ends the fight (its scene gone the frame after), 6 frames or more before the
# scoring's first point (0.3 s).
: >"$work/zero.txt"
: >"$work/minus-one.txt"
for f in $(seq $((fight_tap + 2)) $((fight_tap + 16))); do
    printf 'f%s\tGameFlow\tOnTimeUp\n' "$f" >>"$work/zero.txt"
    printf 'f%s\tGameFlow\tAddScore\tint\t-1\nf%s\tGameFlow\tOnTimeUp\n' "$f" "$f" >>"$work/minus-one.txt"
done
early=$((fight_tap + 16))
# shellcheck disable=SC2046
PREFS="$work/rank-prefs.json" run rank "$taps" "$last" $(shot_args "$work/rank")
# shellcheck disable=SC2046
MISSIONS="$work/one-mission.xml" run one-mission "$taps" "$last" $(shot_args "$work/one-mission")
MESSAGES="$work/negative-gain.txt" run negative-gain "$taps" "$last" --screenshot "$work/negative-gain/end.png"
for case in zero minus-one; do
    MESSAGES="$work/$case.txt" run "$case" "$taps" $((early + 60)) --screenshot "$work/$case/end.png"
done
E2E_DIR="$(dirname "$0")" python3 - "$work" "$stored_points" "$lost" "$stored_best" <<'PY' ||
import json, os, plistlib, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
work, points, lost, best = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
p = json.load(open(work + "/places.json"))
c = {k: tuple(v) for k, v in p["colours"].items()}
errors = []
def near(a, b):
    return all(abs(x - y) <= 2 for x, y in zip(a, b))
def expect(path, what, design, colour, shown=True):
    got = Shot(path, 960, 640).at(int(design[0] * 2), int(design[1] * 2))
    if near(got, colour) != shown:
        errors.append(f"{path}: {what} at {design} is {got}, expected {'' if shown else 'not '}{colour}")
def stored(case):
    plist = plistlib.load(open(f"{work}/{case}/home/.local/share/tavix/tavix-player/Library/Preferences/tavix-player.plist", "rb"))
    return plist["prefs.Config"]
def row(i):
    return (p["list"][0] + 43, p["list"][1] + 80 + 34 * (2 - i))
def back(i):
    x, y = row(i)
    return (x + p["row_back"][0] + p["row_back_width"] / 2 - 6, y + p["row_back"][1])
# The rank past the table: a bar of width 0, which the sliced sprite draws as its two borders at the most (a fifth of
# its picture's width each); the back shows past them.
border = 2 * 0.2 * p["bar_picture_width"]
expect(f"{work}/rank/a.png", "no bar for a rank without a need", (p["bar"][0] + border + 2, p["bar"][1]), c["bar_back"])
# One mission a level: the previous level's one row, then the new level's one row; the other places empty.
for shot in ("b", "d"):
    expect(f"{work}/one-mission/{shot}.png", "the level's one row", back(0), c["row_back"])
    for i in (1, 2):
        expect(f"{work}/one-mission/{shot}.png", f"no row {i}", back(i), c["row_back"], False)
# The lost experience: the stored points are the start's less it.
got = re.search(r'"rank_points":"?(-?\d+)', stored("negative-gain"))
if not got or int(got.group(1)) != points - lost:
    errors.append(f"rank points {got and got.group(1)}, expected {points - lost}")
# Scores 0 and -1: the results reached, no new best, the stored best kept.
for case in ("zero", "minus-one"):
    expect(f"{work}/{case}/end.png", "the results", (1, 318.5), tuple(p["clear"]))
    expect(f"{work}/{case}/end.png", "no new-best mark", (p["new_best"][0] - 35, p["new_best"][1]), c["new_best"], False)
    kept = re.search(r'"tavix\.total_score":"?(-?\d+)', stored(case))
    if not kept or int(kept.group(1)) != best:
        errors.append(f"{case}: stored best {kept and kept.group(1)}, expected {best}")
if errors:
    sys.exit("\n".join(errors))
PY
    fail "the bad input's results are not the computed ones"

# No carrier: a bundle whose scene list swaps the account scene's name and the results scene's, so the boot scene,
# having made the services, loads the results where the account start-up would come. Its wake stops at the
# null-reference error, logged once (the engine starts no script whose wake raised); the scene stays on screen to the
# last frame, under its cover.
bare="$(make_bundle "$player" "$data")" || fail "no bundle"
python3 - "$stage/mainData.json" "$work/bare-main.json" <<'PY' || fail "no swapped scene list"
import json, sys
main = json.load(open(sys.argv[1]))
levels = next(o for o in main["objects"] if o["class"] == "BuildSettings")["fields"]["levels"]
stems = [level.rsplit("/", 1)[-1] for level in levels]
a, b = stems.index("Account.scene"), stems.index("FinishFight.scene")
levels[a], levels[b] = levels[b], levels[a]
json.dump(main, open(sys.argv[2], "w"), indent=1)
PY
cp "$work/bare-main.json" "$stage/.finish-fight-$$-main.json"
build_level "$tool" "$stage/.finish-fight-$$-main.json" "$bare/Data/mainData" >"$work/bare-build.log" 2>&1
built=$?
rm -f "$stage/.finish-fight-$$-main.json"
[ "$built" = 0 ] || { cat "$work/bare-build.log"; rm -rf "$bare"; fail "tavix-data could not build the swapped list"; }
mkdir -p "$work/bare"
write_preference_file "$work/bare/home" "$(cat "$work/prefs.json")"
(cd "$bare" && HOME="$work/bare/home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
    --frame-clock "$frame_seconds" --date 2030-01-01T00:00:00Z --frames 40 --backend "http://127.0.0.1:$port" \
    --screenshot "$work/bare/end.png" >"$work/bare/log" 2>&1)
status=$?
rm -rf "$bare"
expect_status "$status" 0 "tavix-player (no carrier)"
python3 - "$work/bare/log" <<'PY' || fail "the results without a carrier did not log their error once"
import re, sys
log = open(sys.argv[1]).read()
raised = re.findall(r"^(\w+Exception): .*\n(?:  at .*\n)*?  at TavixGame\.ScoreResultsScreen\.(\w+) \(\)", log, re.M)
assert raised == [("NullReferenceException", "Awake")], raised
assert log.count("Exception:") == 1, log.count("Exception:")
PY
E2E_DIR="$(dirname "$0")" python3 - "$work" <<'PY' || fail "the results scene did not stay without a carrier"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
work = sys.argv[1]
# Its start, which would take the cover away, never ran: the results' cover fills the screen.
cover = tuple(json.load(open(work + "/places.json"))["colours"]["cover"])
Shot(work + "/bare/end.png", 960, 640).expect("the results' cover", 200, 200, cover)
PY
echo "finish fight: ok"
