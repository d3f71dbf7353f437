#!/usr/bin/env python3
"""Writes the result screens of the online fights from the tables below: the reward results (content/scenes/
Victory.json, which the relay opens after a fight against a recorded opponent), its prize pick overlay
(content/scenes/PrizePick.json, loaded over it) and the rank results (content/scenes/RankResults.json, after a
challenge), and their placeholder art (content/art/online_results.json).

Both screens are laid out on a 480 x 320 design screen: the toolkit camera fits it inside the screen, one design
pixel a world unit, the origin the lower left corner, the camera at z -50. The overlay's root is the scene loader's
content object at the design screen's centre; the loader puts it under the holder at z -20, in front of the screen.
Every picture is a flat colour with an outline, most a label.

  python3 content/online_results_scene.py            rewrites the files
  python3 content/online_results_scene.py --check    fails when a committed file is not this script's output
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_panels import picture_art  # noqa: E402  the panels' helpers, beside this script
from fight_scene import Scene, key  # noqa: E402  the description helpers, beside this script
from loadout_scene import NAMES, collection, screen_camera, sprite, text, write_outputs  # noqa: E402
from upgrade_scene import button, font  # noqa: E402

VICTORY = os.path.join("scenes", NAMES["VictoryName"] + ".json")
PRIZE_PICK = os.path.join("scenes", NAMES["ResultsOverlaySceneName"] + ".json")
RANK_RESULTS = os.path.join("scenes", NAMES["RankResultsSceneName"] + ".json")
ART = os.path.join("art", "online_results.json")
RESOURCES_FILE = 2
# The prefabs in resources.assets the screens name.
REWARD_ICON_PATH_ID = 807000
DESIGN_WIDTH, DESIGN_HEIGHT = 480, 320
DEPTH = 50

# The second box's name is the sprite registry's, which the shared table does not read.
N = dict(NAMES)
_sprites = open(os.path.join(HERE, "..", "game", "names", "SpriteNames.h")).read()
for _constant, _text in re.findall(r'TEXT\((\w+),[\s\\]*"((?:[^"\\]|\\.)*)"', _sprites):
    N.setdefault(_constant, _text)
for _header in ("MenuNames.h", "ServiceNames.h"):
    _source = open(os.path.join(HERE, "..", "game", "names", _header)).read()
    for _constant, _other in re.findall(r'SAME\((\w+),\s*(\w+)', _source):
        if _other in N:
            N.setdefault(_constant, N[_other])

# The pictures: name, size, colour, label (None: no label), label size.
SCREEN_PICTURES = [
    ("results_points_up", 28, 28, "#30d060", "UP", 12),
    ("results_points_kept", 28, 28, "#8090a0", "=", 14),
    ("results_premium_icon", 20, 20, "#c040f0", "G", 12),
    ("results_rematch", 96, 32, "#3f9a4c", "REMATCH", 12),
    ("reward_menu", 96, 32, "#707888", "MENU", 12),
    ("results_click", 32, 32, "#3050a0", "?", 14),
    ("rank_up", 48, 28, "#30d060", "RANK UP", 10),
    ("rank_kept", 48, 28, "#8090a0", "KEPT", 10),
    ("rank_hint", 120, 20, "#405070", "WIN TO RANK UP", 10),
    ("rank_next", 96, 32, "#707888", "LOBBY", 12),
    ("rank_match", 96, 32, "#3f9a4c", "NEW MATCH", 12),
    ("rank_continue", 96, 32, "#3070d0", "CONTINUE", 12),
]
# The boxes: closed and opened looks, the lid, and one prize look per kind (premium, coins, units), each its own colour
# and letter; the box itself takes the touches.
BOX_PICTURES = [
    ("prize_box_closed", 96, 96, "#b07030", "?", 28),
    ("prize_box_opened", 96, 96, "#f0d8a0", None, 0),
    ("prize_lid", 96, 16, "#805020", None, 0),
    ("prize_kind0", 48, 48, "#c040f0", "G", 20),
    ("prize_kind1", 48, 48, "#f0c020", "C", 20),
    ("prize_kind2", 48, 48, "#30b0f0", "U", 20),
]
FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-.:?"

# The reward results' layout (design pixels from the lower left corner).
POINTS_MARK = (60, 250)
POINTS_TEXT = (150, 250)
PREMIUM_GROUP = (60, 210)
PREMIUM_TEXT = (30, 0)        # in the group, beside its icon
RESULT_TEXT = (240, 290)
REMATCH = (300, 30)
MENU = (410, 30)
CLICK = (30, 30)
# The header widget's anchor offset the screen sets is from the visible area's upper left corner.
# The reward icons sit under the slots' parent at (400, 160 - 30 slot): the parent at the origin.
VICTORY_SLOTS = (0, 0)
# The screen's clip reveals the three icons along its length.
VICTORY_SECONDS = 1.0
REVEAL_TIMES = (0.2, 0.5, 0.8)

# The overlay, relative to its root at the design screen's centre: the three boxes side by side.
BOX_XS = (-130, 0, 130)
BOX_Y = 0
PRIZE_TEXT_Y = -64
# The popup's clips: the intro ends by turning the boxes' items on; each pick clip records the opening at its start,
# plays the two effects along it and reveals at its end; the box's own clip plays the reveal.
INTRO_SECONDS = 0.5
PICK_SECONDS = 0.6
EFFECT_TIMES = (0.2, 0.4)
REVEAL_SECONDS = 0.4

# The rank results' layout: the icons at (537, 108 - 30 slot) under the slots' parent, which stands 160 to the left
# and 100 up, clear of the buttons.
RANK_SLOTS = (-160, 100)
RANK_MARK = (240, 220)
RANK_HINT = (240, 180)
NEXT = (80, 30)
MATCH = (240, 30)
CONTINUE = (400, 30)


def art():
    return {"images": picture_art(SCREEN_PICTURES + BOX_PICTURES)["images"]}


def at(place, z=0):
    return (place[0], place[1], DEPTH + z)


def clip(s, key_name, name, seconds, timing, scale_path=None):
    """A legacy clip of the events (time, method); with a path, the object there swells and settles."""
    fields = {"m_Name": name, "m_SampleRate": 30, "m_WrapMode": 1,
              "m_Events": [{"time": t, "functionName": method, "data": ""} for t, method in timing]}
    if scale_path is not None:
        fields["m_ScaleCurves"] = [{"path": scale_path, "curve": {
            "m_Curve": [key(0, {"x": 1, "y": 1, "z": 1}), key(seconds / 2, {"x": 1.15, "y": 1.15, "z": 1}),
                        key(seconds, {"x": 1, "y": 1, "z": 1})],
            "m_PreInfinity": 2, "m_PostInfinity": 2}}]
    s.add({"id": key_name, "class": "AnimationClip", "fields": fields})
    return "@" + key_name


def children_listed(s):
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        children = ["@" + t["id"] for t in transforms if t["fields"].get("m_Father") == "@" + transform["id"]]
        if children:
            transform["fields"]["m_Children"] = children


def reward_icon():
    return {"file": RESOURCES_FILE, "pathID": REWARD_ICON_PATH_ID}


def victory():
    s = Scene()
    screen_camera(s, N["ResultsControllerObjectName"], (0.1, 0.14, 0.22), depth=DEPTH)
    looks = collection(s, "looks", "VictoryLooks", SCREEN_PICTURES,
                       colliders=("results_rematch", "reward_menu", "results_click"))
    screen_font = font(s, "font", "VictoryFont", FONT_CHARACTERS)

    def look(key_name, name, place, pic, parent="camera", active=True, z=10):
        s.game_object(key_name, name, parent=parent, at=at(place, z) if parent == "camera" else (place[0], place[1], 0),
                      active=active)
        sprite(s, key_name, SCREEN_PICTURES, pic, looks)

    # Neither points mark shows before the report's reply.
    look("pointsUp", "PointsUpMark", POINTS_MARK, "results_points_up", active=False)
    look("pointsKept", "PointsKeptMark", POINTS_MARK, "results_points_kept", active=False)
    s.game_object("points", "PointsText", parent="camera", at=at(POINTS_TEXT, 10))
    text(s, "points", "0000", anchor=3, max_chars=22, font=screen_font)
    s.game_object("premiumGroup", "PremiumGroup", parent="camera", at=at(PREMIUM_GROUP, 10))
    look("premiumIcon", "PremiumIcon", (0, 0), "results_premium_icon", parent="premiumGroup")
    s.game_object("premium", "PremiumText", parent="premiumGroup", at=(PREMIUM_TEXT[0], PREMIUM_TEXT[1], 0))
    text(s, "premium", "+0000", anchor=3, max_chars=24, font=screen_font)
    s.game_object("result", N["ResultTextName"], parent="camera", at=at(RESULT_TEXT, 10))
    text(s, "result", "", max_chars=32, font=screen_font)

    # The badge: a header widget of the scene's own, its two gained amounts found by name.
    s.game_object("badge", N["RewardBadgeName"], parent="camera", at=at((0, DESIGN_HEIGHT), 10))
    for part, name, place in (("badgeSoft", "BadgeSoft", (48, 0)), ("badgePremium", "BadgePremium", (272, 0)),
                              ("badgeFirst", N["HeaderFirstAmountName"], (48, -30)),
                              ("badgeSecond", N["HeaderSecondAmountName"], (272, -30))):
        s.game_object(part, name, parent="badge", at=(place[0], place[1], 0))
        text(s, part, "", anchor=3, max_chars=12, font=screen_font)
    s.behaviour("badge", "D", "HeaderWidget", softText="@badgeSoft", premiumText="@badgePremium",
                useCatalogBalance=False)
    s.anchor("badge", 0, (0, 0))

    s.game_object("slots", N["RewardSlotParentName"], parent="camera", at=at(VICTORY_SLOTS, 5))
    s.game_object("buttons", N["ResultsButtonsRootName"], parent="camera", at=at((0, 0), 10))
    for key_name, name, place, pic, message in (
            ("rematch", "RematchButton", REMATCH, "results_rematch", "RequestRematch"),
            ("menu", "MenuButton", MENU, "reward_menu", "GoToMenu"),
            ("click", "ClickButton", CLICK, "results_click", "PlayClick")):
        look(key_name, name, place, pic, parent="buttons")
        button(s, key_name, pic, "camera", message)

    victory_clip = clip(s, "victoryClip", N["VictoryName"], VICTORY_SECONDS,
                        [(t, "RevealReward%d" % i) for i, t in enumerate(REVEAL_TIMES)])
    s.component("camera", "N", "Animation", {"m_Enabled": True, "m_Animation": victory_clip,
                                             "m_Animations": [victory_clip], "m_PlayAutomatically": False})
    s.behaviour("camera", "M", "RewardResultsScreen", rewardIconPrefab=reward_icon(), pointsUpMark="@pointsUp",
                pointsKeptMark="@pointsKept", pointsText="@points", premiumGainText="@premium",
                premiumGainGroup="@premiumGroup")
    children_listed(s)
    return s.document(externals=[{"path": "resources.assets"}])


def prize_pick():
    s = Scene()
    s.game_object("notifier", "Notifier")
    s.behaviour("notifier", "S", "SceneLoadedNotifier")
    s.game_object("discard", N["kSceneDiscardObjectName"])
    s.game_object("content", N["kSceneContentPath"].lstrip("/"), at=(DESIGN_WIDTH / 2, DESIGN_HEIGHT / 2, 0))
    # No look has a collider of its own: the nearest collider on a touch's ray must be the box's, with its UI item.
    looks = collection(s, "looks", "PrizePickLooks", BOX_PICTURES)
    box_font = font(s, "font", "PrizePickFont", FONT_CHARACTERS)
    boxes = (N["UpgradeAchievementId"], N["SlotTwoText"], N["SlotThreeText"])
    for number, (box, x) in enumerate(zip(boxes, BOX_XS), start=1):
        start = N["SlotNamePrefix"] + box + N["SlotNameSuffix"]
        holder = "box%d" % number
        # The box takes the touch: its closed look's collider and a UI item that sends its pick to the popup.
        s.game_object(holder, "PrizeBox%d" % number, parent="content", at=(x, BOX_Y, 0))
        s.component(holder, "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": False,
                                                 "m_Size": {"x": 96, "y": 96, "z": 1},
                                                 "m_Center": {"x": 0, "y": 0, "z": 0}})
        s.behaviour(holder, "I", "sp2dUIItem", "Game", messageTarget="@content", downMessage="PickBox%d" % number,
                    upMessage="", clickMessage="", releaseMessage="", isChildItem=False, acceptChildPresses=False,
                    hoverEnabled=False)
        for part, suffix, pic, z, shown in (("Closed", N["ClosedLookSuffix"], "prize_box_closed", 0, True),
                                            ("Opened", N["OpenedLookSuffix"], "prize_box_opened", 0.2, False),
                                            ("Kind0", N["PrizeKind0Suffix"], "prize_kind0", -0.2, False),
                                            ("Kind1", N["PrizeKind1Suffix"], "prize_kind1", -0.2, False),
                                            ("Kind2", N["PrizeKind2Suffix"], "prize_kind2", -0.2, False)):
            key_name = holder + part
            s.game_object(key_name, start + suffix, parent=holder, at=(0, 0, z))
            sprite(s, key_name, BOX_PICTURES, pic, looks, shown=shown)
        lid = holder + "Lid"
        s.game_object(lid, start + N["SlotAnimationSuffix"], parent=holder, at=(0, 48, -0.3))
        sprite(s, lid, BOX_PICTURES, "prize_lid", looks)
        reveal = clip(s, lid + "Reveal", N["RevealAnimationName"], REVEAL_SECONDS, [], scale_path="")
        s.component(lid, "N", "Animation", {"m_Enabled": True, "m_Animation": reveal, "m_Animations": [reveal],
                                            "m_PlayAutomatically": False})
        prize_text = holder + "Text"
        s.game_object(prize_text, start + N["PrizeTextSuffix"], parent=holder, at=(0, PRIZE_TEXT_Y, -0.3))
        text(s, prize_text, N["DefaultPrizeText"], max_chars=8, font=box_font)
        s.by_id[prize_text + "R"]["fields"]["m_Enabled"] = False
    intro = clip(s, "introClip", N["PrizeIntroAnimationName"], INTRO_SECONDS, [(INTRO_SECONDS, "EnableButtons")])
    picks = [clip(s, "pickClip%d" % n, N["PickAnimation%d" % n], PICK_SECONDS,
                  [(0, "RecordOpened"), (EFFECT_TIMES[0], "PlayEffect1"), (EFFECT_TIMES[1], "PlayEffect2"),
                   (PICK_SECONDS, "Reveal")]) for n in (1, 2, 3)]
    s.component("content", "N", "Animation", {"m_Enabled": True, "m_Animation": intro,
                                              "m_Animations": [intro] + picks, "m_PlayAutomatically": False})
    s.behaviour("content", "P", "PrizePickPopup")
    children_listed(s)
    return s.document()


def rank_results():
    s = Scene()
    screen_camera(s, N["UiCameraName"], (0.12, 0.1, 0.2), depth=DEPTH)
    looks = collection(s, "looks", "RankResultsLooks", SCREEN_PICTURES,
                       colliders=("rank_next", "rank_match", "rank_continue"))

    def look(key_name, name, place, pic):
        s.game_object(key_name, name, parent="camera", at=at(place, 10))
        sprite(s, key_name, SCREEN_PICTURES, pic, looks)

    look("up", N["RankUpMarkName"], RANK_MARK, "rank_up")
    look("kept", N["RankKeptMarkName"], RANK_MARK, "rank_kept")
    look("hint", N["RankHintName"], RANK_HINT, "rank_hint")
    s.game_object("slots", N["RewardSlotParentName"], parent="camera", at=at(RANK_SLOTS, 5))
    for key_name, name, place, pic, message in (("next", "NextButton", NEXT, "rank_next", "GoToNextScene"),
                                                ("match", "MatchButton", MATCH, "rank_match", "RequestMatch"),
                                                ("continue", "ContinueButton", CONTINUE, "rank_continue", "Continue")):
        look(key_name, name, place, pic)
        button(s, key_name, pic, "camera", message)
    s.behaviour("camera", "M", "RankResultsScreen", rewardIconPrefab=reward_icon(), rankUpMark="@up",
                rankKeptMark="@kept")
    children_listed(s)
    return s.document(externals=[{"path": "resources.assets"}])


def outputs():
    return {ART: art(), VICTORY: victory(), PRIZE_PICK: prize_pick(), RANK_RESULTS: rank_results()}


def main():
    write_outputs(outputs())


if __name__ == "__main__":
    main()
