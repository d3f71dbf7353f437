#!/usr/bin/env bash
# The settings screens in tavix-player on the game's build/Data against tavix-backend: a seeded home (an account
# signed in at the stand-in, balances, the tutorial done, a stored level 4, settings with control mode 1, the second
# option and both switches on) reaches the menu, whose settings button loads the full form. Its screenshot shows the
# two on-looks in their colours and marker 1 lit; a tap on the music switch stops the music with a heard click, a
# tap on the sound switch shows its off-look and clicks silently, a tap on mode 2 lights marker 2 in silence; the
# reset dialog in a screenshot, its confirm resets the store but the account and balances; the link loader shows
# the pause form's scene with panels A and C, a script message lays it out compactly (the switches at the compact
# anchors' pixels, panels B and D), its link button goes back, the menu button to the menu, whose summary button
# shows the level summary. The preference file holds the store's default document but the kept members, the
# settings as tapped with the option cleared and level 1; the capture holds the clicks of the taps made with sound
# on only; a second run from the same home gives the same screenshots and capture. A home at the missions
# document's last level shows the summary's number and count as the same digits, the first run's count as well.
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
source_dir="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'rm -rf "$bundle" "$work"' EXIT
export TZ=UTC

date_text=2030-01-01T00:00:00Z
frame_seconds=0.05
settings="$source_dir/content/settings/development.json"
menu_scene="$source_dir/content/scenes/Menu.json"
full_scene="$source_dir/content/scenes/Settings.json"
pause_scene="$source_dir/content/scenes/SettingsPause.json"
summary_scene="$source_dir/content/scenes/LevelSummary.json"
art="$source_dir/content/art/settings.json"
names="$source_dir/game/names/MenuNames.h"
service_names="$source_dir/game/names/ServiceNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names" "$service_names"; }

call() {
    python3 - "$BACKEND_URL/api/$1" "${@:2}" <<'PY'
import sys, urllib.parse, urllib.request
fields = [tuple(pair.split("=", 1)) for pair in sys.argv[2:]]
body = urllib.parse.urlencode(fields).encode()
print(urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=body)).read().decode())
PY
}

# The account made at the stand-in, its session the stored account.
mkdir -p "$work/run"
start_backend "$work/run" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
    --clock "$date_text"
text1="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_1"])' "$settings")"
text3="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_3"])' "$settings")"
answer="$(call account/sign_in session= "sign_in_1=$text1" sign_in_2=SettingsHero "sign_in_3=$text3" sign_in_4=player)" ||
    fail "no account"
session="$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["data"]["session"])' "$answer")"
# The sign-in stores the stand-in's balance as the premium balance over the home's.
balance="$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["data"]["balance"])' "$answer")"

# The home: the store's document with the account, soft 1234, premium 56 and the tutorial done; the stored level;
# the five settings (mode 1, the second option, both switches on); the publisher's settings for the stand-in.
home="$work/run/home"
python3 - "$source_dir/content/config/default_prefs.json" "$session" "$(text_of LevelNumberKey)" \
    "$(text_of kPrefSettingControlScheme)" "$(text_of ControlSchemeFloatingStick)" \
    "$(text_of kPrefSettingOptionMode)" "$(text_of OptionModeSecond)" "$(text_of kPrefSettingSchemeOption)" \
    "$(text_of kPrefSettingMusic)" "$(text_of kPrefSettingSound)" >"$work/prefs.json" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.update({"account_id": sys.argv[2], "coins": 1234, "gems": 56, "tutorial_done": "True"})
entries = {"prefs.Config": json.dumps(prefs, separators=(",", ":")), sys.argv[3]: 4,
           sys.argv[4]: sys.argv[5], sys.argv[6]: sys.argv[7], sys.argv[8]: "True", sys.argv[9]: "True",
           sys.argv[10]: "True"}
print(json.dumps(entries))
PY
write_preference_file "$home" "$(cat "$work/prefs.json")"
plist="$(app_home "$home")/Library/Preferences/tavix-player.plist"
python3 - "$settings" "$plist" "${BACKEND_URL#http://}" <<'PY' || fail "no settings"
import json, plistlib, sys
settings = json.load(open(sys.argv[1]))
prefs = plistlib.load(open(sys.argv[2], "rb"))
prefs.update({k: v for k, v in settings.items() if k.startswith(("services.publisher.", "backend."))})
prefs["services.publisher.text_a"] = sys.argv[3]
plistlib.dump(prefs, open(sys.argv[2], "wb"))
PY

# An object's centre in key-window points: world units halved, y from the top (960 x 640 units shown). A switch's
# looks stand under their camera anchor, at the lower centre (480, 0) and the anchor's offset.
point_of() {
    python3 - "$1" "$2" <<'PY'
import json, sys
objs = {o["id"]: o for o in json.load(open(sys.argv[1]))["objects"]}
found = next(o for o in objs.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == sys.argv[2])
x = y = 0
key = found["id"]
while key is not None:
    p = objs[key + "T"]["fields"]["m_LocalPosition"]
    x, y = x + p["x"], y + p["y"]
    anchor = objs.get(key + "K")
    if anchor is not None and anchor["fields"]["m_Script"] == "@scriptsp2dCameraAnchor":
        x, y = x + 480 + anchor["fields"]["offset"]["x"], y + anchor["fields"]["offset"]["y"]
    father = objs[key + "T"]["fields"].get("m_Father")
    key = father[1:-1] if father else None
print(int(x / 2), int((640 - y) / 2))
PY
}
settings_point="$(point_of "$menu_scene" SettingsButton)"
summary_point="$(point_of "$menu_scene" SummaryButton)"
music_point="$(point_of "$full_scene" MusicOnLook)"
sound_point="$(point_of "$full_scene" SoundOnLook)"
mode2_point="$(point_of "$full_scene" ModeButton2)"
reset_point="$(point_of "$full_scene" ResetButton)"
confirm_point="$(point_of "$full_scene" ResetConfirm)"
link_point="$(point_of "$full_scene" PauseLink)"
back_point="$(point_of "$pause_scene" BackLink)"
menu_point="$(point_of "$full_scene" MenuButton)"
# The taps, each a press and its release two frames later: sound is on for the first two only.
taps=("100:$settings_point" "130:$music_point" "150:$sound_point" "170:$mode2_point" "190:$reset_point"
      "210:$confirm_point" "230:$link_point" "270:$back_point" "290:$menu_point" "400:$summary_point")
: >"$work/play.touches"
for tap in "${taps[@]}"; do
    frame="${tap%%:*}"
    at="${tap#*:}"
    printf 'f%s began 0 %s\nf%s ended 0 %s\n' "$frame" "$at" "$((frame + 2))" "$at" >>"$work/play.touches"
done
printf 'f255\tSettingsPanel\tUseCompactLayout\tfloat\t120\n' >"$work/messages.txt"
shots=(120:full 140:music_off 160:sound_off 180:mode2 200:dialog 220:reset 250:pause 262:compact 430:summary)
shot_args=()
for shot in "${shots[@]}"; do
    shot_args+=(--screenshot-at "${shot%%:*}:$work/${shot#*:}.png")
done
play() {
    local home="$1" frames="$2"
    shift 2
    output="$(cd "$bundle" && HOME="$home" timeout 240 ./tavix-player --headless --screen 480x320@2 --virtual-time \
        --frame-clock "$frame_seconds" --date "$date_text" --frames "$frames" --backend "$BACKEND_URL" "$@" 2>&1)"
    status=$?
    echo "$output" >"$work/player.log"
    expect_status "$status" 0 "tavix-player"
}
cp -r "$home" "$work/run/home-again"
play "$home" 440 --touch-script "$work/play.touches" --script-messages "$work/messages.txt" \
    --audio-capture "$work/run.wav" "${shot_args[@]}"
stop_backend
first_output="$output"
# The same run again from the same home: every screenshot and the capture the same bytes.
mkdir -p "$work/again"
start_backend "$work/run" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
    --clock "$date_text"
again_args=()
for shot in "${shots[@]}"; do
    again_args+=(--screenshot-at "${shot%%:*}:$work/again/${shot#*:}.png")
done
play "$work/run/home-again" 440 --touch-script "$work/play.touches" --script-messages "$work/messages.txt" \
    --audio-capture "$work/again/run.wav" "${again_args[@]}"
stop_backend
for shot in "${shots[@]}"; do
    cmp -s "$work/${shot#*:}.png" "$work/again/${shot#*:}.png" || fail "the second run's ${shot#*:} screenshot differs"
done
cmp -s "$work/run.wav" "$work/again/run.wav" || fail "the second run's capture differs"
output="$first_output"
grep -q "$(text_of ProgressResetLog)" <<<"$output" || { tail -n 60 "$work/player.log"; fail "the reset did not run"; }
! grep -E "Exception|SendMessage: object" <<<"$output" || fail "the run logged an exception or a lost message"

# The screenshots against the scenes' descriptions and the art: each look, marker and panel by its place (a camera
# anchor's object at the lower centre (480, 0) and its offset, or at the compact offsets the message gave).
E2E_DIR="$(dirname "$0")" python3 - "$work" "$full_scene" "$pause_scene" "$art" <<'PY' || fail "the screenshots"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
work = sys.argv[1]
scenes = [{o["id"]: o for o in json.load(open(path))["objects"]} for path in sys.argv[2:4]]
art = {i["name"]: i for i in json.load(open(sys.argv[4]))["images"]}
PREFIX = "settings_"

def place(objs, key, compact=None):
    x = y = 0
    while key is not None:
        t = objs[key + "T"]["fields"]
        x, y = x + t["m_LocalPosition"]["x"], y + t["m_LocalPosition"]["y"]
        anchor = objs.get(key + "K")
        if anchor is not None and anchor["fields"]["m_Script"] == "@scriptsp2dCameraAnchor":
            offset = anchor["fields"]["offset"]
            ox, oy = (offset["x"], offset["y"]) if compact is None else compact[key]
            x, y = x + 480 + ox, y + oy
        key = t["m_Father"][1:-1] if "m_Father" in t else None
    return x, y

def colour_at(shot, objs, key, picture, expected, what, compact=None):
    x, y = place(objs, key, compact)
    w, h = art[PREFIX + picture]["width"], art[PREFIX + picture]["height"]
    x0, y0 = int(x - w // 2), int(y - h // 2)
    for px, py in ((x0 + 5, y0 + 5), (x0 + w - 6, y0 + h - 6)):
        shot.expect(what, px, py, expected)

def background(objs):
    c = objs["cameraC"]["fields"]["m_BackGroundColor"]
    return tuple(round(c[k] * 255) for k in "rgb")

def looks(shot, objs, sound, music, compact=None):
    colour_at(shot, objs, "soundOnLook", "sound_" + sound, hex8(art[PREFIX + "sound_" + sound]["background"]),
              "the sound switch's look", compact)
    colour_at(shot, objs, "musicOnLook", "music_" + music, hex8(art[PREFIX + "music_" + music]["background"]),
              "the music switch's look", compact)

def markers(shot, objs, lit):
    for mode in range(3):
        expected = hex8(art[PREFIX + "mode_marker"]["background"]) if mode == lit else background(objs)
        x, y = place(objs, "modeMarker%d" % mode)
        shot.expect("marker %d" % mode, int(x) - 40, int(y), expected)
        shot.expect("marker %d" % mode, int(x) + 40, int(y), expected)

def panels(shot, objs, shown, compact=None):
    for letter in "ABCD":
        expected = hex8(art[PREFIX + "pause_panel_" + letter.lower()]["background"]) if letter in shown else background(objs)
        colour_at(shot, objs, "panel" + letter, "pause_panel_" + letter.lower(), expected, "panel " + letter)

full, pause = scenes
shot = lambda name: Shot(os.path.join(work, name + ".png"), 960, 640)
s = shot("full"); looks(s, full, "on", "on"); markers(s, full, 1)
s = shot("music_off"); looks(s, full, "on", "off"); markers(s, full, 1)
s = shot("sound_off"); looks(s, full, "off", "off"); markers(s, full, 1)
s = shot("mode2"); looks(s, full, "off", "off"); markers(s, full, 2)
dialog = hex8(art[PREFIX + "dialog_back"]["background"])
x, y = place(full, "dialog")
for name, expected in (("dialog", dialog), ("reset", background(full))):
    shot(name).expect("the reset dialog's corner", int(x) - 230, int(y) - 110, expected)
s = shot("pause"); looks(s, pause, "off", "off"); panels(s, pause, "AC"); markers(s, pause, 2)
# The compact layout: the switches' anchors at (-80, 120) and (80, 120), the mode row gone, panels B and D.
compact = {"leftSwitch": (-80, 120), "rightSwitch": (80, 120)}
s = shot("compact"); looks(s, pause, "off", "off", compact); panels(s, pause, "BD")
for mode in range(3):
    x, y = place(pause, "modeRow%d" % mode)
    s.expect("the hidden mode row", int(x), int(y), background(pause))
for key in ("soundOnLook", "musicOnLook"):
    x, y = place(pause, key)
    s.expect("where the switch was", int(x), int(y), background(pause))
PY

# The level summary: the stored level number and the level progress's count drawn at their children's places.
E2E_DIR="$(dirname "$0")" python3 - "$work/summary.png" "$summary_scene" <<'PY' || fail "the level summary"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
shot = Shot(sys.argv[1], 960, 640)
objs = {o["id"]: o for o in json.load(open(sys.argv[2]))["objects"]}
root = objs["summaryT"]["fields"]["m_LocalPosition"]
for key in ("number", "count"):
    p = objs[key + "T"]["fields"]["m_LocalPosition"]
    x, y = int(root["x"] + p["x"]), int(root["y"] + p["y"])
    assert shot.ink(x - 20, x + 20, y - 16, y + 16) > 15, f"the summary's {key} text is not drawn at {x}, {y}"
PY

# The preference file: the store's default document but the account and both balances, the settings as tapped
# (mode 2, the option cleared, both switches off), and the level progress back at level 1 (it was 4).
python3 - "$plist" "$source_dir/content/config/default_prefs.json" "$session" "$balance" "$(text_of PlayerXpKey)" \
    "$(text_of kPrefSettingControlScheme)=$(text_of ControlSchemeFixedStick)" \
    "$(text_of kPrefSettingOptionMode)=$(text_of OptionModeFirst)" "$(text_of kPrefSettingSchemeOption)=True" \
    "$(text_of kPrefSettingMusic)=False" "$(text_of kPrefSettingSound)=False" "$(text_of LevelNumberKey)=1" \
    <<'PY' || fail "the preference file"
import json, plistlib, re, sys
prefs = plistlib.load(open(sys.argv[1], "rb"))
# The store's own dialect writes booleans as True and False and texts without quotes; the default document has the
# flags as texts.
def value(match):
    word = match.group(2)
    if word in ("True", "False"):
        return match.group(1) + word.lower()
    try:
        float(word)
        return match.group(0)
    except ValueError:
        return match.group(1) + json.dumps(word)
stored = json.loads(re.sub(r'([:\[,])\s*([^",\[\]{}\s][^,\]}]*)', value, prefs["prefs.Config"]))
def flags(value):
    if isinstance(value, list):
        return [flags(v) for v in value]
    if not isinstance(value, str):
        return value
    # Without quotes a text of digits reads back as the number it spells, as the store's own reader takes it.
    try:
        float(value)
        return json.loads(value)
    except ValueError:
        return {"True": True, "False": False}.get(value, value)
expected = {k: flags(v) for k, v in json.load(open(sys.argv[2])).items()}
expected.update({"account_id": sys.argv[3], "coins": 1234, "gems": int(sys.argv[4])})
# Back at the menu after the reset the tutorial is not done, so the menu's start-up raises the experience counter.
expected[sys.argv[5]] = 1
assert stored == expected, {k: (stored.get(k), expected.get(k)) for k in set(stored) | set(expected)
                            if stored.get(k) != expected.get(k)}
for pair in sys.argv[6:]:
    key, text = pair.split("=", 1)
    # The settings are texts; the level progress stores its level as an integer.
    assert str(prefs.get(key)) == text, (key, prefs.get(key), text)
PY

# The capture: the click (the only sine of its frequency) heard for the taps made with sound on (the menu's settings
# button and the music switch), the music from the menu until the music tap, then nothing: the taps made with sound
# off click silently, and music off keeps the menu's music from starting again.
E2E_DIR="$(dirname "$0")" python3 - "$work/run.wav" "$frame_seconds" 100 130 <<'PY' || fail "the capture"
import math, struct, sys, wave
w = wave.open(sys.argv[1])
rate, channels, count = w.getframerate(), w.getnchannels(), w.getnframes()
samples = struct.unpack("<%dh" % (count * channels), w.readframes(count))[::channels]
step = float(sys.argv[2])
def power(t0, t1, frequency):
    seg = samples[int(t0 * rate):int(t1 * rate)]
    k, s1, s2 = 2 * math.cos(2 * math.pi * frequency / rate), 0.0, 0.0
    for x in seg:
        s1, s2 = x + k * s1 - s2, s1
    return math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0)) / max(len(seg), 1)
heard = [int(f) for f in sys.argv[3:]]
for frame in heard:
    # A window of half a second around the tap's frame; the 0.1 s click rises far above the music at 440 Hz.
    t = frame * step
    best = max(power(t + d / 100 - 0.25, t + d / 100 - 0.15, 440) for d in range(0, 40, 2))
    assert best > 1500, f"no click for the tap at frame {frame} ({best:.0f})"
stop = heard[-1] * step + 0.3
assert any(abs(x) > 100 for x in samples[int(1.5 * rate):int((heard[-1] * step - 0.5) * rate)]), "no music before"
quiet = [i for i in range(int(stop * rate), len(samples)) if samples[i] != 0]
assert not quiet, f"sound after the music tap at {quiet[0] / rate:.3f} s"
PY

# 2. Bad input: stored settings texts that are no member name or boolean text give the manager's defaults, saved,
#    shown by the full form (the on-looks and marker 1); a compact layout of the largest single on it is taken
#    without a crash (the message file refuses NaN; menus_tests gives the layout NaN).
# A later run's home: the first run's preference file in FOLDER/home at a fresh stand-in started in FOLDER, its
# address stored, and each KEY=VALUE stored (a text; "int:N" an integer).
home_like_first() {
    local folder="$1"
    shift
    mkdir -p "$folder"
    start_backend "$folder" --seed "$source_dir/content/settings/backend_seed.json" --settings "$settings" \
        --clock "$date_text"
    mkdir -p "$(app_home "$folder/home")/Library/Preferences"
    cp "$plist" "$(app_home "$folder/home")/Library/Preferences/tavix-player.plist"
    python3 - "$(app_home "$folder/home")/Library/Preferences/tavix-player.plist" "${BACKEND_URL#http://}" "$@" \
        <<'PY' || fail "no home in $folder"
import plistlib, sys
path = sys.argv[1]
prefs = plistlib.load(open(path, "rb"))
prefs["services.publisher.text_a"] = sys.argv[2]
for pair in sys.argv[3:]:
    key, value = pair.split("=", 1)
    prefs[key] = int(value[4:]) if value.startswith("int:") else value
plistlib.dump(prefs, open(path, "wb"))
PY
}
bad_home="$work/bad/home"
home_like_first "$work/bad" "$(text_of kPrefSettingControlScheme)=fixedstick" "$(text_of kPrefSettingOptionMode)=7" \
    "$(text_of kPrefSettingSchemeOption)=yes" "$(text_of kPrefSettingMusic)=" "$(text_of kPrefSettingSound)=False"
# The account of the first run signs in again at this stand-in's fresh database: a new one is made.
printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$settings_point" "$settings_point" >"$work/bad.touches"
printf 'f125\tSettingsScreen\tUseCompactLayout\tfloat\t3.4028235e38\n' >"$work/bad_messages.txt"
play "$bad_home" 140 --touch-script "$work/bad.touches" --script-messages "$work/bad_messages.txt" \
    --screenshot-at "120:$work/bad.png"
stop_backend
! grep -E "Exception|SendMessage: object" <<<"$output" || fail "the bad settings run logged an exception or a lost message"
E2E_DIR="$(dirname "$0")" python3 - "$work/bad.png" "$full_scene" "$art" <<'PY' || fail "the bad settings' screen"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot, hex8
shot = Shot(sys.argv[1], 960, 640)
objs = {o["id"]: o for o in json.load(open(sys.argv[2]))["objects"]}
art = {i["name"]: i for i in json.load(open(sys.argv[3]))["images"]}
for key, picture, offset in (("soundOnLook", "sound_on", "leftSwitchK"), ("musicOnLook", "music_on", "rightSwitchK")):
    o = objs[offset]["fields"]["offset"]
    shot.expect(picture, int(480 + o["x"]), int(o["y"]) + 20, hex8(art["settings_" + picture]["background"]))
x = objs["modeRow1T"]["fields"]["m_LocalPosition"]
shot.expect("marker 1", int(x["x"]) + 40, int(x["y"] - 42), hex8(art["settings_mode_marker"]["background"]))
PY
python3 - "$(app_home "$bad_home")/Library/Preferences/tavix-player.plist" \
    "$(text_of kPrefSettingControlScheme)=$(text_of ControlSchemeFloatingStick)" \
    "$(text_of kPrefSettingOptionMode)=$(text_of OptionModeFirst)" "$(text_of kPrefSettingSchemeOption)=True" \
    "$(text_of kPrefSettingMusic)=True" "$(text_of kPrefSettingSound)=True" <<'PY' || fail "the defaults were not saved"
import plistlib, sys
prefs = plistlib.load(open(sys.argv[1], "rb"))
for pair in sys.argv[2:]:
    key, value = pair.split("=", 1)
    assert prefs.get(key) == value, (key, prefs.get(key), value)
PY
# 3. The summary's count is the missions document's number of levels, from the level progress the summary loads at
#    its start. A home whose stored level is that number draws the number text and the count text as the same
#    digits, the one 160 units right of the other; the first run's count (beside its level 1) draws those digits too.
level_count="$(python3 -c 'import sys, xml.etree.ElementTree as E; print(len(list(E.parse(sys.argv[1]).getroot())))' \
    "$source_dir/content/config/missions.xml")"
[ "$level_count" -ge 10 ] || fail "a missions document of $level_count levels: the digits would not tell 1 from it"
count_home="$work/count/home"
home_like_first "$work/count" "$(text_of LevelNumberKey)=int:$level_count"
printf 'f100 began 0 %s\nf102 ended 0 %s\n' "$summary_point" "$summary_point" >"$work/count.touches"
play "$count_home" 140 --touch-script "$work/count.touches" --screenshot-at "130:$work/summary_last.png"
stop_backend
! grep -E "Exception" <<<"$output" || fail "the last level's summary logged an exception"
E2E_DIR="$(dirname "$0")" python3 - "$work/summary_last.png" "$work/summary.png" "$summary_scene" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from dialog_pixels import Shot
last, first = Shot(sys.argv[1], 960, 640), Shot(sys.argv[2], 960, 640)
objs = {o["id"]: o for o in json.load(open(sys.argv[3]))["objects"]}
root = objs["summaryT"]["fields"]["m_LocalPosition"]
def box(shot, key):
    p = objs[key + "T"]["fields"]["m_LocalPosition"]
    x, y = int(root["x"] + p["x"]), int(root["y"] + p["y"])
    return [shot.at(x + dx, y + dy) for dy in range(-22, 22) for dx in range(-60, 60)]
def inked(pixels):
    return sum(1 for c in pixels if min(c) > 200)
assert inked(box(last, "count")) > 30, "the last level's count draws nothing"
assert box(last, "number") == box(last, "count"), "the count does not draw the stored last level's digits"
assert box(first, "count") == box(last, "count"), "the first run's count differs from the document's level count"
assert box(first, "number") != box(last, "number"), "level 1 draws as the last level"
PY
    fail "the summary's count"
echo "settings screen: ok"
