#!/usr/bin/env python3
"""Writes the upgrade screen from the tables below: its scene (content/scenes/Upgrade.json, which the menu's upgrade
link loads), the prefabs the screen copies (content/resources/Widgets/UpgradeCard.json with its numbered reveal
effect, UpgradePip.json and GearCard.json) and their placeholder art (content/art/upgrade.json).

The scene is laid out on a 480 x 320 design screen: its toolkit camera fits it inside the screen, one design pixel a
world unit, the origin the lower left corner. The camera stands at z -50, so the tab whose content the screen puts
at z 20 is seen and the one it puts at z -100 lies behind the camera: tab A holds the upgrade cards' parent, tab B
the gear detail panel with the gear cards. Every part is a child of the camera object, so the screen finds them by
name also while they are switched off. Every picture is a flat colour with an outline, most a label.

  python3 content/upgrade_scene.py            rewrites the files
  python3 content/upgrade_scene.py --check    fails when a committed file is not this script's output
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_panels import picture_art  # noqa: E402  the panels' helpers, beside this script
from fight_scene import Scene, key  # noqa: E402  the description helpers, beside this script
from loadout_scene import (  # noqa: E402  the loadout generator's helpers, beside this script
    NAMES, collection, numbered, screen_camera, sprite, text, tile_item, write_outputs)

SCENE = os.path.join("scenes", "Upgrade.json")
ART = os.path.join("art", "upgrade.json")
UPGRADE_CARD = os.path.join("resources", "Widgets", "UpgradeCard.json")
UPGRADE_PIP = os.path.join("resources", "Widgets", "UpgradePip.json")
GEAR_CARD = os.path.join("resources", "Widgets", "GearCard.json")
RESOURCES_FILE = 2
# The prefabs' roots in resources.assets, which the scene names.
UPGRADE_CARD_PATH_ID = 806000
UPGRADE_PIP_PATH_ID = 806100
GEAR_CARD_PATH_ID = 806200
HEADER_WIDGET_PATH_ID = 800100
INFO_POPUP_PATH_ID = 800200

DESIGN_WIDTH, DESIGN_HEIGHT = 480, 320
# The camera's distance behind the plane z 0; the parts' local z is their world z plus this.
DEPTH = 50
# The tabs' depths in the scene, as the screen's start leaves them (A in front).
TAB_A_Z, TAB_B_Z = 20, -100

N = NAMES

# The pictures: name, size, colour, label (None: no label), label size.
PIP_PICTURES = [
    ("upgrade_pip_filled", 8, 12, "#30d060", None, 0),
    ("upgrade_pip_open", 8, 12, "#e0e0e0", None, 0),
]
CARD_PICTURES = [
    ("upgrade_card_price_icon", 12, 12, "#f0c020", None, 0),
    ("upgrade_card_buy", 40, 20, "#3f9a4c", "BUY", 10),
    ("upgrade_card_lock", 16, 16, "#c02828", "L", 10),
    ("upgrade_card_max", 36, 16, "#f08020", "TOP", 10),
    ("upgrade_card_alt_a", 30, 16, "#4060c0", "A", 10),
    ("upgrade_card_alt_b", 30, 16, "#60a0c0", "B", 10),
    ("upgrade_card_hidden", 8, 8, "#202020", None, 0),
    ("upgrade_card_effect", 24, 24, "#f0f060", "*", 14),
]
GEAR_PICTURES = [
    ("upgrade_gear_frame", 52, 52, "#5a6478", None, 0),
    ("upgrade_gear_selected", 64, 64, "#f0d040", None, 0),
    ("upgrade_gear_glow", 60, 60, "#f0f0c0", None, 0),
    ("upgrade_gear_lock", 20, 20, "#c02828", "L", 12),
    ("upgrade_gear_hidden", 8, 8, "#202020", None, 0),
    ("upgrade_gear_locked_b", 8, 8, "#602060", None, 0),
    ("upgrade_gear_frame_alt", 12, 12, "#f08020", None, 0),
    ("upgrade_gear_highlight", 52, 52, "#f0f0a0", None, 0),
    ("upgrade_gear_back", 40, 40, "#404a5c", None, 0),
    ("upgrade_gear_check", 16, 16, "#20d040", "V", 10),
]
# The gear card's icons: the loadout tile's gear sprites (its pictures, the same sizes and colours) and the boost
# card's, by the registry's sprite names.
ICON_SIZE = 32
ICONS = [
    (N["GearASpriteName"], "#3c9cf0", "A"),
    (N["GearBSpriteName"], "#5cd05c", "B"),
    (N["GearCSpriteName"], "#d05cd0", "C"),
    (N["ModeBIconSprite"], "#f0a030", "X"),
]
SCREEN_PICTURES = [
    ("upgrade_bar", 24, 10, "#40c0f0", None, 0),
    ("upgrade_tab_a_off", 80, 32, "#505868", "TAB A", 12),
    ("upgrade_tab_a_on", 80, 32, "#3070d0", "TAB A", 12),
    ("upgrade_tab_b_off", 80, 32, "#585068", "TAB B", 12),
    ("upgrade_tab_b_on", 80, 32, "#8040c0", "TAB B", 12),
    ("upgrade_back", 64, 24, "#707888", "BACK", 12),
    ("upgrade_info", 20, 20, "#3050a0", "?", 12),
    ("upgrade_highlight", 60, 60, "#a0f0a0", None, 0),
    ("upgrade_detail_pip", 16, 16, "#30d060", None, 0),
    ("upgrade_max_level", 48, 18, "#f08020", "MAX", 12),
    ("upgrade_price_icon", 14, 14, "#f0c020", None, 0),
    ("upgrade_buy", 64, 28, "#3f9a4c", "BUY", 14),
    ("upgrade_buy_locked", 64, 28, "#7a2020", "LOCK", 14),
    ("upgrade_marker", 20, 12, "#f0f0f0", None, 0),
    ("upgrade_consumable_none", 28, 28, "#505050", "0", 14),
    ("upgrade_consumable_some", 28, 28, "#e0b030", "+", 16),
    ("upgrade_consumable_buy", 48, 24, "#3f9a4c", "BUY", 12),
    ("upgrade_consumable_price", 60, 22, "#283040", None, 0),
]
SCREEN_BUTTONS = ("upgrade_tab_a_off", "upgrade_tab_a_on", "upgrade_tab_b_off", "upgrade_tab_b_on", "upgrade_back",
                  "upgrade_info", "upgrade_buy", "upgrade_consumable_buy")
FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-.:"

# The screen's layout (design pixels, the lower left corner the origin).
LEVEL_TEXT = (24, 250)
LEVEL_STAT_TEXT = (60, 250)
XP_BAR = (100, 250)          # the bar's left end, its middle height
XP_TEXT = (196, 234)
POINTS_TEXT = (420, 250)
CONSUMABLE = (420, 200)
TAB_A = (52, 170)
TAB_B = (52, 126)
INFO_0 = (104, 186)
INFO_1 = (104, 142)
BACK = (52, 20)
# The detail panel (tab B): the title, the five level pips, the price, max mark, buy button and its locked look.
ITEM_TITLE = (240, 196)
DETAIL_PIPS = (192, 170)     # pip 1; the others 24 apart to the right
DETAIL_PIP_STEP = 24
PRICE_ICON = (212, 140)
PRICE_TEXT = (256, 140)
MAX_MARK = (240, 140)
BUY = (380, 140)
# The gear cards stand 30 above the lower edge's middle, -80, 0 and 80 from it; the marker 64 above it.
GEAR_ANCHOR_Y = 30
GEAR_XS = (-80, 0, 80)
MARKER_Y = 66
LOWER_CENTRE, CENTRE = 7, 4
# The upgrade cards' camera anchor point: the screen gives each card its offset from the visible area's centre.
CARD_ANCHOR = CENTRE

# The upgrade card's parts against its root (the pips, made by the card, sit at x + 10 i - 169, y - 33).
CARD_PARTS = {
    "title": (-150, -8, 0), "price_icon": (-20, -8, 0), "price": (-8, -8, 0), "buy": (75, -8, 0),
    "lock": (-20, -8, -0.1), "max": (10, -8, -0.1), "alt_a": (-20, -8, 0), "alt_b": (20, -8, 0),
    "hidden": (-170, -8, 0),
}
# The reveal effect's clip: its event plays the numbered sound a tenth of a second in.
REVEAL_CLIP = "Reveal"
REVEAL_SECONDS = 0.5
REVEAL_SOUND_AT = 0.1


def icon_pictures():
    return [(name, ICON_SIZE, ICON_SIZE, colour, label, 16) for name, colour, label in ICONS]


def art():
    # The gear sprites' pictures are the loadout's (content/art/loadout.json); the boost card's is this screen's own.
    own_icons = [p for p in icon_pictures() if p[0] == N["ModeBIconSprite"]]
    return {"images": picture_art(PIP_PICTURES + CARD_PICTURES + GEAR_PICTURES + own_icons +
                                  SCREEN_PICTURES)["images"]}


def font(s, key_name, name, characters=FONT_CHARACTERS):
    s.game_object(key_name, name)
    s.behaviour(key_name, "F", "sp2dFontData", "Game")
    s.by_id[key_name + "F"]["toolkitFont"] = {
        "name": name + "Sans", "sheet": key_name + "Sheet", "material": key_name + "Material",
        "shader": "@" + key_name + "Shader", "face": "fonts/DejaVuSans.ttf", "size": 14,
        "characters": characters, "padding": 1}
    s.add({"id": key_name + "Shader", "class": "Shader",
           "fields": {"m_Name": "Sprites2D-Font", "m_Script": {"textFile": "shaders/Sprites2D-Font.shader"}}})
    return "@" + key_name + "F"


def button(s, owner, pic, target, message):
    s.behaviour(owner, "B", "sp2dButton", "Game", downSpriteName=pic, upSpriteName=pic, pressedSpriteName=pic,
                targetObject="@" + target, messageName=message, targetScale=1.0, scaleTime=0.05, pressedWaitTime=0.1)


def upgrade_pip():
    s = Scene(prefix="up")
    s.game_object("upRoot", N["UpgradePipRootName"])
    looks = collection(s, "upLooks", "UpgradePipLooks", PIP_PICTURES)
    s.by_id["upLooksT"]["fields"]["m_Father"] = "@upRootT"
    for part, name, pic in (("upFilled", N["PipFilledName"], "upgrade_pip_filled"),
                            ("upOpen", N["PipOpenName"], "upgrade_pip_open")):
        s.game_object(part, name, parent="upRoot", at=(0, 0, 0))
        sprite(s, part, PIP_PICTURES, pic, looks)
    return numbered(s, UPGRADE_PIP_PATH_ID)


def upgrade_card():
    s = Scene(prefix="uc")
    s.game_object("ucRoot", N["UpgradeCardRootName"])
    looks = collection(s, "ucLooks", "UpgradeCardLooks", CARD_PICTURES, colliders=("upgrade_card_buy",))
    s.by_id["ucLooksT"]["fields"]["m_Father"] = "@ucRootT"
    # The font stands beside the card, not below it: copies of the card share it.
    card_font = font(s, "ucFont", "UpgradeCardFont")
    s.game_object("ucTitle", N["CardTitleName"], parent="ucRoot", at=CARD_PARTS["title"])
    text(s, "ucTitle", "", anchor=3, font=card_font)
    s.game_object("ucPrice", N["CardPriceTextName"], parent="ucRoot", at=CARD_PARTS["price"])
    text(s, "ucPrice", "00000", anchor=3, max_chars=8, font=card_font)
    parts = [("ucHidden", N["HiddenChildName"], "upgrade_card_hidden", "hidden", False),
             ("ucPriceIcon", N["CardPriceIconName"], "upgrade_card_price_icon", "price_icon", True),
             ("ucBuy", N["CardBuyButtonName"], "upgrade_card_buy", "buy", True),
             ("ucLock", N["LockMarkName"], "upgrade_card_lock", "lock", False),
             ("ucMax", N["CardMaxMarkName"], "upgrade_card_max", "max", False),
             ("ucAltA", N["CardAltViewAName"], "upgrade_card_alt_a", "alt_a", False),
             ("ucAltB", N["CardAltViewBName"], "upgrade_card_alt_b", "alt_b", False)]
    for part, name, pic, place, active in parts:
        s.game_object(part, name, parent="ucRoot", at=CARD_PARTS[place], active=active)
        sprite(s, part, CARD_PICTURES, pic, looks)
    button(s, "ucBuy", "upgrade_card_buy", "ucRoot", "Buy")
    # The reveal effect below its parent, which the card shows when it plays the effect.
    s.game_object("ucEffectParent", "EffectParent", parent="ucRoot", at=(-190, -8, -0.2), active=False)
    s.game_object("ucEffect", "Effect", parent="ucEffectParent", at=(0, 0, 0))
    sprite(s, "ucEffect", CARD_PICTURES, "upgrade_card_effect", looks)
    s.behaviour("ucEffect", "P", "NumberedSoundPlayer", number=1)
    s.add({"id": "ucRevealClip", "class": "AnimationClip", "fields": {
        "m_Name": REVEAL_CLIP, "m_SampleRate": 30, "m_WrapMode": 1,
        "m_Events": [{"time": REVEAL_SOUND_AT, "functionName": "PlayNumberedSound", "data": ""}],
        "m_ScaleCurves": [{"path": "", "curve": {"m_Curve": [key(0, {"x": 0.5, "y": 0.5, "z": 1}),
                                                             key(REVEAL_SECONDS, {"x": 1, "y": 1, "z": 1})],
                                                 "m_PreInfinity": 2, "m_PostInfinity": 2}}]}})
    s.component("ucEffect", "N", "Animation", {"m_Enabled": True, "m_Animation": "@ucRevealClip",
                                               "m_Animations": ["@ucRevealClip"], "m_PlayAutomatically": False})
    s.behaviour("ucRoot", "K", "sp2dCameraAnchor", "Game", anchor=CARD_ANCHOR, offset={"x": 0, "y": 0})
    s.behaviour("ucRoot", "U", "UpgradeCard", level=3, levelCap=20, price=0, showControls=False, ownItem=False,
                buyEnabled=True, effectObject="@ucEffect", pipPrefab="@upRoot")
    return numbered(s, UPGRADE_CARD_PATH_ID)


def gear_card():
    s = Scene(prefix="gc")
    pictures = GEAR_PICTURES + icon_pictures()
    s.game_object("gcRoot", N["GearCardRootName"])
    looks = collection(s, "gcLooks", "GearCardLooks", pictures)
    s.by_id["gcLooksT"]["fields"]["m_Father"] = "@gcRootT"
    # Back to front: the glow and highlight, the frames, the back, the icons, the marks.
    parts = [("gcGlow", N["SelectGlowName"], "upgrade_gear_glow", (0, 0, 0.5)),
             ("gcHighlight", N["HighlightChild"], "upgrade_gear_highlight", (0, 0, 0.45)),
             ("gcSelected", N["SelectedFrameName"], "upgrade_gear_selected", (0, 0, 0.4)),
             ("gcFrame", N["CardFrameName"], "upgrade_gear_frame", (0, 0, 0.3)),
             ("gcBack", N["CardBackName"], "upgrade_gear_back", (0, 0, 0.25)),
             ("gcLock", N["LockMarkName"], "upgrade_gear_lock", (0, 0, 0.1)),
             ("gcHidden", N["HiddenChildName"], "upgrade_gear_hidden", (-20, -20, 0.1)),
             ("gcLockedB", N["ModeBLockedName"], "upgrade_gear_locked_b", (20, -20, 0.1)),
             ("gcFrameAlt", N["FrameAltName"], "upgrade_gear_frame_alt", (20, 20, 0.1)),
             ("gcCheck", N["CheckMarkName"], "upgrade_gear_check", (12, -12, 0.05))]
    for part, name, pic, at in parts:
        s.game_object(part, name, parent="gcRoot", at=at)
        sprite(s, part, pictures, pic, looks, shown=False)
    s.game_object("gcIconGroup", N["IconGroupName"], parent="gcRoot", at=(0, 0, 0))
    s.game_object("gcIcon", N["CardIconName"], parent="gcRoot", at=(0, 2, 0.2))
    sprite(s, "gcIcon", pictures, N["GearASpriteName"], looks)
    s.game_object("gcIconB", N["CardIconBName"], parent="gcRoot", at=(-18, 18, 0.15))
    sprite(s, "gcIconB", pictures, N["GearASpriteName"], looks)
    s.by_id["gcIconBT"]["fields"]["m_LocalScale"] = {"x": 0.375, "y": 0.375, "z": 1}
    s.game_object("gcShopIcon", N["ShopIconSpriteChild"], parent="gcRoot", at=(0, 0, 0.2))
    sprite(s, "gcShopIcon", pictures, N["ModeBIconSprite"], looks, shown=False)
    tile_item(s, "gcRoot", 52)
    s.behaviour("gcRoot", "K", "sp2dCameraAnchor", "Game", enabled=False, anchor=LOWER_CENTRE,
                offset={"x": 0, "y": GEAR_ANCHOR_Y})
    s.behaviour("gcRoot", "G", "GearCard", selected=False, locked=False)
    return numbered(s, GEAR_CARD_PATH_ID)


def at(place, z=0):
    return (place[0], place[1], DEPTH + z)


def scene():
    s = Scene()
    screen_camera(s, N["UiCameraName"], (0.12, 0.1, 0.2), depth=DEPTH)
    looks = collection(s, "looks", "UpgradeLooks", SCREEN_PICTURES, colliders=SCREEN_BUTTONS)
    screen_font = font(s, "font", "UpgradeFont")

    def part(key_name, name, place, z=0, active=True, parent="camera"):
        return s.game_object(key_name, name, parent=parent, at=at(place, z) if parent == "camera" else
                             (place[0], place[1], z), active=active)

    def look(key_name, name, place, pic, z=0, active=True, shown=True, parent="camera"):
        part(key_name, name, place, z, active, parent)
        sprite(s, key_name, SCREEN_PICTURES, pic, looks, shown=shown)

    # The header: the rank, its record's value, the experience bar (growing right from its left end) and text, the
    # account's points.
    part("level", N["LevelTextName"], LEVEL_TEXT, z=10)
    text(s, "level", "00", font=screen_font)
    part("levelStat", N["LevelStatTextName"], LEVEL_STAT_TEXT, z=10)
    text(s, "levelStat", "0", font=screen_font)
    part("xpBar", N["XpBarName"], XP_BAR, z=10)
    sprite(s, "xpBar", SCREEN_PICTURES, "upgrade_bar", looks, cls="sp2dSlicedSprite",
           panelSize={"x": 0, "y": 10}, anchorPoint=3, edgeLeft=0.2, edgeBottom=0.2, edgeRight=0.2, edgeTop=0.2)
    part("xpText", N["XpTextName"], XP_TEXT, z=10)
    text(s, "xpText", "", font=screen_font)
    part("points", N["AccountPointsTextName"], POINTS_TEXT, z=10)
    text(s, "points", "0", max_chars=12, font=screen_font)

    # The consumable's entry: its count, the two owned looks, the buy button and the price group.
    part("consumable", N["ConsumablePanelName"], CONSUMABLE, z=10)
    s.game_object("consumableCount", N["CountTextChild"], parent="consumable", at=(0, 16, 0))
    text(s, "consumableCount", "0/0", font=screen_font)
    look("consumableNone", N["NoneOwnedChild"], (-40, 0), "upgrade_consumable_none", parent="consumable")
    look("consumableSome", N["SomeOwnedChild"], (-40, 0), "upgrade_consumable_some", active=False,
         parent="consumable")
    look("consumableBuy", N["BuyButtonChild"], (36, 0), "upgrade_consumable_buy", parent="consumable")
    button(s, "consumableBuy", "upgrade_consumable_buy", "consumable", "Buy")
    group, price = N["PriceTextChild"].split("/")
    look("consumableGroup", group, (0, -18), "upgrade_consumable_price", parent="consumable")
    s.game_object("consumablePrice", price, parent="consumableGroup", at=(0, 0, -0.1))
    text(s, "consumablePrice", "0000", font=screen_font)
    s.behaviour("consumable", "I", "ConsumableShopItem", buyEnabled=True)

    # The tab buttons: the off look taps to its tab, the on look (in front) shows which is shown.
    for k, (name_off, name_on, place, tab) in enumerate(((N["TabAOffName"], N["TabAOnName"], TAB_A, "A"),
                                                         (N["TabBOffName"], N["TabBOnName"], TAB_B, "B"))):
        low = tab.lower()
        look("tab%sOff" % tab, name_off, place, "upgrade_tab_%s_off" % low, z=10)
        button(s, "tab%sOff" % tab, "upgrade_tab_%s_off" % low, "camera", "ShowTab" + tab)
        look("tab%sOn" % tab, name_on, place, "upgrade_tab_%s_on" % low, z=9, active=False)
        button(s, "tab%sOn" % tab, "upgrade_tab_%s_on" % low, "camera", "ShowTab" + tab)
    look("info0", "InfoButton0", INFO_0, "upgrade_info", z=10)
    button(s, "info0", "upgrade_info", "camera", "OpenInfoPage0")
    look("info1", "InfoButton1", INFO_1, "upgrade_info", z=10)
    button(s, "info1", "upgrade_info", "camera", "OpenInfoPage1")
    look("back", "BackButton", BACK, "upgrade_back", z=10)
    button(s, "back", "upgrade_back", "camera", "GoToMenu")

    # Tab A: the upgrade cards' parent, at the origin so that the cards' anchors place them.
    part("tabA", N["UpgradeTabA"], (0, 0), z=TAB_A_Z)
    s.game_object("cards", N["UpgradeCardParentName"], parent="tabA", at=(0, 0, 0))
    # Tab B: the detail panel, at the origin so that the gear cards' and the marker's anchors place them.
    part("tabB", N["UpgradeTabB"], (0, 0), z=TAB_B_Z)
    s.game_object("panel", N["UpgradeDetailPanelName"], parent="tabB", at=(0, 0, 0))
    lower_centre = DESIGN_WIDTH / 2
    for item_x, name in zip(GEAR_XS, (N["GearAHighlightName"], N["GearBHighlightName"], N["GearCHighlightName"])):
        key_name = "highlight%d" % (item_x + 80)
        look(key_name, name, (lower_centre + item_x, GEAR_ANCHOR_Y), "upgrade_highlight", z=1, parent="panel")
    s.game_object("title", N["ItemTitleTextName"], parent="panel", at=(ITEM_TITLE[0], ITEM_TITLE[1], 0))
    text(s, "title", "", font=screen_font)
    for i in range(1, 6):
        look("pip%d" % i, N["LevelPipPrefix"] + str(i), (DETAIL_PIPS[0] + DETAIL_PIP_STEP * (i - 1), DETAIL_PIPS[1]),
             "upgrade_detail_pip", parent="panel")
    look("maxMark", N["MaxLevelMarkName"], MAX_MARK, "upgrade_max_level", z=-0.1, active=False, parent="panel")
    look("priceIcon", N["PriceIconName"], PRICE_ICON, "upgrade_price_icon", parent="panel")
    s.game_object("priceText", N["PriceTextName"], parent="panel", at=(PRICE_TEXT[0], PRICE_TEXT[1], 0))
    text(s, "priceText", "00000", anchor=3, max_chars=8, font=screen_font)
    look("buy", N["BuyButtonName"], BUY, "upgrade_buy", parent="panel")
    button(s, "buy", "upgrade_buy", "camera", "BuyUpgrade")
    look("buyLocked", N["BuyButtonLockedName"], BUY, "upgrade_buy_locked", z=0.1, shown=False, parent="panel")
    look("marker", N["SelectionMarkerName"], (lower_centre + GEAR_XS[0], MARKER_Y), "upgrade_marker",
         parent="panel")
    s.anchor("marker", LOWER_CENTRE, (GEAR_XS[0], MARKER_Y))

    prefab = lambda path_id: {"file": RESOURCES_FILE, "pathID": path_id}  # noqa: E731
    s.behaviour("camera", "M", "UpgradeScreen", upgradeCardPrefab=prefab(UPGRADE_CARD_PATH_ID),
                headerWidgetPrefab=prefab(HEADER_WIDGET_PATH_ID), gearCardPrefab=prefab(GEAR_CARD_PATH_ID),
                infoPopupPrefab=prefab(INFO_POPUP_PATH_ID))
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        children = ["@" + t["id"] for t in transforms if t["fields"].get("m_Father") == "@" + transform["id"]]
        if children:
            transform["fields"]["m_Children"] = children
    return s.document(externals=[{"path": "resources.assets"}])


def outputs():
    return {ART: art(), UPGRADE_PIP: upgrade_pip(), UPGRADE_CARD: upgrade_card(), GEAR_CARD: gear_card(),
            SCENE: scene()}


def main():
    write_outputs(outputs())


if __name__ == "__main__":
    main()
