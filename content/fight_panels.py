#!/usr/bin/env python3
"""Writes the fight's four panels from the tables below: the pause menu, the control popup, the continue offer and
the exit overlay the game flow instantiates (content/resources/FightPanels/), the looks they share (their sprite
collection, toolkit font and digit clip, content/resources/FightPanels/PanelLooks.json) and their placeholder art
(content/art/fight_panels.json). The pause menu's options panel is the settings' pause form, made with the parts of
content/settings_scenes.py, its pictures' collection in content/resources/FightPanels/PauseFormLooks.json.

Each panel is laid out on the fight's 480 x 320 design screen (its toolkit camera: world units are design pixels,
the origin the lower left corner), its root at the origin in front of the HUD, so its parts stand at their design
positions. Every picture is a flat colour with an outline and a label, so each part and button can be told apart
in a screenshot. The objects carry path IDs of their own (from 910000 on), which the content's staging keeps in
resources.assets, so the fight scene can name a panel's root as {"file": 3, "pathID": PANEL_PATH_IDS[name]}.

  python3 content/fight_panels.py            rewrites the files
  python3 content/fight_panels.py --check    fails when a committed file is not this script's output
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_scene import Scene  # noqa: E402  the description helpers, beside this script

ART = os.path.join("art", "fight_panels.json")
FOLDER = os.path.join("resources", "FightPanels")
# The built-in resources: the toolkit's sprite shader.
SPRITE_SHADER = {"file": 1, "pathID": 10753}
# The first path ID of each file's objects in resources.assets; a panel's root game object is its file's first.
FIRST_PATH_ID = {"PanelLooks": 910000, "PauseMenu": 911000, "ControlPopup": 912000, "ContinueOffer": 913000,
                 "ExitOverlay": 914000,
                 "PauseFormLooks": 915000}
PANELS = ["PauseMenu", "ControlPopup", "ContinueOffer", "ExitOverlay"]
PANEL_PATH_IDS = {name: FIRST_PATH_ID[name] for name in PANELS}
# The panels stand in front of the HUD (-220 to -230) and behind the camera (-1000); the popup over the menu.
PANEL_DEPTH = {"PauseMenu": -260, "ControlPopup": -270, "ContinueOffer": -260, "ExitOverlay": -280}

WHITE = "#ffffff"
# The pictures: name, size, colour, label (None: no label), label size.
PICTURES = [
    ("panel_back", 300, 200, "#1e2a44", None, 0),
    ("panel_options_back", 200, 120, "#2a4a6a", None, 0),
    ("panel_value_frame", 110, 26, "#403020", None, 0),
    ("panel_resume", 96, 36, "#3f9a4c", "RESUME", 14),
    ("panel_quit", 96, 36, "#b8442f", "QUIT", 14),
    ("panel_options", 96, 36, "#3a72c8", "OPTIONS", 14),
    ("panel_close", 96, 36, "#707070", "CLOSE", 14),
    ("panel_buy", 96, 36, "#c89a2a", "BUY", 14),
    ("panel_decline", 96, 36, "#8a3060", "NO", 14),
    ("panel_retry", 80, 28, "#606a80", "RETRY", 12),
    ("panel_shop", 80, 28, "#6a8060", "SHOP", 12),
    ("panel_exit", 480, 320, "#101018", "PLEASE WAIT", 24),
] + [("panel_digit_%d" % digit, 14, 20, "#2a2030", str(digit), 14) for digit in range(10)]
PICTURE_NAMES = [picture[0] for picture in PICTURES]

FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,!?'-:()/+%"
DIGIT_CLIP = "PanelDigits"


def picture_art(pictures, outline=2):
    """An art description of flat pictures: name, size, colour, label (None: none), label size; the frame's outline
    is 1 on a picture under 24 pixels, else outline."""
    images = []
    for name, width, height, colour, label, size in pictures:
        shapes = [{"kind": "rect", "x": 0, "y": 0, "width": width, "height": height, "colour": WHITE,
                   "outline": 1 if min(width, height) < 24 else outline}]
        if label:
            shapes.append({"kind": "label", "text": label, "font": "DejaVu Sans Bold", "size": size,
                           "colour": WHITE, "x": 0, "y": 0, "width": width, "height": height})
        images.append({"name": name, "width": width, "height": height, "background": colour, "shapes": shapes})
    return {"images": images}


def art():
    return picture_art(PICTURES)


def looks():
    """The shared looks: the sprite collection, the toolkit font and the digits' clip library, each on a holder."""
    s = Scene(prefix="fpanel")
    s.game_object("fpanelAtlas", "FightPanelsAtlas")
    s.behaviour("fpanelAtlas", "C", "sp2dSpriteCollectionData", "Game")
    s.by_id["fpanelAtlasC"]["spriteCollection"] = {
        "name": "FightPanelsAtlas", "atlas": "fpanelAtlasTexture", "material": "fpanelAtlasMaterial",
        "shader": SPRITE_SHADER, "sizing": "pixels", "padding": 2,
        "sprites": [{"name": name, "image": "art/%s.png" % name, "anchor": 4, "collider": "none"}
                    for name in PICTURE_NAMES]}
    s.game_object("fpanelFont", "FightPanelsFont")
    s.behaviour("fpanelFont", "F", "sp2dFontData", "Game")
    s.by_id["fpanelFontF"]["toolkitFont"] = {
        "name": "FightPanelsSans", "sheet": "fpanelFontSheet", "material": "fpanelFontMaterial",
        "shader": "@fpanelFontShader", "face": "fonts/DejaVuSans.ttf", "size": 18, "characters": FONT_CHARACTERS,
        "padding": 1}
    s.add({"id": "fpanelFontShader", "class": "Shader",
           "fields": {"m_Name": "Sprites2D-Font", "m_Script": {"textFile": "shaders/Sprites2D-Font.shader"}}})
    s.game_object("fpanelDigits", "FightPanelsDigits")
    s.behaviour("fpanelDigits", "C", "sp2dSpriteAnimation", "Game")
    s.by_id["fpanelDigitsC"]["spriteAnimation"] = {"clips": [{
        "name": DIGIT_CLIP, "fps": 1, "mode": "PlayOnce",
        "frames": [{"collection": "fpanelAtlasC", "sprite": "panel_digit_%d" % d} for d in range(10)]}]}
    return numbered("PanelLooks", s)


def numbered(name, s):
    """The file's objects with their path IDs: its first game object first, the scripts last. A transform lists
    its children in the order they were made."""
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        transform["fields"]["m_Children"] = ["@" + t["id"] for t in transforms
                                             if t["fields"].get("m_Father") == "@" + transform["id"]]
    objects = s.objects + list(s.scripts.values())
    for offset, record in enumerate(objects):
        record["pathID"] = FIRST_PATH_ID[name] + offset
    return {"objects": objects}


def sprite(s, key, picture, cls="sp2dSprite", **fields):
    s.component(key, "F", "MeshFilter", {})
    s.component(key, "R", "MeshRenderer", {"m_Enabled": True})
    s.behaviour(key, "S", cls, "Game", sourceCollection="@fpanelAtlasC", spriteIndex=PICTURE_NAMES.index(picture),
                tint={"r": 1, "g": 1, "b": 1, "a": 1}, spriteScale={"x": 1, "y": 1, "z": 1}, **fields)


def text(s, key, shown, max_chars=24):
    s.component(key, "F", "MeshFilter", {})
    s.component(key, "R", "MeshRenderer", {"m_Enabled": True})
    white = {"r": 1, "g": 1, "b": 1, "a": 1}
    s.behaviour(key, "X", "sp2dTextMesh", "Game", settings={
        "version": 1, "font": "@fpanelFontF", "text": shown, "color": white, "color2": white, "useGradient": False,
        "textureGradient": 0, "anchor": 4, "scale": {"x": 1, "y": 1, "z": 1}, "kerning": True,
        "maxChars": max_chars, "inlineStyling": False, "formatting": False, "wordWrapWidth": 0, "spacing": 0,
        "lineSpacing": 0})


def button(s, key, picture, target, message):
    """A labelled toolkit button that sends the message to the target (None: set when the panel is opened)."""
    sprite(s, key, picture)
    s.behaviour(key, "B", "sp2dButton", "Game", downSpriteName=picture, upSpriteName=picture,
                pressedSpriteName=picture, targetObject=("@" + target) if target else None, messageName=message,
                targetScale=1.0, scaleTime=0.05, pressedWaitTime=0.1)


# An open panel's touch guard, made last among its objects: a box over every screen width behind the panel's own
# parts, which takes the presses the fight's UI manager would give the left half's tap item behind it (while the
# fight is paused or the fighter is down, a tap there must not move the fighter). Buttons in front stay pressable.
GUARD_SIZE, GUARD_DEPTH = 4000, 3


def touch_guard(s, root, key, at=(240, 160, GUARD_DEPTH)):
    s.game_object(key, "TouchGuard", parent=root, at=at)
    s.component(key, "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                          "m_Size": {"x": GUARD_SIZE, "y": GUARD_SIZE, "z": 1},
                                          "m_Center": {"x": 0, "y": 0, "z": 0}})


# The options panel is the settings' pause form (content/settings_scenes.py's parts): its 960 x 640 design screen
# at half size over the fight's 480 x 320 one, drawn from its own looks' collection (resources/FightPanels/
# PauseFormLooks.json). Without a toolkit camera in the prefab its anchors keep the places the settings' camera
# gives them on the design screen. Its close button closes the panel itself (ClosePanel, which announces it, so the
# menu turns its buttons back on); its guard keeps the menu's buttons behind it from presses.
FORM_SCALE = 0.5
FORM_COLLECTION = "fpformAtlasC"
FORM_CLOSE_AT = (480, 520)


def form_key(name):
    return "fpForm" + name[0].upper() + name[1:]


def pause_form(s, root):
    import settings_scenes
    fields = settings_scenes.form_body(s, False, key=form_key, root_name="PauseOptions", parent=root,
                                       at=(0, 0, -5))
    screen = form_key("screen")
    s.by_id[screen]["fields"]["m_IsActive"] = False
    s.by_id[screen + "T"]["fields"]["m_LocalScale"] = {"x": FORM_SCALE, "y": FORM_SCALE, "z": 1}
    settings_scenes.pause_panels(s, fields, key=form_key)
    s.game_object(form_key("close"), "PanelClose", parent=screen, at=FORM_CLOSE_AT + (-1,))
    s.button(form_key("close"), "back_link", screen, "ClosePanel")
    touch_guard(s, screen, form_key("guard"), at=(480, 320, 4))
    s.behaviour(screen, "M", "SettingsScreen", **fields)


def pause_form_looks():
    """The pause form's sprite collection, on a holder."""
    import settings_scenes
    s = Scene(prefix="fpform")
    s.game_object("fpformAtlas", "PauseFormAtlas")
    s.behaviour("fpformAtlas", "C", "sp2dSpriteCollectionData", "Game")
    s.by_id[FORM_COLLECTION]["spriteCollection"] = settings_scenes.sprite_collection(
        "PauseFormArt", "fpformAtlasTexture", "fpformAtlasMaterial")
    return numbered("PauseFormLooks", s)


# The pause menu: the items layout 1 moves (the score's label, the value's frame and its digits), the optional
# retry and shop plates, the resume, options and quit buttons and the options panel with its own close button.
PAUSE_ITEMS = [("PauseScore", 176, 206), ("PauseBest", 296, 206), ("PauseValue", 296, 206)]
PAUSE_DIGITS = 7
DIGIT_STEP = 14


def pause_menu():
    import settings_scenes
    s = settings_scenes.FormParts(prefix="fpause", collection="@" + FORM_COLLECTION, anchor_camera=None)
    root = "fpPause"
    s.game_object(root, "PauseMenu", at=(0, 0, PANEL_DEPTH["PauseMenu"]))
    s.behaviour(root, "M", "PauseMenu", optionsPanel="@" + form_key("screen"), buttonsEnabled=True)
    s.game_object("fpPauseBack", "PauseBack", parent=root, at=(240, 160, 2))
    sprite(s, "fpPauseBack", "panel_back")
    s.game_object("fpPauseTitle", "PauseTitle", parent=root, at=(240, 238, 0))
    text(s, "fpPauseTitle", "PAUSED")
    (label, lx, ly), (frame, fx, fy), (value, vx, vy) = PAUSE_ITEMS
    s.game_object("fpPauseScore", label, parent=root, at=(lx, ly, 0))
    text(s, "fpPauseScore", "SCORE")
    s.game_object("fpPauseBest", frame, parent=root, at=(fx, fy, 1))
    sprite(s, "fpPauseBest", "panel_value_frame")
    s.game_object("fpPauseValue", value, parent=root, at=(vx, vy, 0))
    s.behaviour("fpPauseValue", "D", "DigitDisplay")
    for index in range(PAUSE_DIGITS):
        key = "fpPauseDigit%d" % index
        s.game_object(key, "Digit%d" % index, parent="fpPauseValue",
                      at=(DIGIT_STEP * (index - (PAUSE_DIGITS - 1) / 2), 0, 0))
        sprite(s, key, "panel_digit_0", cls="sp2dAnimatedSprite", legacyLibrary="@fpanelDigitsC",
               legacyClipIndex=0, legacyAutoPlay=False)
    s.game_object("fpPauseRetry", "PauseRetry", parent=root, at=(150, 140, 0))
    sprite(s, "fpPauseRetry", "panel_retry")
    s.game_object("fpPauseShop", "PauseShop", parent=root, at=(330, 140, 0))
    sprite(s, "fpPauseShop", "panel_shop")
    for key, name, x, y, picture, message in (("fpPauseResume", "ResumeButton", 170, 96, "panel_resume", "Resume"),
                                             ("fpPauseOpen", "OptionsButton", 240, 140, "panel_options",
                                              "OpenOptions"),
                                             ("fpPauseQuit", "QuitButton", 310, 96, "panel_quit", "Quit")):
        s.game_object(key, name, parent=root, at=(x, y, 0))
        button(s, key, picture, root, message)
    pause_form(s, root)
    touch_guard(s, root, "fpPauseGuard")
    return numbered("PauseMenu", s)


# The control popup: its buttons' target is the game flow, which it sets when it opens the popup.
def control_popup():
    s = Scene(prefix="fcontrol")
    root = "fpControl"
    s.game_object(root, "ControlPopup", at=(0, 0, PANEL_DEPTH["ControlPopup"]))
    s.game_object("fpControlBack", "ControlBack", parent=root, at=(240, 160, 2))
    sprite(s, "fpControlBack", "panel_back")
    s.game_object("fpControlTitle", "ControlTitle", parent=root, at=(240, 220, 0))
    text(s, "fpControlTitle", "CONTROLS")
    s.game_object("fpControlHint", "ControlHint", parent=root, at=(240, 170, 0))
    text(s, "fpControlHint", "Left: move  Right: attack", max_chars=32)
    s.game_object("fpControlClose", "ControlClose", parent=root, at=(240, 100, 0))
    button(s, "fpControlClose", "panel_close", None, "CloseControlPopup")
    # The control settings panel, made last: its two choice grids and apply button draw while the popup is open.
    s.behaviour(root, "P", "ControlSettingsPanel")
    return numbered("ControlPopup", s)


# The continue offer: its title, the price and the balance its refresh writes, and the buy and decline buttons.
def continue_offer():
    s = Scene(prefix="foffer")
    root = "fpOffer"
    s.game_object(root, "ContinueOffer", at=(0, 0, PANEL_DEPTH["ContinueOffer"]))
    s.behaviour(root, "M", "ContinueOffer")
    s.game_object("fpOfferBack", "OfferBack", parent=root, at=(240, 160, 2))
    sprite(s, "fpOfferBack", "panel_back")
    for key, name, x, y, shown in (("fpOfferTitle", "TitleText", 240, 236, ""),
                                   ("fpOfferCostLabel", "CostLabel", 190, 196, "PRICE"),
                                   ("fpOfferCost", "CostText", 290, 196, ""),
                                   ("fpOfferBalanceLabel", "BalanceLabel", 190, 164, "GEMS"),
                                   ("fpOfferBalance", "BalanceText", 290, 164, "")):
        s.game_object(key, name, parent=root, at=(x, y, 0))
        text(s, key, shown)
    for key, name, x, picture, message in (("fpOfferBuy", "BuyButton", 170, "panel_buy", "Buy"),
                                           ("fpOfferDecline", "DeclineButton", 310, "panel_decline", "Decline")):
        s.game_object(key, name, parent=root, at=(x, 100, 0))
        button(s, key, picture, root, message)
    touch_guard(s, root, "fpOfferGuard")
    return numbered("ContinueOffer", s)


# The exit overlay: one picture over the design screen while the fight hands over to the next scene.
def exit_overlay():
    s = Scene(prefix="fexit")
    s.game_object("fpExit", "ExitOverlay", at=(240, 160, PANEL_DEPTH["ExitOverlay"]))
    sprite(s, "fpExit", "panel_exit")
    return numbered("ExitOverlay", s)


def outputs():
    """Every file this script writes, by its path under content/, and its text."""
    files = {ART: art(), os.path.join(FOLDER, "PanelLooks.json"): looks(),
             os.path.join(FOLDER, "PauseMenu.json"): pause_menu(),
             os.path.join(FOLDER, "ControlPopup.json"): control_popup(),
             os.path.join(FOLDER, "ContinueOffer.json"): continue_offer(),
             os.path.join(FOLDER, "ExitOverlay.json"): exit_overlay(),
             os.path.join(FOLDER, "PauseFormLooks.json"): pause_form_looks()}
    return {path: json.dumps(document, indent=1) + "\n" for path, document in files.items()}


def write_or_check(texts, script):
    """Writes the files (path under content/: text), or with --check fails naming those that differ."""
    if sys.argv[1:] == ["--check"]:
        stale = [path for path, text_ in texts.items()
                 if not os.path.exists(os.path.join(HERE, path)) or open(os.path.join(HERE, path)).read() != text_]
        if stale:
            sys.exit("not the output of %s (run it): %s" % (script, ", ".join(stale)))
        return
    for path, text_ in texts.items():
        full = os.path.join(HERE, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text_)


def main():
    write_or_check(outputs(), "content/fight_panels.py")


if __name__ == "__main__":
    main()
