#!/usr/bin/env python3
"""Writes the settings screens from the tables below: the full form's scene (scenes/Settings.json), the pause form's
scene (scenes/SettingsPause.json), the level summary's scene (scenes/LevelSummary.json) and their placeholder art
(art/settings.json).

Each scene is laid out on the menus' 960 x 640 design screen (the toolkit camera's native size; world units are
design pixels, the origin the lower left corner). Every picture is a flat colour of its own with an outline and a
label, so each look, marker, panel and button can be told apart in a screenshot. The switches' looks stand under
two camera anchors at the lower centre, which the compact layout moves; each look is a button of its switch, so the
active one takes the tap. The pause form's parts (`form_body`, `pause_panels`) also make the fight pause menu's
options panel (content/fight_panels.py).

  python3 content/settings_scenes.py            rewrites the files
  python3 content/settings_scenes.py --check    fails when a committed file is not this script's output
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_panels import picture_art  # noqa: E402  the panels' helpers, beside this script
from fight_scene import Scene  # noqa: E402  the description helpers, beside this script

ART = os.path.join("art", "settings.json")
SPRITE_SHADER = {"file": 1, "pathID": 10753}
DESIGN = (960, 640)
CAMERA_DEPTH = -100

# The pictures: name, size, colour, label (None: no label), label size.
LOOK_SIZE = (140, 56)
PICTURES = [
    ("title", 300, 50, "#2a3a5a", "SETTINGS", 26),
    ("summary_title", 300, 50, "#2a5a3a", "LEVEL", 26),
    ("sound_on", LOOK_SIZE[0], LOOK_SIZE[1], "#2fb04a", "SOUND ON", 18),
    ("sound_off", LOOK_SIZE[0], LOOK_SIZE[1], "#c0302a", "SOUND OFF", 18),
    ("sound_on_alt", LOOK_SIZE[0], LOOK_SIZE[1], "#2a90e0", "SOUND ON", 18),
    ("sound_off_alt", LOOK_SIZE[0], LOOK_SIZE[1], "#e09a2a", "SOUND OFF", 18),
    ("music_on", LOOK_SIZE[0], LOOK_SIZE[1], "#40c8a0", "MUSIC ON", 18),
    ("music_off", LOOK_SIZE[0], LOOK_SIZE[1], "#a02a68", "MUSIC OFF", 18),
    ("music_on_alt", LOOK_SIZE[0], LOOK_SIZE[1], "#7a7ae0", "MUSIC ON", 18),
    ("music_off_alt", LOOK_SIZE[0], LOOK_SIZE[1], "#c8c83a", "MUSIC OFF", 18),
    ("mode_0", 150, 56, "#505a6a", "PAD", 18),
    ("mode_1", 150, 56, "#5a506a", "FLOAT", 18),
    ("mode_2", 150, 56, "#6a5a50", "FIXED", 18),
    ("mode_marker", 130, 14, "#ffe020", None, 0),
    ("reset_button", 170, 52, "#b03838", "RESET", 20),
    ("menu_button", 170, 52, "#606a78", "MENU", 20),
    ("summary_link", 170, 52, "#4a8a3a", "SUMMARY", 20),
    ("pause_link", 170, 52, "#3a3ab0", "PAUSE", 20),
    ("back_link", 170, 52, "#8a5a2a", "BACK", 20),
    ("optional_notice", 200, 40, "#e020e0", "OPTIONAL", 18),
    ("dialog_back", 480, 240, "#283040", "RESET ALL PROGRESS?", 22),
    ("dialog_confirm", 150, 52, "#d04020", "YES", 20),
    ("dialog_cancel", 150, 52, "#2a8a5a", "NO", 20),
    ("pause_panel_a", 200, 60, "#f04890", "PANEL A", 18),
    ("pause_panel_b", 200, 60, "#48f090", "PANEL B", 18),
    ("pause_panel_c", 200, 60, "#f0c048", "PANEL C", 18),
    ("pause_panel_d", 200, 60, "#4890f0", "PANEL D", 18),
]
# The art's picture names are shared by every art description: these carry the screens' own prefix.
PREFIX = "settings_"
PICTURE_NAMES = [picture[0] for picture in PICTURES]
BUTTON_PICTURES = {"sound_on", "sound_off", "sound_on_alt", "sound_off_alt", "music_on", "music_off",
                   "music_on_alt", "music_off_alt", "mode_0", "mode_1", "mode_2", "reset_button", "menu_button",
                   "summary_link", "pause_link", "back_link", "dialog_confirm", "dialog_cancel"}
FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:/-{}()"

# Names the registry holds (game/names/MenuNames.h).
INFO_TEXT = "InfoText"
INFO_PLACEHOLDER = "{version}"
OPTIONAL_OBJECT = "SettingsOptional"
COMPACT_ANCHOR = "CompactAnchor"
LEVEL_PROGRESS_OBJECT = "LevelProgress"
LEVEL_NUMBER_CHILD = "LevelNumber"
LEVEL_COUNT_CHILD = "LevelCount"

# Camera anchor points (sp2dCameraAnchor.anchor).
LOWER_CENTRE = 7
# The switches: anchor offsets from the lower centre, and the looks under each in the screen's field order.
SWITCH_OFFSET = {"left": (-200, 430), "right": (200, 430)}
SOUND_LOOKS = [("soundOnLook", "sound_on"), ("soundOffLook", "sound_off"), ("soundOnLookAlt", "sound_on_alt"),
               ("soundOffLookAlt", "sound_off_alt")]
MUSIC_LOOKS = [("musicOnLook", "music_on"), ("musicOffLook", "music_off"), ("musicOnLookAlt", "music_on_alt"),
               ("musicOffLookAlt", "music_off_alt")]
# The control-mode row: each mode's button (the marker's parent) and the marker below it.
MODE_ROW_Y = 300
MODE_X = [300, 480, 660]
MARKER_BELOW = -42
# The reset button under the compact anchor, 70 above the lower centre (the compact layout lifts it to 160).
COMPACT_OFFSET = (0, 70)
# The full form's own objects, the link loader and the optional object.
TITLE_AT = (480, 600)
MENU_AT = (110, 600)
SUMMARY_AT = (850, 600)
INFO_AT = (480, 540)
PAUSE_LINK_AT = (850, 60)
OPTIONAL_AT = (110, 60)
DIALOG_AT = (480, 320)
DIALOG_BUTTONS = {"confirm": (-100, -70), "cancel": (100, -70)}
# The pause form's four panels: A and C on the left, B and D on the right.
PANEL_AT = {"A": (130, 600), "B": (830, 600), "C": (130, 150), "D": (830, 150)}
BACK_AT = (480, 600)
# The level summary: its two texts either side of the middle, the menu button below.
SUMMARY_TEXT_X = {"number": -80, "count": 80}
SUMMARY_AT_CENTRE = (480, 340)
SUMMARY_MENU_AT = (480, 160)


def art():
    return picture_art([(PREFIX + name, *rest) for name, *rest in PICTURES], outline=3)


def sprite_collection(name, atlas, material):
    """The screens' pictures as a toolkit sprite collection; the buttons' pictures with a box collider."""
    return {"name": name, "atlas": atlas, "material": material, "shader": SPRITE_SHADER, "sizing": "pixels",
            "padding": 2,
            "sprites": [{"name": PREFIX + name, "image": "art/%s%s.png" % (PREFIX, name), "anchor": 4,
                         "collider": {"kind": "box", "depth": 2} if name in BUTTON_PICTURES else "none"}
                        for name in PICTURE_NAMES]}


class FormParts(Scene):
    """A description holding the settings screens' parts: pictures and buttons of the sprite collection
    `collection`, camera anchors of the toolkit camera `anchor_camera` (None: an anchor without a camera, placed
    where the camera would put it on the design screen, keeps that place)."""

    def __init__(self, prefix="", collection="@artD", anchor_camera="@cameraK"):
        super().__init__(prefix=prefix)
        self.collection, self.anchor_camera = collection, anchor_camera

    def picture(self, key, picture):
        self.component(key, "F", "MeshFilter", {})
        self.component(key, "R", "MeshRenderer", {"m_Enabled": True})
        self.behaviour(key, "S", "sp2dSprite", "Game", sourceCollection=self.collection,
                       spriteIndex=PICTURE_NAMES.index(picture), tint={"r": 1, "g": 1, "b": 1, "a": 1},
                       spriteScale={"x": 1, "y": 1, "z": 1})

    def button(self, key, picture, target, message):
        self.picture(key, picture)
        name = PREFIX + picture
        self.behaviour(key, "B", "sp2dButton", "Game", downSpriteName=name, upSpriteName=name, pressedSpriteName=name,
                       targetObject="@" + target, messageName=message, targetScale=1.0, scaleTime=0.05,
                       pressedWaitTime=0.1)

    def anchor_place(self, offset):
        """Where an anchor's object is made: the camera places it, or without one, at the lower centre's offset."""
        return (0, 0, 0) if self.anchor_camera else (DESIGN[0] / 2 + offset[0], offset[1], 0)

    def camera_anchor(self, key, offset):
        self.behaviour(key, "K", "sp2dCameraAnchor", "Game", anchor=LOWER_CENTRE,
                       offset={"x": offset[0], "y": offset[1]}, toolkitCamera=self.anchor_camera)


class Screen(FormParts):
    """One scene of the settings screens: the camera, the art and the font, then its parts."""

    def __init__(self, camera_name, background):
        super().__init__()
        self.game_object("camera", camera_name, at=(0, 0, CAMERA_DEPTH), tag=5)
        self.component("camera", "C", "Camera", {
            "m_Enabled": True, "m_ClearFlags": 2,
            "m_BackGroundColor": {"r": background[0], "g": background[1], "b": background[2], "a": 1},
            "orthographic": True, "orthographic size": DESIGN[1] / 2, "near clip plane": 0.3,
            "far clip plane": 1000})
        self.component("camera", "L", "AudioListener", {"m_Enabled": True})
        self.behaviour("camera", "K", "sp2dCamera", "Game", resolutionRules=[{
            "ruleName": "any screen", "matchWidth": -1, "matchHeight": -1, "fixedScale": 1,
            "fixedOffset": {"x": 0, "y": 0}, "scaleMode": 3, "placement": 1}],
            nativeWidth=DESIGN[0], nativeHeight=DESIGN[1], rulesEnabled=True, zoomFactor=1.0, orthoHalfHeight=1.0,
            viewportClipping=False, viewportRegion={"x": 0, "y": 0, "z": 100, "w": 100},
            screenPixels={"x": 0, "y": 0}, visibleSize={"x": 0, "y": 0}, screenOffset={"x": 0, "y": 0},
            previewResolution={"x": DESIGN[0], "y": DESIGN[1]},
            screenExtents={"x": 0, "y": 0, "width": 0, "height": 0}, unitRect={"x": 0, "y": 0, "width": 1, "height": 1},
            forcePreviewResolution=False)
        self.behaviour("camera", "U", "sp2dUIManager", "Game", pickCamera="@cameraC", pickLayerMask=-1,
                       acceptInput=True, trackHover=False)
        self.game_object("art", "SettingsArt")
        self.behaviour("art", "D", "sp2dSpriteCollectionData", "Game")
        self.by_id["artD"]["spriteCollection"] = sprite_collection("SettingsArt", "settingsAtlas", "settingsMaterial")
        self.game_object("font", "SettingsFont")
        self.behaviour("font", "F", "sp2dFontData", "Game")
        self.by_id["fontF"]["toolkitFont"] = {
            "name": "SettingsSans", "sheet": "settingsFontSheet", "material": "settingsFontMaterial",
            "shader": "@fontShader", "face": "fonts/DejaVuSans.ttf", "size": 28, "characters": FONT_CHARACTERS,
            "padding": 1}
        self.add({"id": "fontShader", "class": "Shader",
                  "fields": {"m_Name": "Sprites2D-Font", "m_Script": {"textFile": "shaders/Sprites2D-Font.shader"}}})

    def text(self, key, shown, max_chars=24):
        self.component(key, "F", "MeshFilter", {})
        self.component(key, "R", "MeshRenderer", {"m_Enabled": True})
        white = {"r": 1, "g": 1, "b": 1, "a": 1}
        self.behaviour(key, "X", "sp2dTextMesh", "Game", settings={
            "version": 1, "font": "@fontF", "text": shown, "color": white, "color2": white, "useGradient": False,
            "textureGradient": 0, "anchor": 4, "scale": {"x": 1, "y": 1, "z": 1}, "kerning": True,
            "maxChars": max_chars, "inlineStyling": False, "formatting": False, "wordWrapWidth": 0, "spacing": 0,
            "lineSpacing": 0})

    def document(self, externals=()):
        return {"externals": [{"path": "Library/tavix default resources"}] + list(externals),
                "objects": list(self.scripts.values()) + self.objects}


def form_body(s, full, key=lambda name: name, root_name=None, parent=None, at=(0, 0, 0)):
    """The screen's object (its key key("screen")) with its level progress, the switches with their looks, the
    control-mode row with its markers, the reset button under its anchor and the reset dialog, into the
    description s; each object's key is key(the scene's own key). Answers the screen's fields so far."""
    screen = key("screen")
    s.game_object(screen, root_name or ("SettingsScreen" if full else "SettingsPanel"), parent=parent, at=at)
    s.behaviour(screen, "P", "LevelProgress", missionPopupPrefab=None, trackingEnabled=True)
    fields = {"fullForm": full, "altLooks": False, "buttonsEnabled": True}
    for side, looks, message in (("left", SOUND_LOOKS, "ToggleSound"), ("right", MUSIC_LOOKS, "ToggleMusic")):
        anchor = key(side + "Switch")
        s.game_object(anchor, "SoundSwitch" if side == "left" else "MusicSwitch", parent=screen,
                      at=s.anchor_place(SWITCH_OFFSET[side]))
        s.camera_anchor(anchor, SWITCH_OFFSET[side])
        fields[side + "SwitchAnchor"] = "@" + anchor
        for field, picture in looks:
            s.game_object(key(field), field[0].upper() + field[1:], parent=anchor, at=(0, 0, -1))
            s.button(key(field), picture, screen, message)
            fields[field] = "@" + key(field)
    for mode, x in enumerate(MODE_X):
        row = key("modeRow%d" % mode)
        s.game_object(row, "ModeButton%d" % mode, parent=screen, at=(x, MODE_ROW_Y, 0))
        s.button(row, "mode_%d" % mode, screen, "SelectControlMode%d" % mode)
        marker = key("modeMarker%d" % mode)
        s.game_object(marker, "ModeMarker%d" % mode, parent=row, at=(0, MARKER_BELOW, -1))
        s.picture(marker, "mode_marker")
        fields["modeMarker%d" % mode] = "@" + marker
    compact = key("compact")
    s.game_object(compact, COMPACT_ANCHOR if full else "ResetAnchor", parent=screen,
                  at=s.anchor_place(COMPACT_OFFSET))
    s.camera_anchor(compact, COMPACT_OFFSET)
    s.game_object(key("reset"), "ResetButton", parent=compact, at=(0, 0, -1))
    s.button(key("reset"), "reset_button", screen, "OpenResetDialog")
    dialog = key("dialog")
    s.game_object(dialog, "ResetDialog", parent=screen, at=(DIALOG_AT[0], DIALOG_AT[1], -20), active=False)
    s.picture(dialog, "dialog_back")
    for name, message in (("confirm", "ConfirmReset"), ("cancel", "CancelReset")):
        place = DIALOG_BUTTONS[name]
        s.game_object(key(name), "Reset" + name.capitalize(), parent=dialog, at=(place[0], place[1], -1))
        s.button(key(name), "dialog_" + name, screen, message)
    fields["resetDialog"] = "@" + dialog
    return fields


def pause_panels(s, fields, key=lambda name: name):
    """The pause form's four panels below the screen's object, into its fields."""
    for letter, (x, y) in PANEL_AT.items():
        panel = key("panel" + letter)
        s.game_object(panel, "PausePanel" + letter, parent=key("screen"), at=(x, y, 0))
        s.picture(panel, "pause_panel_" + letter.lower())
        fields["pausePanel" + letter] = "@" + panel


def settings_screen(full):
    """The full form (full) or the pause form: the screen on its object with a level progress beside it."""
    s = Screen("SettingsCamera", (0.10, 0.12, 0.20) if full else (0.16, 0.10, 0.18))
    screen = "screen"
    fields = form_body(s, full)
    if full:
        s.game_object("title", "SettingsTitle", parent=screen, at=TITLE_AT + (0,))
        s.picture("title", "title")
        s.game_object("menu", "MenuButton", parent=screen, at=MENU_AT + (0,))
        s.button("menu", "menu_button", screen, "GoToMenu")
        s.game_object("summary", "SummaryLink", parent=screen, at=SUMMARY_AT + (0,))
        s.button("summary", "summary_link", screen, "OpenLinkScene")
        fields["fullOnlyA"], fields["fullOnlyB"] = "@menu", "@summary"
        s.game_object("info", INFO_TEXT, parent=screen, at=INFO_AT + (-1,))
        s.text("info", "Version " + INFO_PLACEHOLDER)
        s.game_object("optional", OPTIONAL_OBJECT, at=OPTIONAL_AT + (0,))
        s.picture("optional", "optional_notice")
        s.game_object("link", "PauseLink", at=PAUSE_LINK_AT + (0,))
        s.button("link", "pause_link", "link", "LoadLinkedScene")
        s.behaviour("link", "L", "SceneLinkLoader")
    else:
        pause_panels(s, fields)
        s.game_object("back", "BackLink", at=BACK_AT + (0,))
        s.button("back", "back_link", "back", "Go")
        s.behaviour("back", "L", "SceneLinkButton")
    s.behaviour(screen, "M", "SettingsScreen", **fields)
    return s.document()


def level_summary():
    s = Screen("SummaryCamera", (0.10, 0.20, 0.12))
    s.game_object("progress", LEVEL_PROGRESS_OBJECT)
    s.behaviour("progress", "P", "LevelProgress", missionPopupPrefab=None, trackingEnabled=True)
    s.game_object("summary", "LevelSummary", at=SUMMARY_AT_CENTRE + (0,))
    s.behaviour("summary", "M", "LevelSummaryScreen")
    s.game_object("title", "SummaryTitle", parent="summary", at=(0, 200, 0))
    s.picture("title", "summary_title")
    for key, name in (("number", LEVEL_NUMBER_CHILD), ("count", LEVEL_COUNT_CHILD)):
        s.game_object(key, name, parent="summary", at=(SUMMARY_TEXT_X[key], 0, -1))
        s.text(key, "", max_chars=8)
    s.game_object("menu", "MenuButton", parent="summary",
                  at=(SUMMARY_MENU_AT[0] - SUMMARY_AT_CENTRE[0], SUMMARY_MENU_AT[1] - SUMMARY_AT_CENTRE[1], 0))
    s.button("menu", "menu_button", "summary", "GoToMenu")
    return s.document()


def outputs():
    """Every file this script writes, by its path under content/, and its text."""
    files = {ART: art(), os.path.join("scenes", "Settings.json"): settings_screen(True),
             os.path.join("scenes", "SettingsPause.json"): settings_screen(False),
             os.path.join("scenes", "LevelSummary.json"): level_summary()}
    return {path: json.dumps(document, indent=1) + "\n" for path, document in files.items()}


def main():
    if sys.argv[1:] == ["--check"]:
        stale = [path for path, text_ in outputs().items()
                 if not os.path.exists(os.path.join(HERE, path)) or open(os.path.join(HERE, path)).read() != text_]
        if stale:
            sys.exit("not the output of content/settings_scenes.py (run it): " + ", ".join(stale))
        return
    for path, text_ in outputs().items():
        full = os.path.join(HERE, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text_)


if __name__ == "__main__":
    main()
