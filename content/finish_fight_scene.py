#!/usr/bin/env python3
"""Writes the score results screen from the tables below: its scene (content/scenes/FinishFight.json, which the
relay loads after an ordinary fight), the mission row prefab the mission screen copies under its list
(content/resources/Widgets/MissionRow.json, with the clip that brings a row in) and their placeholder art
(content/art/finish_fight.json).

The scene is laid out on a 480 x 320 design screen: its toolkit camera fits it inside the screen, one design pixel a
world unit, the origin the lower left corner. Every part is a child of the camera object (at z -100), 100 in front of
it, so the screen finds them by name also while they are switched off. Every picture is a flat colour with an
outline, most a label, so each part tells itself apart in a screenshot.

  python3 content/finish_fight_scene.py            rewrites the files
  python3 content/finish_fight_scene.py --check    fails when a committed file is not this script's output
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_panels import picture_art  # noqa: E402  the panels' helpers, beside this script
from fight_scene import Scene, key  # noqa: E402  the description helpers, beside this script
from loadout_scene import NAMES, collection, numbered, screen_camera, sprite, text, write_outputs  # noqa: E402
from upgrade_scene import button, font as upgrade_font  # noqa: E402

SCENE = os.path.join("scenes", "FinishFight.json")
ART = os.path.join("art", "finish_fight.json")
MISSION_ROW = os.path.join("resources", "Widgets", "MissionRow.json")
RESOURCES_FILE = 2
# The prefabs' roots in resources.assets, which the scene names.
MISSION_ROW_PATH_ID = 808500
HEADER_WIDGET_PATH_ID = 800100

DESIGN_WIDTH, DESIGN_HEIGHT = 480, 320
# The camera stands 100 behind the screen's parts.
DEPTH = 100

N = NAMES

# The pictures: name, size, colour, label (None: no label), label size.
ROW_PICTURES = [
    ("mission_row_back", 240, 28, "#2a3450", None, 0),
    ("mission_check", 20, 20, "#20d040", "V", 12),
    ("mission_number_1", 20, 20, "#3c9cf0", "1", 12),
    ("mission_number_2", 20, 20, "#5cd05c", "2", 12),
    ("mission_number_3", 20, 20, "#d05cd0", "3", 12),
]
SCREEN_PICTURES = [
    ("results_new_best", 80, 24, "#f0c020", "NEW BEST", 11),
    ("results_bar", 24, 10, "#40c0f0", None, 0),
    ("results_bar_back", 114, 14, "#1c2436", None, 0),
    ("results_next", 96, 32, "#c84030", "AGAIN", 14),
    ("results_menu", 96, 32, "#707888", "MENU", 14),
    ("results_alt", 96, 32, "#503050", "MATCH", 14),
    ("results_level_up", 160, 80, "#8040c0", "LEVEL UP", 14),
    ("results_cover", 480, 320, "#000000", None, 0),
    ("results_missions_label", 60, 16, "#404a5c", "LEVEL", 10),
]
SCREEN_BUTTONS = ("results_next", "results_menu", "results_alt")
FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-.:()+"

# The screen's layout (design pixels, the lower left corner the origin).
# The header widget the screen makes takes the top right (its amounts down to about 230).
SCORE_TEXT = (200, 212)
NEW_BEST = (360, 212)
LEVEL_TEXT = (24, 186)      # left end
XP_BAR = (100, 186)         # the bar's left end, its middle height; it grows right
XP_BAR_BACK = (155, 186)
XP_TEXT = (224, 186)        # left end
XP_GAINED = (360, 186)      # left end
# The mission screen: its object, the level text and label beside it, and the list whose place the rows are
# offset from (x + 43, y + 80 + 34 (2 - index), z - 1).
MISSIONS = (24, 164)
MISSION_LEVEL_LABEL = (0, 0)
MISSION_LEVEL_TEXT = (44, 0)
MISSION_LIST = (40, -4)
NEXT_BUTTON = (410, 28)
MENU_BUTTON = (70, 28)
ALT_BUTTON = (240, 28)
LEVEL_UP = (392, 115)
LEVEL_UP_NEW = (30, -18)
LEVEL_UP_OLD = (-30, -18)

# The row's parts against its root: the back from the row's left end, the check mark and the badges in one place,
# the text's left end after them.
ROW_PARTS = {"back": (100, 0, 0.2), "check": (-16, 0, 0), "number": (-16, 0, 0), "text": (4, 0, 0)}
# The row's clip grows it in from a tenth of its size; the popup's the same, on its own length.
ROW_CLIP, ROW_SECONDS = "MissionRowIn", 0.25
LEVEL_UP_CLIP, LEVEL_UP_SECONDS = "LevelUpIn", 0.3


def font(s, key_name, name):
    """The upgrade screen's toolkit font with this screen's characters (the missions' texts and their brackets)."""
    reference = upgrade_font(s, key_name, name)
    s.by_id[key_name + "F"]["toolkitFont"]["characters"] = FONT_CHARACTERS
    return reference


def art():
    return {"images": picture_art(ROW_PICTURES + SCREEN_PICTURES)["images"]}


def grow_clip(s, clip_key, name, seconds):
    s.add({"id": clip_key, "class": "AnimationClip", "fields": {
        "m_Name": name, "m_SampleRate": 30, "m_WrapMode": 1,
        "m_ScaleCurves": [{"path": "", "curve": {"m_Curve": [key(0, {"x": 0.1, "y": 0.1, "z": 1}),
                                                             key(seconds, {"x": 1, "y": 1, "z": 1})],
                                                 "m_PreInfinity": 2, "m_PostInfinity": 2}}]}})
    return "@" + clip_key


def legacy_animation(s, owner, clip):
    s.component(owner, "N", "Animation", {"m_Enabled": True, "m_Animation": clip, "m_Animations": [clip],
                                          "m_PlayAutomatically": False})


def mission_row():
    s = Scene(prefix="mr")
    s.game_object("mrRoot", N["MissionRowRootName"])
    looks = collection(s, "mrLooks", "MissionRowLooks", ROW_PICTURES)
    s.by_id["mrLooksT"]["fields"]["m_Father"] = "@mrRootT"
    # The font stands beside the row, not below it: copies of the row share it.
    row_font = font(s, "mrFont", "MissionRowFont")
    s.game_object("mrBack", "RowBack", parent="mrRoot", at=ROW_PARTS["back"])
    sprite(s, "mrBack", ROW_PICTURES, "mission_row_back", looks)
    s.game_object("mrCheck", N["MissionCheckChild"], parent="mrRoot", at=ROW_PARTS["check"])
    sprite(s, "mrCheck", ROW_PICTURES, "mission_check", looks)
    for i, name in enumerate((N["MissionNumberChild1"], N["MissionNumberChild2"], N["MissionNumberChild3"])):
        s.game_object("mrNumber%d" % (i + 1), name, parent="mrRoot", at=ROW_PARTS["number"])
        sprite(s, "mrNumber%d" % (i + 1), ROW_PICTURES, "mission_number_%d" % (i + 1), looks)
    s.game_object("mrText", N["CurrentPriceTextChild"], parent="mrRoot", at=ROW_PARTS["text"])
    text(s, "mrText", "", anchor=3, max_chars=48, font=row_font)
    legacy_animation(s, "mrRoot", grow_clip(s, "mrClip", ROW_CLIP, ROW_SECONDS))
    s.behaviour("mrRoot", "M", "MissionRow")
    return numbered(s, MISSION_ROW_PATH_ID)


def at(place, z=0):
    return (place[0], place[1], DEPTH + z)


def scene():
    s = Scene()
    screen_camera(s, N["UiCameraName"], (0.08, 0.12, 0.2), depth=DEPTH)
    looks = collection(s, "looks", "ResultsLooks", SCREEN_PICTURES, colliders=SCREEN_BUTTONS)
    screen_font = font(s, "font", "ResultsFont")

    def part(key_name, name, place, z=0, active=True, parent="camera"):
        return s.game_object(key_name, name, parent=parent, at=at(place, z) if parent == "camera" else
                             (place[0], place[1], z), active=active)

    def look(key_name, name, place, pic, z=0, active=True, parent="camera"):
        part(key_name, name, place, z, active, parent)
        sprite(s, key_name, SCREEN_PICTURES, pic, looks)

    # The score and its new-best mark: active, since the screen finds it by name before it shows or hides it.
    part("score", N["ResultsScoreTextName"], SCORE_TEXT)
    text(s, "score", "000000000", font=screen_font)
    look("newBest", N["NewBestMarkName"], NEW_BEST, "results_new_best")
    # The rank, the experience bar over its back (growing right from its left end), its text and the gain.
    part("level", N["ResultsLevelTextName"], LEVEL_TEXT)
    text(s, "level", "", anchor=3, font=screen_font)
    look("xpBack", "XpBarBack", XP_BAR_BACK, "results_bar_back", z=0.5)
    part("xpBar", N["XpBarName"], XP_BAR)
    sprite(s, "xpBar", SCREEN_PICTURES, "results_bar", looks, cls="sp2dSlicedSprite",
           panelSize={"x": 0, "y": 10}, anchorPoint=3, edgeLeft=0.2, edgeBottom=0.2, edgeRight=0.2, edgeTop=0.2)
    part("xpText", N["XpTextName"], XP_TEXT)
    text(s, "xpText", "", anchor=3, font=screen_font)
    part("xpGained", N["XpGainedTextName"], XP_GAINED)
    text(s, "xpGained", "", anchor=3, font=screen_font)

    # The mission screen with its own level progress (read when the fight's is gone), its level label and text; the
    # list the rows are copied under.
    part("missions", "MissionScreen", MISSIONS)
    s.behaviour("missions", "P", "LevelProgress", missionPopupPrefab=None, trackingEnabled=True)
    look("missionLabel", N["MissionLevelLabelChild"], MISSION_LEVEL_LABEL, "results_missions_label",
         parent="missions")
    s.game_object("missionLevel", N["MissionLevelTextChild"], parent="missions", at=MISSION_LEVEL_TEXT + (0,))
    text(s, "missionLevel", "00", font=screen_font)
    part("list", N["LevelProgressObjectName"], MISSION_LIST)

    # The three ways on.
    look("next", "NextButton", NEXT_BUTTON, "results_next")
    button(s, "next", "results_next", "camera", "GoToNextScene")
    look("menu", "MenuButton", MENU_BUTTON, "results_menu")
    button(s, "menu", "results_menu", "camera", "GoToMenu")
    look("alt", "AltButton", ALT_BUTTON, "results_alt")
    button(s, "alt", "results_alt", "camera", "GoToAltScene")

    # The level-up popup, in front of the rows, off until the screen shows it; its new and old level texts.
    look("levelUp", "LevelUpPopup", LEVEL_UP, "results_level_up", z=-10, active=False)
    legacy_animation(s, "levelUp", grow_clip(s, "levelUpClip", LEVEL_UP_CLIP, LEVEL_UP_SECONDS))
    s.game_object("levelUpNew", "NewLevelText", parent="levelUp", at=LEVEL_UP_NEW + (-0.1,))
    text(s, "levelUpNew", "", font=screen_font)
    s.game_object("levelUpOld", "OldLevelText", parent="levelUp", at=LEVEL_UP_OLD + (-0.1,))
    text(s, "levelUpOld", "", font=screen_font)
    # A cover over the screen until its start has filled the texts.
    look("cover", "ResultsCover", (DESIGN_WIDTH / 2, DESIGN_HEIGHT / 2), "results_cover", z=-20)

    prefab = lambda path_id: {"file": RESOURCES_FILE, "pathID": path_id}  # noqa: E731
    s.behaviour("missions", "M", "MissionScreen", rowPrefab=prefab(MISSION_ROW_PATH_ID), animateRows=True,
                showLevelNumber=True)
    s.behaviour("camera", "M", "ScoreResultsScreen", headerWidgetPrefab=prefab(HEADER_WIDGET_PATH_ID),
                levelUpPopup="@levelUp", levelUpNewText="@levelUpNew", levelUpOldText="@levelUpOld",
                hiddenOnStart="@cover")
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        children = ["@" + t["id"] for t in transforms if t["fields"].get("m_Father") == "@" + transform["id"]]
        if children:
            transform["fields"]["m_Children"] = children
    return s.document(externals=[{"path": "resources.assets"}])


def outputs():
    return {ART: art(), MISSION_ROW: mission_row(), SCENE: scene()}


def main():
    write_outputs(outputs())


if __name__ == "__main__":
    main()
