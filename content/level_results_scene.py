#!/usr/bin/env python3
"""Writes the level results screen from the tables below: its scene (content/scenes/LevelResults.json, which the
relay loads after a fight that raised the rank, and the rank results' continue and the result record's claim open in
its account mode) and its placeholder art (content/art/level_results.json).

The scene is laid out on a 480 x 320 design screen: its toolkit camera fits it inside the screen, one design pixel a
world unit, the origin the lower left corner, the camera at z -50. Every part is a child of the camera object, so the
screen finds the texts by name. The stat cards are copies of the upgrade screen's card prefab (Widgets/UpgradeCard),
which the screen puts at the camera's z + 10 (world z -40, in front of the texts at z 10); the reward popup stands in
front of them at z -45. Every picture is a flat colour with an outline, most a label.

  python3 content/level_results_scene.py            rewrites the files
  python3 content/level_results_scene.py --check    fails when a committed file is not this script's output
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_panels import picture_art  # noqa: E402  the panels' helpers, beside this script
from fight_scene import Scene  # noqa: E402  the description helpers, beside this script
from loadout_scene import (  # noqa: E402  the loadout generator's helpers, beside this script
    NAMES, ICONS as LOADOUT_ICONS, collection, screen_camera, sprite, text, write_outputs)
from upgrade_scene import UPGRADE_CARD_PATH_ID, button, font  # noqa: E402

SCENE = os.path.join("scenes", "LevelResults.json")
ART = os.path.join("art", "level_results.json")
RESOURCES_FILE = 2

DESIGN_WIDTH, DESIGN_HEIGHT = 480, 320
DEPTH = 50
N = NAMES

# The pictures: name, size, colour, label (None: no label), label size.
SCREEN_PICTURES = [
    ("results_rank_up", 160, 28, "#d09020", "RANK UP", 16),
    ("results_account_level", 160, 28, "#3080d0", "LEVEL UP", 16),
    ("level_bar", 24, 10, "#40e070", None, 0),
    ("level_bar_back", 196, 14, "#283040", None, 0),
    ("results_rewards", 200, 40, "#6040a0", "REWARDS", 16),
    ("results_continue", 96, 32, "#3f9a4c", "CONTINUE", 12),
    ("results_building", 80, 20, "#404040", "...", 12),
]
# The popup's own pictures; its icons are the loadout's (content/art/loadout.json) and the slot values' below.
POPUP_PICTURES = [
    ("results_popup_back", 240, 150, "#202838", None, 0),
    ("results_popup_close", 28, 28, "#c03030", "X", 14),
    ("results_mark_0", 16, 16, "#f0f0f0", "1", 10),
    ("results_mark_1", 16, 16, "#f0d040", "2", 10),
    ("results_mark_2", 16, 16, "#f08040", "3", 10),
]
ICON_SIZE = 32
SLOT_ICONS = [(N["SlotValueSprite%d" % i], colour, str(i)) for i, colour in
              ((1, "#e04040"), (2, "#40e040"), (3, "#4040e0"), (4, "#e0e040"), (5, "#e040e0"), (6, "#40e0e0"),
               (7, "#a06030"), (8, "#60a030"), (9, "#3060a0"))]
# The popup's icon table's sprites: the loadout's gear and boost icons, then the slot values'.
POPUP_ICONS = [icon for icon in LOADOUT_ICONS if icon[0] != N["GearASpriteName"]] + SLOT_ICONS
FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-.:+"

# The layout (design pixels, the lower left corner the origin).
PANEL = (240, 296)
LEVEL_TEXT = (40, 262)
LEVEL_STAT_TEXT = (120, 262)
STAT_GAIN_TEXT = (220, 262)
BAR = (144, 232)              # the bar's left end, its middle height
BAR_BACK = (240, 232)
BAR_TEXT = (240, 216)
REWARDS_PANEL = (240, 50)
CONTINUE = (420, 30)
BUILDING = (240, 160)
# The popup's centre and its parts against it.
POPUP = (240, 150)
POPUP_Z = -45
POPUP_PARTS = {"back": (0, 0, 0.5), "icon": (0, 28, 0), "title": (0, -14, 0), "description": (0, -38, 0),
               "mark_0": (-90, 55, 0), "mark_1": (-70, 55, 0), "mark_2": (-50, 55, 0), "close": (100, 55, 0)}
CARD_Z_AHEAD = 10


def icon_pictures():
    return [(name, ICON_SIZE, ICON_SIZE, colour, label, 16) for name, colour, label in POPUP_ICONS]


def art():
    # The slot values' pictures are the lobby's (content/lobby_scene.py): an art name is one picture of the stage.
    return {"images": picture_art(SCREEN_PICTURES + POPUP_PICTURES)["images"]}


def at(place, z=0):
    return (place[0], place[1], DEPTH + z)


def scene():
    s = Scene()
    screen_camera(s, N["UiCameraName"], (0.1, 0.12, 0.18), depth=DEPTH)
    looks = collection(s, "looks", "LevelResultsLooks", SCREEN_PICTURES, colliders=("results_continue",))
    popup_pictures = POPUP_PICTURES + icon_pictures()
    popup_looks = collection(s, "popupLooks", "RewardPopupLooks", popup_pictures,
                             colliders=("results_popup_close",))
    screen_font = font(s, "font", "LevelResultsFont", FONT_CHARACTERS)

    def part(key_name, name, place, z=0, active=True, parent="camera"):
        return s.game_object(key_name, name, parent=parent,
                             at=at(place, z) if parent == "camera" else (place[0], place[1], z), active=active)

    def look(key_name, name, place, pic, z=0, active=True, parent="camera", pictures=SCREEN_PICTURES,
             collection_ref=None):
        part(key_name, name, place, z, active, parent)
        sprite(s, key_name, pictures, pic, collection_ref or looks)

    # The two modes' panels, switched on by the screen.
    look("levelUp", N["LevelUpPanelName"], PANEL, "results_rank_up", z=10, active=False)
    look("accountLevel", N["AccountLevelPanelName"], PANEL, "results_account_level", z=10, active=False)
    # The level, its stat and the gain.
    part("level", N["LevelTextName"], LEVEL_TEXT, z=10)
    text(s, "level", "00", font=screen_font)
    part("levelStat", N["LevelStatTextName"], LEVEL_STAT_TEXT, z=10)
    text(s, "levelStat", "0", font=screen_font)
    part("statGain", N["StatGainTextName"], STAT_GAIN_TEXT, z=10)
    text(s, "statGain", "", font=screen_font)
    # The bar grows right from its left end over its back.
    look("barBack", "ResultsBarBack", BAR_BACK, "level_bar_back", z=11)
    part("bar", N["ResultsBarName"], BAR, z=10)
    sprite(s, "bar", SCREEN_PICTURES, "level_bar", looks, cls="sp2dSlicedSprite", panelSize={"x": 0, "y": 10},
           anchorPoint=3, edgeLeft=0.2, edgeBottom=0.2, edgeRight=0.2, edgeTop=0.2)
    part("barText", N["ResultsBarTextName"], BAR_TEXT, z=10)
    text(s, "barText", "", font=screen_font)
    # The rewards panel (hidden by the screen's first toggle) and the way on.
    look("rewards", N["RewardsPanelName"], REWARDS_PANEL, "results_rewards", z=10)
    look("continue", N["ResultsContinueName"], CONTINUE, "results_continue", z=10)
    button(s, "continue", "results_continue", "camera", "Continue")
    # The account mode's build overlay: a switched-off object the screen copies while it builds.
    look("building", "BuildOverlay", BUILDING, "results_building", z=-30, active=False)

    # The reward popup, switched off until a reward shows.
    part("popup", N["RewardPopupName"], POPUP, z=POPUP_Z, active=False)

    def popup_look(key_name, name, where, pic, active=True):
        s.game_object(key_name, name, parent="popup", at=POPUP_PARTS[where], active=active)
        sprite(s, key_name, popup_pictures, pic, popup_looks)

    popup_look("popupBack", "RewardPopupBack", "back", "results_popup_back")
    popup_look("popupIcon", N["RewardIconName"], "icon", N["GearBSpriteName"])
    s.game_object("popupTitle", N["RewardTitleName"], parent="popup", at=POPUP_PARTS["title"])
    text(s, "popupTitle", "", max_chars=32, font=screen_font)
    s.game_object("popupDescription", N["RewardDescriptionName"], parent="popup", at=POPUP_PARTS["description"])
    text(s, "popupDescription", "", max_chars=32, font=screen_font)
    for k in range(3):
        popup_look("popupMark%d" % k, "RewardMark%d" % k, "mark_%d" % k, "results_mark_%d" % k, active=False)
    popup_look("popupClose", N["RewardCloseName"], "close", "results_popup_close")
    button(s, "popupClose", "results_popup_close", "popup", "Close")
    s.behaviour("popup", "P", "RewardPopup", iconSprite="@popupIcon", titleText="@popupTitle",
                descriptionText="@popupDescription", variantMark0="@popupMark0", variantMark1="@popupMark1",
                variantMark2="@popupMark2")

    s.behaviour("camera", "M", "LevelResultsScreen",
                statRowPrefab={"file": RESOURCES_FILE, "pathID": UPGRADE_CARD_PATH_ID},
                rewardPopupObject="@popup", buildOverlayPrefab="@building", levelUpPanel="@levelUp",
                accountLevelPanel="@accountLevel", progressBar="@bar", progressText="@barText", panelToggle=True,
                accountLevelIndex=-1, levelMode=True, barCurrent=0, barMaximum=0, barRunning=False,
                shownRewards=0, barDelay=0.5, barFrames=0)
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        children = ["@" + t["id"] for t in transforms if t["fields"].get("m_Father") == "@" + transform["id"]]
        if children:
            transform["fields"]["m_Children"] = children
    return s.document(externals=[{"path": "resources.assets"}])


def outputs():
    return {ART: art(), SCENE: scene()}


def main():
    write_outputs(outputs())


if __name__ == "__main__":
    main()
