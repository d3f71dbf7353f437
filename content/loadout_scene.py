#!/usr/bin/env python3
"""Writes the loadout screen from the tables below: its scene (content/scenes/Loadout.json), the gear and boost
tiles' prefabs the screen copies into its rows (content/resources/Widgets/GearTile.json and BoostTile.json) and
their placeholder art (content/art/loadout.json).

The scene is laid out on a 480 x 320 design screen: its toolkit camera fits it inside the screen, one design pixel a
world unit, the origin the lower left corner. Every part of the screen is a child of the camera object (at z -100),
100 in front of it, so the screen finds them by name also while they are switched off. Every picture is a flat
colour with an outline, and most a label, so each part tells itself apart in a screenshot.

  python3 content/loadout_scene.py            rewrites the files
  python3 content/loadout_scene.py --check    fails when a committed file is not this script's output
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_panels import picture_art  # noqa: E402  the panels' helpers, beside this script
from fight_scene import Scene, key, vector  # noqa: E402  the description helpers, beside this script

SCENE = os.path.join("scenes", "Loadout.json")
ART = os.path.join("art", "loadout.json")
GEAR_TILE = os.path.join("resources", "Widgets", "GearTile.json")
BOOST_TILE = os.path.join("resources", "Widgets", "BoostTile.json")
SPRITE_SHADER = {"file": 1, "pathID": 10753}
RESOURCES_FILE = 2
# The prefabs' roots in resources.assets, which the scene names.
GEAR_TILE_PATH_ID = 800300
BOOST_TILE_PATH_ID = 800400
HEADER_WIDGET_PATH_ID = 800100

DESIGN_WIDTH, DESIGN_HEIGHT = 480, 320
# The camera stands 100 behind the screen's parts.
DEPTH = 100

# The registry's texts the content must hold (game/names), read from the headers so the two cannot drift apart.
NAMES = {}
for header in ("MenuNames.h", "ServiceNames.h"):
    source = open(os.path.join(HERE, "..", "game", "names", header)).read()
    import re  # noqa: E402
    for constant, text in re.findall(r'TEXT\((\w+),[\s\\]*"((?:[^"\\]|\\.)*)"', source):
        NAMES[constant] = text
    for constant, other in re.findall(r'SAME\((\w+),\s*(\w+)', source):
        if other in NAMES:
            NAMES[constant] = NAMES[other]
N = NAMES

# The pictures: name, size, colour, label (None: no label), label size.
TILE_PICTURES = [
    ("tile_frame", 52, 52, "#5a6478", None, 0),
    ("tile_selected", 64, 64, "#f0d040", None, 0),
    ("tile_frame_alt", 12, 12, "#f08020", None, 0),
    ("tile_lock", 20, 20, "#c02828", "L", 12),
    ("tile_hidden", 8, 8, "#202020", None, 0),
    ("tile_locked_b", 8, 8, "#602060", None, 0),
    ("boost_back", 40, 40, "#404a5c", None, 0),
    ("boost_highlight", 52, 52, "#f0f0a0", None, 0),
    ("boost_check", 16, 16, "#20d040", "V", 10),
    ("boost_unavailable", 40, 40, "#7a2020", "X", 16),
]
# Each icon its own colour, drawn large and small (the second icon of a tile).
ICONS = [
    (N["GearASpriteName"], "#3c9cf0", "A"),
    (N["GearBSpriteName"], "#5cd05c", "B"),
    (N["GearCSpriteName"], "#d05cd0", "C"),
    (N["ShopItemASprite"], "#f0a030", "1"),
    (N["ShopItemBSprite"], "#30c0c0", "2"),
    (N["ShopItemCSprite"], "#e05050", "3"),
    (N["ShopItemDSprite"], "#a0a0f0", "4"),
    (N["AbilityBoostSprite"], "#f0f060", "5"),
]
ICON_SIZE = 32
SCREEN_PICTURES = [
    ("loadout_frame", 40, 40, "#1c2436", None, 0),
    ("loadout_back", 80, 32, "#707888", "BACK", 14),
    ("loadout_fight", 96, 36, "#c84030", "FIGHT", 16),
    ("loadout_buy", 56, 28, "#3f9a4c", "BUY", 12),
    ("loadout_owned", 24, 24, "#20d040", "OK", 10),
    ("loadout_none_owned", 28, 28, "#505050", "0", 14),
    ("loadout_some_owned", 28, 28, "#e0b030", "+", 16),
    ("loadout_price_back", 60, 22, "#283040", None, 0),
    ("loadout_panel", 160, 40, "#243048", None, 0),
    ("loadout_tutorial", 300, 120, "#101018", "FIRST FIGHT", 20),
    ("loadout_hint", 200, 40, "#3050a0", "PICK YOUR GEAR", 14),
    ("loadout_match", 160, 40, "#503050", "MATCH", 14),
    # The online form's pictures: each shop badge's on and off look, the intro popup's back and close button.
    ("badge1_on", 18, 18, "#f07828", "1", 10),
    ("badge1_off", 18, 18, "#5a3a28", None, 0),
    ("badge2_on", 18, 18, "#28c8f0", "2", 10),
    ("badge2_off", 18, 18, "#284a5a", None, 0),
    ("badge3_on", 18, 18, "#e8e828", "3", 10),
    ("badge3_off", 18, 18, "#5a5a28", None, 0),
    ("match_intro_back", 220, 96, "#2a1a40", None, 0),
    ("match_intro_close", 64, 24, "#a03070", "OK", 12),
]
FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-"

# The screen's layout (design pixels, the lower left corner the origin).
GEAR_ROW = (40, 236)
BOOST_ROW = (40, 150)
FRAME = (16, 100, 448, 180)
CONSUMABLE = (372, 236)
BOOST_PRICE = (330, 150)
BOOST_OWNED = (392, 150)
BOOST_BUY = (436, 150)
BOOST_INFO = (360, 118)
OFFLINE_PANEL = (240, 64)
BACK_BUTTON = (56, 28)
FIGHT_BUTTON = (420, 28)
# The intro slides the two rows in from the left over its length; its first frame switches the buttons off, its
# last on again.
INTRO_CLIP = "LoadoutIntro"
INTRO_SECONDS = 0.5
INTRO_SLIDE = 480
# The online form: the match layout's and the boost row's camera anchors (the layout below the match panel, the
# row below the camera object; the row's first offset keeps it at its offline place), the opponent's texts and the
# shop badges in the layout, and the intro popup's parts.
MATCH_LAYOUT_ANCHOR = 4
BOOST_ROW_ANCHOR = 5
BOOST_ROW_OFFSET = (BOOST_ROW[0] - DESIGN_WIDTH, BOOST_ROW[1] - DESIGN_HEIGHT / 2)
OPPONENT_TEXTS = [("OpponentLevel3TextName", (-60, 30)), ("OpponentLevel2TextName", (-20, 30)),
                  ("OpponentLevel1TextName", (20, 30)), ("OpponentValue5TextName", (60, 30)),
                  ("OpponentNameTextName", (0, 10))]
BADGES = [("ShopBadge1OnName", "badge1_on"), ("ShopBadge1OffName", "badge1_off"),
          ("ShopBadge2OnName", "badge2_on"), ("ShopBadge2OffName", "badge2_off"),
          ("ShopBadge3OnName", "badge3_on"), ("ShopBadge3OffName", "badge3_off")]
INTRO_NAME_AT = (0, 22)
INTRO_LEVEL_AT = (0, 0)
INTRO_CLOSE_AT = (0, -30)


def icon_pictures():
    return [(name, ICON_SIZE, ICON_SIZE, colour, label, 16) for name, colour, label in ICONS]


# The second icon of a tile shows the same sprite, drawn at this scale in the tile's corner.
SMALL_ICON_SCALE = 0.375


def small(s, owner):
    s.by_id[owner + "T"]["fields"]["m_LocalScale"] = vector(SMALL_ICON_SCALE, SMALL_ICON_SCALE, 1)


def art():
    images = picture_art(TILE_PICTURES + icon_pictures() + SCREEN_PICTURES)["images"]
    # The frame is sliced: its borders stay, its middle stretches.
    for image in images:
        if image["name"] == "loadout_frame":
            image["border"] = {"left": 8, "bottom": 8, "right": 8, "top": 8}
    return {"images": images}


def screen_camera(s, name, colour, depth=100):
    """The screen's object "camera" with its toolkit camera over the design screen and the UI manager picking
    through it for every layer."""
    s.toolkit_camera(name, colour, DESIGN_WIDTH, DESIGN_HEIGHT, 5, depth=depth)
    s.behaviour("camera", "U", "sp2dUIManager", "Game", pickCamera="@cameraC", pickLayerMask=-1,
                acceptInput=True, trackHover=False)


def collection(s, key_name, name, pictures, colliders=()):
    s.game_object(key_name, name)
    s.behaviour(key_name, "C", "sp2dSpriteCollectionData", "Game")
    s.by_id[key_name + "C"]["spriteCollection"] = {
        "name": name, "atlas": key_name + "Atlas", "material": key_name + "Material", "shader": SPRITE_SHADER,
        "sizing": "pixels", "padding": 2,
        "sprites": [{"name": p[0], "image": "art/%s.png" % p[0], "anchor": 4,
                     "collider": {"kind": "box", "depth": 2} if p[0] in colliders else "none"} for p in pictures]}
    return "@" + key_name + "C"


def sprite(s, owner, pictures, name, collection_ref, shown=True, cls="sp2dSprite", **fields):
    s.component(owner, "F", "MeshFilter", {})
    s.component(owner, "R", "MeshRenderer", {"m_Enabled": shown})
    return s.behaviour(owner, "S", cls, "Game", sourceCollection=collection_ref,
                       spriteIndex=[p[0] for p in pictures].index(name), tint={"r": 1, "g": 1, "b": 1, "a": 1},
                       spriteScale={"x": 1, "y": 1, "z": 1}, **fields)


def numbered(s, first_path_id):
    """The prefab's objects, its root game object first with its path ID, the scripts last; a transform lists its
    children in the order they were made."""
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        transform["fields"]["m_Children"] = ["@" + t["id"] for t in transforms
                                             if t["fields"].get("m_Father") == "@" + transform["id"]]
    s.objects[0]["pathID"] = first_path_id
    return {"objects": s.objects + list(s.scripts.values())}


def tile_item(s, root, size):
    """The tile's touch: a box over it and a UI item that sends OnTap to the tile itself."""
    s.component(root, "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": False,
                                           "m_Size": {"x": size, "y": size, "z": 1},
                                           "m_Center": {"x": 0, "y": 0, "z": 0}})
    s.behaviour(root, "I", "sp2dUIItem", "Game", messageTarget="@" + root, downMessage="OnTap", upMessage="",
                clickMessage="", releaseMessage="", isChildItem=False, acceptChildPresses=False,
                hoverEnabled=False)


def gear_tile():
    s = Scene(prefix="gt")
    pictures = TILE_PICTURES + icon_pictures()
    s.game_object("gtRoot", N["GearTileRootName"])
    looks = collection(s, "gtLooks", "GearTileLooks", pictures)
    s.by_id["gtLooksT"]["fields"]["m_Father"] = "@gtRootT"
    # Back to front: the selected frame, the frame, the icon, the marks.
    parts = [("gtSelected", N["SelectedFrameName"], "tile_selected", (0, 0, 0.4), False),
             ("gtFrame", N["CardFrameName"], "tile_frame", (0, 0, 0.3), True),
             ("gtLock", N["LockMarkName"], "tile_lock", (0, 0, 0.1), False),
             ("gtHidden", N["HiddenChildName"], "tile_hidden", (-20, -20, 0.1), False),
             ("gtLockedB", N["ModeBLockedName"], "tile_locked_b", (20, -20, 0.1), False),
             ("gtFrameAlt", N["FrameAltName"], "tile_frame_alt", (20, 20, 0.1), False)]
    for part, name, pic, at, shown in parts:
        s.game_object(part, name, parent="gtRoot", at=at)
        sprite(s, part, pictures, pic, looks, shown=shown)
    s.game_object("gtIconGroup", N["IconGroupName"], parent="gtRoot", at=(0, 0, 0))
    s.game_object("gtIcon", N["CardIconName"], parent="gtRoot", at=(0, 2, 0.2))
    sprite(s, "gtIcon", pictures, N["GearASpriteName"], looks)
    s.game_object("gtIconB", N["CardIconBName"], parent="gtRoot", at=(-18, 18, 0.15))
    sprite(s, "gtIconB", pictures, N["GearASpriteName"], looks)
    small(s, "gtIconB")
    tile_item(s, "gtRoot", 52)
    s.behaviour("gtRoot", "G", "GearTile", itemName="", selected=False, locked=False)
    return numbered(s, GEAR_TILE_PATH_ID)


def boost_tile():
    s = Scene(prefix="bt")
    pictures = TILE_PICTURES + icon_pictures()
    s.game_object("btRoot", N["BoostTileRootName"])
    looks = collection(s, "btLooks", "BoostTileLooks", pictures)
    s.by_id["btLooksT"]["fields"]["m_Father"] = "@btRootT"
    parts = [("btHighlight", N["HighlightChild"], "boost_highlight", (0, 0, 0.4), False),
             ("btBack", N["CardBackName"], "boost_back", (0, 0, 0.3), True),
             ("btHidden", N["HiddenChildName"], "tile_hidden", (-16, -16, 0.1), False),
             ("btCheck", N["CheckMarkName"], "boost_check", (12, -12, 0.05), False),
             ("btUnavailable", N["TileUnavailableName"], "boost_unavailable", (0, 0, 0.1), False)]
    for part, name, pic, at, shown in parts:
        s.game_object(part, name, parent="btRoot", at=at)
        sprite(s, part, pictures, pic, looks, shown=shown)
    s.game_object("btIconGroup", N["IconGroupName"], parent="btRoot", at=(0, 0, 0))
    s.game_object("btIcon", N["TileIconName"], parent="btRoot", at=(0, 0, 0.2))
    sprite(s, "btIcon", pictures, N["ShopItemASprite"], looks, shown=False)
    s.game_object("btIconB", N["TileIconBName"], parent="btRoot", at=(-13, 13, 0.15))
    sprite(s, "btIconB", pictures, N["ShopItemASprite"], looks, shown=False)
    small(s, "btIconB")
    tile_item(s, "btRoot", 40)
    s.behaviour("btRoot", "G", "BoostTile", itemName="", selected=False, bought=False, locked=False)
    return numbered(s, BOOST_TILE_PATH_ID)


def text(s, owner, shown, anchor=4, colour=(1, 1, 1, 1), max_chars=24, font="@fontF"):
    s.component(owner, "F", "MeshFilter", {})
    s.component(owner, "R", "MeshRenderer", {"m_Enabled": True})
    c = {"r": colour[0], "g": colour[1], "b": colour[2], "a": colour[3]}
    s.behaviour(owner, "X", "sp2dTextMesh", "Game", settings={
        "version": 1, "font": font, "text": shown, "color": c, "color2": c, "useGradient": False,
        "textureGradient": 0, "anchor": anchor, "scale": {"x": 1, "y": 1, "z": 1}, "kerning": True,
        "maxChars": max_chars, "inlineStyling": False, "formatting": False, "wordWrapWidth": 0, "spacing": 0,
        "lineSpacing": 0})


def at(place, z=0):
    return (place[0], place[1], DEPTH + z)


def intro_clip(s):
    def slide(path, place):
        start = vector(place[0] - INTRO_SLIDE, place[1], DEPTH)
        end = vector(place[0], place[1], DEPTH)
        return {"path": path, "curve": {"m_Curve": [key(0, start), key(INTRO_SECONDS, end)],
                                        "m_PreInfinity": 2, "m_PostInfinity": 2}}
    s.add({"id": "introClip", "class": "AnimationClip", "fields": {
        "m_Name": INTRO_CLIP, "m_SampleRate": 30, "m_WrapMode": 1,
        "m_Events": [{"time": 0, "functionName": "DisableButtons", "data": ""},
                     {"time": INTRO_SECONDS, "functionName": "EnableButtons", "data": ""}],
        "m_PositionCurves": [slide(N["GearRowName"], GEAR_ROW), slide(N["BoostRowName"], BOOST_ROW)]}})
    return "@introClip"


def scene():
    s = Scene()
    screen_camera(s, N["UiCameraName"], (0.1, 0.14, 0.22))
    clip = intro_clip(s)
    s.component("camera", "N", "Animation", {"m_Enabled": True, "m_Animation": clip, "m_Animations": [clip],
                                             "m_PlayAutomatically": False})

    looks = collection(s, "looks", "LoadoutLooks", SCREEN_PICTURES,
                       colliders=("loadout_back", "loadout_fight", "loadout_buy", "match_intro_close"))
    s.game_object("font", "LoadoutFont")
    s.behaviour("font", "F", "sp2dFontData", "Game")
    s.by_id["fontF"]["toolkitFont"] = {"name": "LoadoutSans", "sheet": "fontSheet", "material": "fontMaterial",
                                       "shader": "@fontShader", "face": "fonts/DejaVuSans.ttf", "size": 18,
                                       "characters": FONT_CHARACTERS, "padding": 1}
    s.add({"id": "fontShader", "class": "Shader",
           "fields": {"m_Name": "Sprites2D-Font", "m_Script": {"textFile": "shaders/Sprites2D-Font.shader"}}})

    def part(key_name, name, place, z=0, active=True):
        return s.game_object(key_name, name, parent="camera", at=at(place, z), active=active)

    def button(key_name, name, place, pic, target, message):
        part(key_name, name, place)
        sprite(s, key_name, SCREEN_PICTURES, pic, looks)
        s.behaviour(key_name, "B", "sp2dButton", "Game", downSpriteName=pic, upSpriteName=pic,
                    pressedSpriteName=pic, targetObject="@" + target, messageName=message, targetScale=1.0,
                    scaleTime=0.05, pressedWaitTime=0.1)

    # The frame's lower left corner at its place once the screen anchors it there.
    part("frame", N["FrameSpriteName"], (FRAME[0], FRAME[1]), z=5)
    sprite(s, "frame", SCREEN_PICTURES, "loadout_frame", looks, cls="sp2dSlicedSprite",
           panelSize={"x": FRAME[2], "y": FRAME[3]}, anchorPoint=4, edgeLeft=0.2, edgeBottom=0.2, edgeRight=0.2,
           edgeTop=0.2)
    part("gearRow", N["GearRowName"], GEAR_ROW)
    part("boostRow", N["BoostRowName"], BOOST_ROW)

    # The consumable's entry: its count, the two owned looks, the buy button and the price group.
    part("consumable", N["ConsumablePanelName"], CONSUMABLE)
    s.game_object("consumableCount", N["CountTextChild"], parent="consumable", at=(0, 18, 0))
    text(s, "consumableCount", "0/0")
    s.game_object("consumableNone", N["NoneOwnedChild"], parent="consumable", at=(-50, 0, 0))
    sprite(s, "consumableNone", SCREEN_PICTURES, "loadout_none_owned", looks)
    s.game_object("consumableSome", N["SomeOwnedChild"], parent="consumable", at=(-50, 0, 0), active=False)
    sprite(s, "consumableSome", SCREEN_PICTURES, "loadout_some_owned", looks)
    s.game_object("consumableBuy", N["BuyButtonChild"], parent="consumable", at=(50, 0, 0))
    sprite(s, "consumableBuy", SCREEN_PICTURES, "loadout_buy", looks)
    s.behaviour("consumableBuy", "B", "sp2dButton", "Game", downSpriteName="loadout_buy", upSpriteName="loadout_buy",
                pressedSpriteName="loadout_buy", targetObject="@consumable", messageName="Buy", targetScale=1.0,
                scaleTime=0.05, pressedWaitTime=0.1)
    group, price = N["PriceTextChild"].split("/")
    s.game_object("consumableGroup", group, parent="consumable", at=(0, -20, 0))
    sprite(s, "consumableGroup", SCREEN_PICTURES, "loadout_price_back", looks)
    s.game_object("consumablePrice", price, parent="consumableGroup", at=(0, 0, -0.1))
    text(s, "consumablePrice", "0000")
    s.behaviour("consumable", "I", "ConsumableShopItem", buyEnabled=True)

    # The selected boost's price, owned mark, buy button and text.
    part("boostPrice", N["BoostPriceTextName"], BOOST_PRICE)
    text(s, "boostPrice", "0000")
    part("boostOwned", N["BoostOwnedMarkName"], BOOST_OWNED)
    sprite(s, "boostOwned", SCREEN_PICTURES, "loadout_owned", looks, shown=False)
    button("boostBuy", N["BoostBuyButtonName"], BOOST_BUY, "loadout_buy", "camera", "BuySelectedBoost")
    part("boostInfo", N["BoostInfoTextName"], BOOST_INFO)
    text(s, "boostInfo", "", max_chars=32)

    # The two forms' panels: the offline one with the best score, the match one (filled for an online match).
    part("offline", "OfflinePanel", OFFLINE_PANEL, z=0.5)
    sprite(s, "offline", SCREEN_PICTURES, "loadout_panel", looks)
    s.game_object("score", N["ScoreTextName"], parent="offline", at=(0, 0, -0.1))
    text(s, "score", "000000000")
    part("match", "MatchPanel", OFFLINE_PANEL, z=0.5, active=False)
    sprite(s, "match", SCREEN_PICTURES, "loadout_match", looks)
    # The match panel's parts, which the online match's form fills: the layout, the opponent's texts and the shop
    # badges; the match intro with its level text.
    s.game_object("matchLayout", N["MatchLayoutObjectName"], parent="match", at=(0, 0, 0))
    for i, name in enumerate(["OpponentLevel3TextName", "OpponentLevel2TextName", "OpponentLevel1TextName",
                              "OpponentValue5TextName", "OpponentNameTextName"]):
        s.game_object("opponent%d" % i, N[name], parent="matchLayout", at=(-60 + 30 * i, 0, -0.1))
        text(s, "opponent%d" % i, "")
    for i, name in enumerate(["ShopBadge1OnName", "ShopBadge1OffName", "ShopBadge2OnName", "ShopBadge2OffName",
                              "ShopBadge3OnName", "ShopBadge3OffName"]):
        s.game_object("badge%d" % i, N[name], parent="matchLayout", at=(-50 + 20 * i, -14, -0.1))
        sprite(s, "badge%d" % i, SCREEN_PICTURES, "loadout_owned" if i % 2 == 0 else "loadout_none_owned", looks,
               shown=False)
    part("matchIntro", N["MatchIntroObjectName"], (240, 160), z=-5)
    s.game_object("matchIntroLevel", N["PlayerLevelTextName"], parent="matchIntro", at=(0, 0, 0))
    text(s, "matchIntroLevel", "")
    part("offlineHidden", N["OfflineHiddenObjectA"], (240, 100))
    part("tutorial", "TutorialOverlay", (240, 160), z=-10, active=False)
    sprite(s, "tutorial", SCREEN_PICTURES, "loadout_tutorial", looks)
    part("hint", "FirstVisitHint", (120, 112), z=-2, active=False)
    sprite(s, "hint", SCREEN_PICTURES, "loadout_hint", looks)

    button("back", "BackButton", BACK_BUTTON, "loadout_back", "camera", "GoToMenu")
    button("fight", "FightButton", FIGHT_BUTTON, "loadout_fight", "camera", "StartFight")


    prefab = lambda path_id: {"file": RESOURCES_FILE, "pathID": path_id}  # noqa: E731
    s.behaviour("camera", "M", "LoadoutScreen", gearTilePrefab=prefab(GEAR_TILE_PATH_ID),
                boostTilePrefab=prefab(BOOST_TILE_PATH_ID), headerWidgetPrefab=prefab(HEADER_WIDGET_PATH_ID),
                offlinePanel="@offline", matchPanel="@match", firstVisitHint="@hint", tutorialOverlay="@tutorial")
    # The online form's parts, made last so no earlier object's path ID moves: the two anchors, the opponent's
    # texts placed apart, each badge in its own look, and the intro popup (its back, the name, the close button).
    s.anchor("matchLayout", MATCH_LAYOUT_ANCHOR, (0, 0))
    s.anchor("boostRow", BOOST_ROW_ANCHOR, BOOST_ROW_OFFSET)
    for i, (name, place) in enumerate(OPPONENT_TEXTS):
        s.by_id["opponent%dT" % i]["fields"]["m_LocalPosition"] = vector(place[0], place[1], -0.1)
    for i, (name, pic) in enumerate(BADGES):
        s.by_id["badge%dS" % i]["fields"]["spriteIndex"] = [p[0] for p in SCREEN_PICTURES].index(pic)
    s.game_object("matchIntroBack", "MatchIntroBack", parent="matchIntro", at=(0, 0, 0.2))
    sprite(s, "matchIntroBack", SCREEN_PICTURES, "match_intro_back", looks)
    s.by_id["matchIntroLevelT"]["fields"]["m_LocalPosition"] = vector(INTRO_LEVEL_AT[0], INTRO_LEVEL_AT[1], -0.1)
    s.game_object("matchIntroName", N["PlayerNameTextName"], parent="matchIntro",
                  at=(INTRO_NAME_AT[0], INTRO_NAME_AT[1], -0.1))
    text(s, "matchIntroName", "")
    s.game_object("matchIntroClose", "MatchIntroClose", parent="matchIntro",
                  at=(INTRO_CLOSE_AT[0], INTRO_CLOSE_AT[1], -0.1))
    sprite(s, "matchIntroClose", SCREEN_PICTURES, "match_intro_close", looks)
    s.behaviour("matchIntroClose", "B", "sp2dButton", "Game", downSpriteName="match_intro_close",
                upSpriteName="match_intro_close", pressedSpriteName="match_intro_close",
                targetObject="@matchIntro", messageName=N["MatchIntroCloseMessage"], targetScale=1.0,
                scaleTime=0.05, pressedWaitTime=0.1)
    s.behaviour("matchIntro", "P", "MatchIntroPopup")
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        children = ["@" + t["id"] for t in transforms if t["fields"].get("m_Father") == "@" + transform["id"]]
        if children:
            transform["fields"]["m_Children"] = children
    return s.document(externals=[{"path": "resources.assets"}])


def outputs():
    return {ART: art(), GEAR_TILE: gear_tile(), BOOST_TILE: boost_tile(), SCENE: scene()}


def write_outputs(documents):
    """Writes each document at its path below content/, or with --check fails naming those that differ."""
    check = "--check" in sys.argv[1:]
    stale = []
    for path, document in documents.items():
        text_out = json.dumps(document, indent=1) + "\n"
        full = os.path.join(HERE, path)
        if check:
            if not os.path.exists(full) or open(full).read() != text_out:
                stale.append(path)
        else:
            with open(full, "w") as out:
                out.write(text_out)
    if stale:
        sys.exit("not this script's output: " + ", ".join(stale))


def main():
    write_outputs(outputs())


if __name__ == "__main__":
    main()
