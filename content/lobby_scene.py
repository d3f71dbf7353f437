#!/usr/bin/env python3
"""Writes the lobby from the tables below: its scene (content/scenes/Lobby.json, which the menu's rank button loads),
the prefabs the screen copies (content/resources/Widgets/StatRow.json, RosterEntry.json with the slot icons of
RosterSlotIcon.json, and BuildOverlay.json; the selection panel SelectionPanel.json with its cards SlotValueCard.json,
and the shop's ShopItemButton.json) and their placeholder art (content/art/lobby.json).

The scene is laid out on a 480 x 320 design screen: its toolkit camera fits it inside the screen, one design pixel a
world unit, the origin the lower left corner. The screen moves the tabs' objects to z 20 (shown) and -100 and puts
the roster entries and stat rows at tab B's depth less 2, so the camera stands at z -200, in front of all of them:
the tabs' looks tell which tab is shown. Every part is a child of the camera object, so the screen finds them by
name also while they are switched off. Every picture is a flat colour with an outline, most a label.

  python3 content/lobby_scene.py            rewrites the files
  python3 content/lobby_scene.py --check    fails when a committed file is not this script's output
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_panels import picture_art  # noqa: E402  the panels' helpers, beside this script
from fight_scene import Scene  # noqa: E402  the description helpers, beside this script
from loadout_scene import (  # noqa: E402  the loadout generator's helpers, beside this script
    NAMES, SPRITE_SHADER, collection, numbered, screen_camera, sprite, text, tile_item, write_outputs)
from upgrade_scene import button, font  # noqa: E402

SCENE = os.path.join("scenes", "Lobby.json")
ART = os.path.join("art", "lobby.json")
STAT_ROW = os.path.join("resources", "Widgets", "StatRow.json")
ROSTER_ENTRY = os.path.join("resources", "Widgets", "RosterEntry.json")
SLOT_ICON = os.path.join("resources", "Widgets", "RosterSlotIcon.json")
BUILD_OVERLAY = os.path.join("resources", "Widgets", "BuildOverlay.json")
SLOT_VALUE_CARD = os.path.join("resources", "Widgets", "SlotValueCard.json")
SELECTION_PANEL = os.path.join("resources", "Widgets", "SelectionPanel.json")
SHOP_BUTTON = os.path.join("resources", "Widgets", "ShopItemButton.json")
RESOURCES_FILE = 2
# The prefabs' roots in resources.assets, which the scene names.
STAT_ROW_PATH_ID = 809000
SLOT_ICON_PATH_ID = 809100
ROSTER_ENTRY_PATH_ID = 809200
BUILD_OVERLAY_PATH_ID = 809300
SLOT_VALUE_CARD_PATH_ID = 809400
SELECTION_PANEL_PATH_ID = 809500
SHOP_BUTTON_PATH_ID = 809600
UPGRADE_CARD_PATH_ID = 806000
HEADER_WIDGET_PATH_ID = 800100
INFO_POPUP_PATH_ID = 800200

DESIGN_WIDTH, DESIGN_HEIGHT = 480, 320
# The camera's distance behind the plane z 0; the parts' local z is their world z plus this.
DEPTH = 200
# The tabs' depths as the screen's start leaves them (A shown).
TAB_A_Z, TAB_OTHER_Z = 20, -100

N = NAMES
# The selection panel's root is a macro of the registry (its clone's name is joined from it).
N.setdefault("SelectionPanelRootName", __import__("re").search(
    r'#define GAME_NAMES_SELECTION_PANEL_ROOT "([^"]*)"',
    open(os.path.join(HERE, "..", "game", "names", "MenuNames.h")).read()).group(1))

# The pictures: name, size, colour, label (None: no label), label size.
STAT_PICTURES = [
    ("lobby_stat_back", 150, 40, "#2a3346", None, 0),
    ("lobby_stat_icon_a", 24, 24, "#e05050", "A", 12),
    ("lobby_stat_icon_b", 24, 24, "#50a0e0", "B", 12),
    ("lobby_stat_variant_1", 24, 24, "#60c060", "1", 12),
    ("lobby_stat_variant_2", 24, 24, "#c0c060", "2", 12),
    ("lobby_stat_variant_3", 24, 24, "#c060c0", "3", 12),
    ("lobby_stat_down", 18, 18, "#707888", "-", 12),
    ("lobby_stat_down_c", 18, 18, "#887078", "-", 12),
    ("lobby_stat_up", 18, 18, "#3f9a4c", "+", 12),
    ("lobby_stat_up_c", 18, 18, "#4c9a3f", "+", 12),
    ("lobby_stat_no_previous", 18, 18, "#303030", None, 0),
    ("lobby_stat_cannot_afford", 18, 18, "#c02828", "X", 10),
    ("lobby_stat_cannot_afford_c", 18, 18, "#a02848", "X", 10),
    ("lobby_stat_max", 18, 18, "#f08020", "M", 10),
]
STAT_BUTTONS = ("lobby_stat_down", "lobby_stat_down_c", "lobby_stat_up", "lobby_stat_up_c")
ENTRY_PICTURES = [
    ("lobby_entry_selected_a", 184, 56, "#f0d040", None, 0),
    ("lobby_entry_unselected_c", 184, 56, "#46506a", None, 0),
    ("lobby_entry_index_0", 14, 14, "#e04040", "1", 10),
    ("lobby_entry_index_1", 14, 14, "#40c040", "2", 10),
    ("lobby_entry_index_2", 14, 14, "#4060e0", "3", 10),
    ("lobby_entry_selected_b", 10, 40, "#f08020", None, 0),
    ("lobby_entry_selected_f", 10, 40, "#f08020", None, 0),
    ("lobby_entry_unselected_d", 10, 40, "#303848", None, 0),
    ("lobby_entry_unselected_e", 10, 40, "#303848", None, 0),
]
# The slot icons: the nine values' sprites by the registry's names, and the first sprite, which a name the
# collection lacks finds (the empty name an unknown value is shown by).
SLOT_SPRITES = [N["SlotValueSprite%d" % k] for k in range(1, 10)]
SLOT_COLOURS = ["#d04040", "#d08040", "#d0c040", "#80d040", "#40d080", "#40c0d0", "#4080d0", "#8040d0", "#d040c0"]
EMPTY_SLOT_PICTURE = "lobby_slot_empty"
SLOT_PICTURES = [(name, 40, 40, colour, str(k + 1), 16) for k, (name, colour) in
                 enumerate(zip(SLOT_SPRITES, SLOT_COLOURS))] + [(EMPTY_SLOT_PICTURE, 40, 40, "#202020", "?", 16)]
KIND_PICTURES = [
    ("lobby_slot_kind_0", 8, 8, "#ffffff", None, 0),
    ("lobby_slot_kind_1", 8, 8, "#f0c020", None, 0),
    ("lobby_slot_kind_2", 8, 8, "#f02020", None, 0),
]
OVERLAY_PICTURES = [("lobby_build_overlay", 160, 40, "#101018", "BUILDING", 14)]
SCREEN_PICTURES = [
    ("lobby_bar", 24, 10, "#40c0f0", None, 0),
    ("lobby_points_bar", 24, 9, "#f0c040", None, 0),
    ("lobby_tab_a_on", 56, 24, "#3070d0", "A", 12),
    ("lobby_tab_a_off", 56, 24, "#505868", "A", 12),
    ("lobby_tab_b_on", 56, 24, "#8040c0", "B", 12),
    ("lobby_tab_b_off", 56, 24, "#585068", "B", 12),
    ("lobby_tab_c_on", 56, 24, "#30a060", "C", 12),
    ("lobby_tab_c_off", 56, 24, "#506858", "C", 12),
    ("lobby_tab_d_on", 56, 24, "#c06030", "D", 12),
    ("lobby_tab_d_off", 56, 24, "#685850", "D", 12),
    ("lobby_back", 56, 22, "#707888", "BACK", 11),
    ("lobby_fight", 56, 22, "#c84030", "FIGHT", 11),
    ("lobby_level_up", 30, 18, "#3f9a4c", "UP", 10),
    ("lobby_reset", 40, 18, "#a08030", "RESET", 9),
    ("lobby_info", 18, 18, "#3050a0", "?", 11),
    ("lobby_shop_highlight", 80, 34, "#a0f0a0", None, 0),
    ("lobby_shop_marker", 12, 8, "#f0f0f0", None, 0),
    ("lobby_shop_buy", 40, 20, "#3f9a4c", "BUY", 10),
    ("lobby_shop_cannot_buy", 40, 20, "#7a2020", "BUY", 10),
    ("lobby_shop_buy_button", 44, 24, "#203020", None, 0),
]
SCREEN_BUTTONS = ("lobby_tab_a_off", "lobby_tab_b_off", "lobby_tab_c_off", "lobby_tab_d_off", "lobby_back",
                  "lobby_level_up", "lobby_reset", "lobby_info", "lobby_fight", "lobby_shop_buy_button")
FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-.:"

# The screen's layout (design pixels, the lower left corner the origin).
LEVEL_TEXT = (16, 268)
LEVEL_STAT_TEXT = (40, 268)
XP_BAR = (60, 268)           # the bar's left end, its middle height; the screen sizes it up to 193 wide
XP_TEXT = (156, 254)
PROFILE_VALUE_TEXT = (270, 268)
LEVEL_UP = (300, 268)
POINTS_TEXT_1 = (384, 226)
POINTS_BAR_1 = (412, 226)    # the points bars' left ends; the screen sizes them up to 57 wide
POINTS_TEXT_2 = (384, 210)
POINTS_BAR_2 = (412, 210)
RESET = (440, 190)
# The tab looks: each tab's on and off look at its place, the tab's look numbers as the screen pairs them
# (A 1 on / 2 off, B 7 / 8, C 5 / 6, D 3 / 4).
TAB_PLACES = {"A": (36, 226), "B": (96, 226), "C": (156, 226), "D": (216, 226)}
TAB_LOOKS = {"A": (1, 2), "B": (7, 8), "C": (5, 6), "D": (3, 4)}
INFO_BUTTONS = ((2, (262, 226)), (3, (286, 226)), (4, (310, 226)), (11, (334, 226)))
BACK = (36, 14)
FIGHT = (444, 14)
# The shop's container sits at the origin: its buttons' and marker's camera anchors place them against the camera's
# middle (240, 160), so their local places are the screen's: the buttons' offsets (-80 / 0 / 80, 35) put them on
# the row y 195 the screen makes them on.
SHOP = (0, 0)
SHOP_ANCHOR = 4
# The shop's parts against its container: three highlights behind the buttons, the selection marker below them (its
# anchor moved by the selection to 240 - 81, 240, 240 + 81), the buy looks.
SHOP_LOOKS = [("shopHighlight1", "ShopHighlight1Name", (160, 195, 2), "lobby_shop_highlight"),
              ("shopHighlight2", "ShopHighlight2Name", (240, 195, 2), "lobby_shop_highlight"),
              ("shopHighlight3", "ShopHighlight3Name", (320, 195, 2), "lobby_shop_highlight"),
              ("shopMarker", "SelectionMarkerName", (159, 169, -1), "lobby_shop_marker"),
              ("shopBuy", "ShopBuyLookName", (444, 250, 0), "lobby_shop_buy"),
              ("shopCannotBuy", "ShopCannotBuyLookName", (444, 250, 0), "lobby_shop_cannot_buy")]
SHOP_MARKER_Y = 9
SHOP_TEXTS = (("shopTitle", "ItemTitleTextName", (360, 252)), ("shopPrice", "ShopPriceTextName", (360, 241)))
# The buy button behind the buy looks.
SHOP_BUY_BUTTON = (444, 250, 1)

# The stat row's parts against its root, back to front.
STAT_PARTS = [
    ("Back", None, "lobby_stat_back", (0, 0, 1), True, True),
    ("IconA", "ItemAIconChild", "lobby_stat_icon_a", (-58, 0, 0), True, False),
    ("IconB", "ItemBIconChild", "lobby_stat_icon_b", (-58, 0, 0), True, False),
    ("IconV1", "VariantOneIconChild", "lobby_stat_variant_1", (-58, 0, 0), True, False),
    ("IconV2", "VariantTwoIconChild", "lobby_stat_variant_2", (-58, 0, 0), True, False),
    ("IconV3", "VariantThreeIconChild", "lobby_stat_variant_3", (-58, 0, 0), True, False),
    ("NoPrevious", "NoPreviousMarkChild", "lobby_stat_no_previous", (-34, 0, -0.1), True, False),
    ("Down", "DownButtonChild", "lobby_stat_down", (-34, 0, 0), True, True),
    ("DownC", "ItemCDownButtonChild", "lobby_stat_down_c", (-34, 0, 0), True, True),
    ("Up", "UpButtonChild", "lobby_stat_up", (60, 0, 0), True, True),
    ("UpC", "ItemCUpButtonChild", "lobby_stat_up_c", (60, 0, 0), True, True),
    ("CannotAfford", "CannotAffordMarkChild", "lobby_stat_cannot_afford", (60, 0, -0.1), True, False),
    ("CannotAffordC", "ItemCCannotAffordMarkChild", "lobby_stat_cannot_afford_c", (60, 0, -0.1), True, False),
    ("MaxLevel", "MaxLevelMarkChild", "lobby_stat_max", (60, 0, -0.2), True, False),
]
STAT_TEXTS = [("Previous", "PreviousPriceTextChild", (-12, 0, -0.1)),
              ("Current", "CurrentPriceTextChild", (12, 0, -0.1)),
              ("Next", "NextPriceTextChild", (36, 0, -0.1))]
# The roster entry's looks against its root: the field, the look's picture, its place, drawn as an unselected card
# (selected looks B and F off, so a card not yet selected reads unselected; the others the card's Init sets).
ENTRY_LOOKS = [
    ("indexLook0", "Index0", "lobby_entry_index_0", (-84, 20, -0.2), True),
    ("indexLook1", "Index1", "lobby_entry_index_1", (-84, 20, -0.2), True),
    ("indexLook2", "Index2", "lobby_entry_index_2", (-84, 20, -0.2), True),
    ("selectedLookA", "SelectedA", "lobby_entry_selected_a", (0, 0, 0.2), True),
    ("selectedLookB", "SelectedB", "lobby_entry_selected_b", (-86, -4, -0.1), False),
    ("unselectedLookC", "UnselectedC", "lobby_entry_unselected_c", (0, 0, 0.1), True),
    ("unselectedLookD", "UnselectedD", "lobby_entry_unselected_d", (-86, -4, -0.1), True),
    ("unselectedLookE", "UnselectedE", "lobby_entry_unselected_e", (86, -4, -0.1), True),
    ("selectedLookF", "SelectedF", "lobby_entry_selected_f", (86, -4, -0.1), False),
]
ENTRY_WIDTH, ENTRY_HEIGHT = 184, 56
# The icon row's anchor: icon i at its x + 55 i, 5 nearer the camera.
ICON_ANCHOR = (-55, 0, -1)
ICON_SIZE = 40
KIND_PLACES = [(-14, -14, -0.1), (0, -14, -0.1), (14, -14, -0.1)]
NUMBER_TEXT = (12, 12, -0.1)
LOWER_LEFT = 0

# The selection panel's cards: each look its own colour, at its place against the card's middle (local z: less is
# nearer the camera). The card is 130 x 100; the panel puts its cards 143 and 107 apart.
CARD_PICTURES = [
    ("card_frame_normal", 130, 100, "#34405a", None, 0),
    ("card_frame_current", 130, 100, "#b08a20", None, 0),
    ("card_glow_a", 122, 8, "#fff080", None, 0),
    ("card_glow_b", 122, 8, "#80fff0", None, 0),
    ("card_locked_a", 46, 46, "#181818", "X", 16),
    ("card_locked_b", 24, 24, "#9a9aa6", None, 0),
    ("card_used_up", 60, 18, "#8a4a10", "USED", 9),
    ("card_kind_0", 10, 10, "#ffffff", None, 0),
    ("card_kind_1", 10, 10, "#f0c020", None, 0),
    ("card_kind_2", 10, 10, "#f02020", None, 0),
    ("card_extra", 10, 10, "#20d0f0", None, 0),
    ("card_too_dear_overlay", 122, 10, "#d01878", None, 0),
    ("card_affordable", 16, 16, "#30c050", None, 0),
    ("card_too_dear", 16, 16, "#6a1010", None, 0),
    ("card_info", 16, 16, "#3050a0", "?", 10),
    ("card_choose", 50, 16, "#3f9a4c", "TAKE", 9),
]
CARD_COLLIDERS = ("card_choose",)
# The card's looks: field, object name, picture, place.
CARD_LOOKS = [
    ("frameNormal", "FrameNormal", "card_frame_normal", (0, 0, 0.5)),
    ("frameCurrent", "FrameCurrent", "card_frame_current", (0, 0, 0.4)),
    ("lockedMarkA", "LockedA", "card_locked_a", (-36, 10, -0.5)),
    ("lockedMarkB", "LockedB", "card_locked_b", (40, 0, -0.5)),
    ("usedUpMark", "UsedUp", "card_used_up", (0, -20, -0.6)),
    ("kindMark0", "Kind0", "card_kind_0", (-54, -20, -0.3)),
    ("kindMark1", "Kind1", "card_kind_1", (-42, -20, -0.3)),
    ("kindMark2", "Kind2", "card_kind_2", (-30, -20, -0.3)),
    ("extraMark", "Extra", "card_extra", (-18, -20, -0.3)),
    ("currentGlowA", "GlowA", "card_glow_a", (0, 45, -0.1)),
    ("chooseButton", "Choose", "card_choose", (15, -36, -0.3)),
    ("currentGlowB", "GlowB", "card_glow_b", (0, -45, -0.1)),
    ("tooDearOverlay", "TooDearOverlay", "card_too_dear_overlay", (0, 24, -0.6)),
    ("affordableLook", "Affordable", "card_affordable", (55, -30, -0.3)),
    ("tooDearLook", "TooDear", "card_too_dear", (55, -30, -0.31)),
]
CARD_INFO = ("Info", (54, 38, -0.3))
CARD_ICON = (-36, 10, -0.2)
CARD_TEXTS = [("nameText", "Name", (16, 30, -0.3)), ("remainingText", "Remaining", (30, 10, -0.3)),
              ("costText", "Cost", (30, -8, -0.3))]
CARD_CHARACTERS = FONT_CHARACTERS

# The selection panel against its root (instantiated at (0, 0, 5); its cards at z 2): the backdrop behind the cards,
# the entry marks, the points text and bar, the close and info buttons in front.
PANEL_PICTURES = [
    ("panel_backdrop", 480, 320, "#0c1020", None, 0),
    ("panel_entry_mark_1", 14, 14, "#e04040", "1", 10),
    ("panel_entry_mark_2", 14, 14, "#40c040", "2", 10),
    ("panel_entry_mark_3", 14, 14, "#4060e0", "3", 10),
    ("panel_points_bar", 24, 9, "#f0c040", None, 0),
    ("lobby_panel_close", 40, 20, "#a03030", "CLOSE", 9),
    ("panel_info", 18, 18, "#3050a0", "?", 11),
]
PANEL_BUTTONS = ("lobby_panel_close", "panel_info")
PANEL_BACKDROP = (240, 160, 10)
PANEL_MARKS = [("EntryMarkChild%d" % k, "panel_entry_mark_%d" % k, (16 + 16 * k, 304, -10)) for k in (1, 2, 3)]
PANEL_POINTS_TEXT = (120, 304, -10)
PANEL_POINTS_BAR = (150, 304, -10)  # its left end; the panel sizes it up to 57 wide
PANEL_CLOSE = (444, 304, -10)
PANEL_INFO = (410, 304, -10)
PANEL_VIEW = 320.0

# The shop button: its highlight, the item's icon (the registry's three shop sprites after the empty one, which an
# unknown item finds), the three time marks and the timer text; the UI item over it taps OnTap. Its anchor pins it
# to the camera's middle; its Setup sets the item's offset.
SHOP_BUTTON_PICTURES = [
    ("shop_button_back", 66, 30, "#2a3346", None, 0),
    ("shop_button_highlight", 62, 4, "#a0f0a0", None, 0),
    ("shop_long_time", 8, 8, "#40c0f0", None, 0),
    ("shop_short_time", 8, 8, "#f0c040", None, 0),
    ("shop_ending", 8, 8, "#f04040", None, 0),
]
SHOP_ICON_PICTURES = [("shop_item_empty", 24, 24, "#202020", "?", 12)] + [
    (N["ShopItemSprite%d" % k], 24, 24, colour, str(k), 12)
    for k, colour in ((1, "#e08040"), (2, "#40a0e0"), (3, "#a040e0"))]
SHOP_BUTTON_WIDTH, SHOP_BUTTON_HEIGHT = 66, 30
SHOP_BUTTON_PARTS = [("Back", None, "shop_button_back", (0, 0, 0.2)),
                     ("Highlight", "HighlightChild", "shop_button_highlight", (0, 13, -0.1)),
                     ("LongTime", "LongTimeMarkChild", "shop_long_time", (-26, 6, -0.1)),
                     ("ShortTime", "ShortTimeMarkChild", "shop_short_time", (-26, -2, -0.1)),
                     ("Ending", "EndingMarkChild", "shop_ending", (-26, -10, -0.1))]
SHOP_ICON = (-10, 4, -0.1)
SHOP_TIMER = (12, -8, -0.1)


def slot_pictures():
    return SLOT_PICTURES + KIND_PICTURES


def art():
    return {"images": picture_art(STAT_PICTURES + ENTRY_PICTURES + slot_pictures() + OVERLAY_PICTURES +
                                  SCREEN_PICTURES + CARD_PICTURES + PANEL_PICTURES + SHOP_BUTTON_PICTURES +
                                  SHOP_ICON_PICTURES)["images"]}


def stat_row():
    s = Scene(prefix="lsr")
    s.game_object("lsrRoot", N["StatRowRootName"])
    looks = collection(s, "lsrLooks", "StatRowLooks", STAT_PICTURES, colliders=STAT_BUTTONS)
    s.by_id["lsrLooksT"]["fields"]["m_Father"] = "@lsrRootT"
    row_font = font(s, "lsrFont", "StatRowFont")
    for part, constant, pic, at, active, shown in STAT_PARTS:
        key_name = "lsr" + part
        s.game_object(key_name, N[constant] if constant else part, parent="lsrRoot", at=at, active=active)
        sprite(s, key_name, STAT_PICTURES, pic, looks, shown=shown)
    for pic, message in (("lobby_stat_down", "Lower"), ("lobby_stat_down_c", "Lower"), ("lobby_stat_up", "Raise"),
                         ("lobby_stat_up_c", "Raise")):
        owner = {"lobby_stat_down": "lsrDown", "lobby_stat_down_c": "lsrDownC", "lobby_stat_up": "lsrUp",
                 "lobby_stat_up_c": "lsrUpC"}[pic]
        button(s, owner, pic, "lsrRoot", message)
    for part, constant, at in STAT_TEXTS:
        s.game_object("lsr" + part, N[constant], parent="lsrRoot", at=at)
        text(s, "lsr" + part, "0", max_chars=8, font=row_font)
    # The anchor names no camera in the prefab: the row stays where the screen makes it.
    s.behaviour("lsrRoot", "K", "sp2dCameraAnchor", "Game", anchor=LOWER_LEFT, offset={"x": 404, "y": 0})
    s.behaviour("lsrRoot", "W", "StatRow", entryIndex=0, buttonsEnabled=True)
    return numbered(s, STAT_ROW_PATH_ID)


def slot_collection(s, key_name, name):
    """The slot icons' sprites by the registry's names after the empty one: a name the collection lacks (the empty
    name an unknown value is shown by) finds the first."""
    s.game_object(key_name, name)
    s.behaviour(key_name, "C", "sp2dSpriteCollectionData", "Game")
    sprites = [(EMPTY_SLOT_PICTURE, EMPTY_SLOT_PICTURE)] + [(p[0], p[0]) for p in SLOT_PICTURES[:9]]
    sprites += [(p[0], p[0]) for p in KIND_PICTURES]
    s.by_id[key_name + "C"]["spriteCollection"] = {
        "name": name, "atlas": key_name + "Atlas", "material": key_name + "Material", "shader": SPRITE_SHADER,
        "sizing": "pixels", "padding": 2,
        "sprites": [{"name": sprite_name, "image": "art/%s.png" % picture, "anchor": 4,
                     "collider": "none"}
                    for sprite_name, picture in sprites]}
    return "@" + key_name + "C", [name for name, _ in sprites]


def slot_icon():
    s = Scene(prefix="lsi")
    s.game_object("lsiRoot", N["RosterSlotIconRootName"])
    looks, names = slot_collection(s, "lsiLooks", "RosterSlotIconLooks")
    s.by_id["lsiLooksT"]["fields"]["m_Father"] = "@lsiRootT"
    icon_font = font(s, "lsiFont", "RosterSlotIconFont")

    def look(key_name, name, sprite_name, at, shown=True):
        s.game_object(key_name, name, parent="lsiRoot", at=at)
        s.component(key_name, "F", "MeshFilter", {})
        s.component(key_name, "R", "MeshRenderer", {"m_Enabled": shown})
        s.behaviour(key_name, "S", "sp2dSprite", "Game", sourceCollection=looks,
                    spriteIndex=names.index(sprite_name), tint={"r": 1, "g": 1, "b": 1, "a": 1},
                    spriteScale={"x": 1, "y": 1, "z": 1})

    # The icon shows the empty name's sprite until its Setup names a value.
    look("lsiIcon", N["SlotIconSpriteChild"], EMPTY_SLOT_PICTURE, (0, 0, 0))
    s.game_object("lsiNumber", "Number", parent="lsiRoot", at=NUMBER_TEXT)
    text(s, "lsiNumber", "0", max_chars=6, font=icon_font)
    for k, place in enumerate(KIND_PLACES):
        look("lsiKind%d" % k, "Kind%d" % k, "lobby_slot_kind_%d" % k, place, shown=False)
    tile_item(s, "lsiRoot", ICON_SIZE)
    s.behaviour("lsiRoot", "W", "RosterSlotIcon", numberText="@lsiNumber", kindMark0="@lsiKind0",
                kindMark1="@lsiKind1", kindMark2="@lsiKind2", kind=0, entryIndex=0, position=0, buttonsEnabled=True)
    return numbered(s, SLOT_ICON_PATH_ID)


def roster_entry():
    s = Scene(prefix="lre")
    s.game_object("lreRoot", "RosterEntry")
    looks = collection(s, "lreLooks", "RosterEntryLooks", ENTRY_PICTURES)
    s.by_id["lreLooksT"]["fields"]["m_Father"] = "@lreRootT"
    fields = {}
    for field, name, pic, at, active in ENTRY_LOOKS:
        key_name = "lre" + name
        s.game_object(key_name, name, parent="lreRoot", at=at, active=active)
        sprite(s, key_name, ENTRY_PICTURES, pic, looks)
        fields[field] = "@" + key_name
    s.game_object("lreIconAnchor", "IconAnchor", parent="lreRoot", at=ICON_ANCHOR)
    tile_item(s, "lreRoot", ENTRY_WIDTH)
    s.by_id["lreRootB"]["fields"]["m_Size"] = {"x": ENTRY_WIDTH, "y": ENTRY_HEIGHT, "z": 1}
    # The anchor names no camera in the prefab: the entry stays where the screen makes it.
    s.behaviour("lreRoot", "K", "sp2dCameraAnchor", "Game", anchor=LOWER_LEFT, offset={"x": 142, "y": 0})
    s.behaviour("lreRoot", "W", "RosterEntry", iconPrefab="@lsiRoot", iconAnchor="@lreIconAnchor", index=0,
                buttonsEnabled=True, **fields)
    return numbered(s, ROSTER_ENTRY_PATH_ID)


def build_overlay():
    s = Scene(prefix="lbo")
    s.game_object("lboRoot", "BuildOverlay")
    looks = collection(s, "lboLooks", "BuildOverlayLooks", OVERLAY_PICTURES)
    s.by_id["lboLooksT"]["fields"]["m_Father"] = "@lboRootT"
    s.game_object("lboPanel", "Panel", parent="lboRoot", at=(240, 160, -150))
    sprite(s, "lboPanel", OVERLAY_PICTURES, "lobby_build_overlay", looks)
    return numbered(s, BUILD_OVERLAY_PATH_ID)


def slot_value_card():
    s = Scene(prefix="lsv")
    s.game_object("lsvRoot", N["SlotValueCardRootName"])
    looks = collection(s, "lsvLooks", "SlotValueCardLooks", CARD_PICTURES, colliders=CARD_COLLIDERS)
    s.by_id["lsvLooksT"]["fields"]["m_Father"] = "@lsvRootT"
    icons, icon_names = slot_collection(s, "lsvIcons", "SlotValueCardIcons")
    s.by_id["lsvIconsT"]["fields"]["m_Father"] = "@lsvRootT"
    card_font = font(s, "lsvFont", "SlotValueCardFont", characters=CARD_CHARACTERS)
    fields = {}
    for field, name, pic, place in CARD_LOOKS:
        s.game_object("lsv" + name, name, parent="lsvRoot", at=place)
        sprite(s, "lsv" + name, CARD_PICTURES, pic, looks)
        fields[field] = "@lsv" + name
    button(s, "lsvChoose", "card_choose", "lsvRoot", "Choose")
    # The info button's collider, which every refresh switches off.
    name, place = CARD_INFO
    s.game_object("lsv" + name, name, parent="lsvRoot", at=place)
    sprite(s, "lsv" + name, CARD_PICTURES, "card_info", looks)
    s.component("lsv" + name, "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": False,
                                                  "m_Size": {"x": 16, "y": 16, "z": 1},
                                                  "m_Center": {"x": 0, "y": 0, "z": 0}})
    fields["infoButton"] = "@lsv" + name
    s.game_object("lsvIcon", N["CardIconChild"], parent="lsvRoot", at=CARD_ICON)
    s.component("lsvIcon", "F", "MeshFilter", {})
    s.component("lsvIcon", "R", "MeshRenderer", {"m_Enabled": True})
    s.behaviour("lsvIcon", "S", "sp2dSprite", "Game", sourceCollection=icons,
                spriteIndex=icon_names.index(EMPTY_SLOT_PICTURE), tint={"r": 1, "g": 1, "b": 1, "a": 1},
                spriteScale={"x": 1, "y": 1, "z": 1})
    for field, name, place in CARD_TEXTS:
        s.game_object("lsv" + name, name, parent="lsvRoot", at=place)
        text(s, "lsv" + name, "", max_chars=24, font=card_font)
        fields[field] = "@lsv" + name
    s.behaviour("lsvRoot", "W", "SlotValueCard", canChoose=True, kind=0, **fields)
    return numbered(s, SLOT_VALUE_CARD_PATH_ID)


def selection_panel():
    s = Scene(prefix="lsp")
    s.game_object("lspRoot", N["SelectionPanelRootName"])
    looks = collection(s, "lspLooks", "SelectionPanelLooks", PANEL_PICTURES, colliders=PANEL_BUTTONS)
    s.by_id["lspLooksT"]["fields"]["m_Father"] = "@lspRootT"
    panel_font = font(s, "lspFont", "SelectionPanelFont")
    s.game_object("lspBackdrop", "Backdrop", parent="lspRoot", at=PANEL_BACKDROP)
    sprite(s, "lspBackdrop", PANEL_PICTURES, "panel_backdrop", looks)
    for constant, pic, place in PANEL_MARKS:
        s.game_object("lsp" + constant, N[constant], parent="lspRoot", at=place)
        sprite(s, "lsp" + constant, PANEL_PICTURES, pic, looks)
    s.game_object("lspPoints", "Points", parent="lspRoot", at=PANEL_POINTS_TEXT)
    text(s, "lspPoints", "0", max_chars=8, font=panel_font)
    s.game_object("lspBar", "PointsBar", parent="lspRoot", at=PANEL_POINTS_BAR)
    sprite(s, "lspBar", PANEL_PICTURES, "panel_points_bar", looks, cls="sp2dSlicedSprite",
           panelSize={"x": 0, "y": 9}, anchorPoint=3, edgeLeft=0.2, edgeBottom=0.2, edgeRight=0.2, edgeTop=0.2)
    s.game_object("lspGrid", "Grid", parent="lspRoot", at=(0, 0, 0))
    s.game_object("lspScroll", N["ScrollAreaObjectName"], parent="lspRoot", at=(0, 0, 0))
    s.behaviour("lspScroll", "A", "sp2dUIScrollableArea", "Game", contentLength=8 * 107.0, visibleLength=PANEL_VIEW,
                contentObject="@lspGrid", scrollbar=None, backgroundItem=None, axis=1, allowSwipe=False,
                allowWheel=False)
    for key_name, name, place, pic, message in (("lspClose", "CloseButton", PANEL_CLOSE, "lobby_panel_close", "CloseButton"),
                                                ("lspInfo", "InfoButton", PANEL_INFO, "panel_info", "OpenInfo")):
        s.game_object(key_name, name, parent="lspRoot", at=place)
        sprite(s, key_name, PANEL_PICTURES, pic, looks)
        button(s, key_name, pic, "lspRoot", message)
    s.behaviour("lspRoot", "W", "SelectionPanel", cardPrefab="@lsvRoot", pointsText="@lspPoints",
                pointsBar="@lspBar", infoPopupPrefab="@infoPopup", grid="@lspGrid", backdrop="@lspBackdrop",
                scrollArea="@lspScroll", inputEnabled=True)
    return numbered(s, SELECTION_PANEL_PATH_ID)


def shop_button():
    s = Scene(prefix="lsb")
    s.game_object("lsbRoot", N["ShopItemButtonRootName"])
    looks = collection(s, "lsbLooks", "ShopItemButtonLooks", SHOP_BUTTON_PICTURES)
    s.by_id["lsbLooksT"]["fields"]["m_Father"] = "@lsbRootT"
    icons = collection(s, "lsbIcons", "ShopItemButtonIcons", SHOP_ICON_PICTURES)
    s.by_id["lsbIconsT"]["fields"]["m_Father"] = "@lsbRootT"
    button_font = font(s, "lsbFont", "ShopItemButtonFont")
    for part_name, constant, pic, place in SHOP_BUTTON_PARTS:
        key_name = "lsb" + part_name
        s.game_object(key_name, N[constant] if constant else part_name, parent="lsbRoot", at=place)
        sprite(s, key_name, SHOP_BUTTON_PICTURES, pic, looks)
    s.game_object("lsbIcon", N["ShopIconSpriteChild"], parent="lsbRoot", at=SHOP_ICON)
    sprite(s, "lsbIcon", SHOP_ICON_PICTURES, "shop_item_empty", icons)
    s.game_object("lsbTimer", N["TimerTextChild"], parent="lsbRoot", at=SHOP_TIMER)
    text(s, "lsbTimer", "", max_chars=12, font=button_font)
    tile_item(s, "lsbRoot", SHOP_BUTTON_WIDTH)
    s.by_id["lsbRootB"]["fields"]["m_Size"] = {"x": SHOP_BUTTON_WIDTH, "y": SHOP_BUTTON_HEIGHT, "z": 1}
    # Its camera comes from the lobby's UI camera on its start-up.
    s.behaviour("lsbRoot", "K", "sp2dCameraAnchor", "Game", anchor=SHOP_ANCHOR, offset={"x": 0, "y": 35})
    s.behaviour("lsbRoot", "W", "ShopItemButton", threshold=3600, selectable=True)
    return numbered(s, SHOP_BUTTON_PATH_ID)


def at(place, z=0):
    return (place[0], place[1], DEPTH + z)


def scene():
    s = Scene()
    screen_camera(s, N["UiCameraName"], (0.1, 0.12, 0.18), depth=DEPTH)
    looks = collection(s, "looks", "LobbyLooks", SCREEN_PICTURES, colliders=SCREEN_BUTTONS)
    screen_font = font(s, "font", "LobbyFont")

    def part(key_name, name, place, z=0, active=True):
        return s.game_object(key_name, name, parent="camera", at=at(place, z), active=active)

    def look(key_name, name, place, pic, z=0, active=True, shown=True):
        part(key_name, name, place, z, active)
        sprite(s, key_name, SCREEN_PICTURES, pic, looks, shown=shown)

    def bar(key_name, name, place, pic, height):
        part(key_name, name, place, z=10)
        sprite(s, key_name, SCREEN_PICTURES, pic, looks, cls="sp2dSlicedSprite", panelSize={"x": 0, "y": height},
               anchorPoint=3, edgeLeft=0.2, edgeBottom=0.2, edgeRight=0.2, edgeTop=0.2)

    # The level display: the level, its stat, the experience bar growing right from its left end, its text, the
    # profile's value and the level-up button.
    part("level", N["LevelTextName"], LEVEL_TEXT, z=10)
    text(s, "level", "00", font=screen_font)
    part("levelStat", N["LevelStatTextName"], LEVEL_STAT_TEXT, z=10)
    text(s, "levelStat", "0", font=screen_font)
    bar("xpBar", N["XpBarName"], XP_BAR, "lobby_bar", 10)
    part("xpText", N["XpTextName"], XP_TEXT, z=10)
    text(s, "xpText", "", font=screen_font)
    part("profileValue", N["ProfileValueTextName"], PROFILE_VALUE_TEXT, z=10)
    text(s, "profileValue", "0", max_chars=12, font=screen_font)
    look("levelUp", "LevelUpButton", LEVEL_UP, "lobby_level_up", z=10)
    button(s, "levelUp", "lobby_level_up", "camera", "LevelUp")

    # The points budget: two texts and two bars, and the reset button.
    for k, (text_place, bar_place) in enumerate(((POINTS_TEXT_1, POINTS_BAR_1), (POINTS_TEXT_2, POINTS_BAR_2)), 1):
        part("pointsText%d" % k, N["PointsTextName%d" % k], text_place, z=10)
        text(s, "pointsText%d" % k, "0", max_chars=8, font=screen_font)
        bar("pointsBar%d" % k, N["PointsBarName%d" % k], bar_place, "lobby_points_bar", 9)
    look("reset", "ResetButton", RESET, "lobby_reset", z=10)
    button(s, "reset", "lobby_reset", "camera", "ResetPoints")

    # The tab looks: the off look taps to its tab, the on look (nearer the camera) shows which is shown; all active
    # at the start, as the screen finds them by name then.
    for tab in "ABCD":
        low = tab.lower()
        on, off = TAB_LOOKS[tab]
        look("tabLook%d" % off, N["LobbyTabLook%d" % off], TAB_PLACES[tab], "lobby_tab_%s_off" % low, z=10)
        button(s, "tabLook%d" % off, "lobby_tab_%s_off" % low, "camera", "ShowTab" + tab)
        look("tabLook%d" % on, N["LobbyTabLook%d" % on], TAB_PLACES[tab], "lobby_tab_%s_on" % low, z=9)
    for page, place in INFO_BUTTONS:
        look("info%d" % page, "InfoButton%d" % page, place, "lobby_info", z=10)
        button(s, "info%d" % page, "lobby_info", "camera", "OpenInfoPopup%d" % page)
    look("back", "BackButton", BACK, "lobby_back", z=10)
    button(s, "back", "lobby_back", "camera", "SaveAndExit")
    look("fight", "FightButton", FIGHT, "lobby_fight", z=10)
    button(s, "fight", "lobby_fight", "camera", "StartFight")

    # The tabs' objects at the origin: tab A holds the upgrade cards, which their anchors place; the screen sets
    # their depths. The shop's container (filled by the shop) below tab D.
    for tab in "ABCD":
        part("tab" + tab, N["LobbyTab%sName" % tab], (0, 0), z=(TAB_A_Z if tab == "A" else TAB_OTHER_Z))
    s.game_object("shop", N["LobbyShopObjectName"], parent="tabD", at=(SHOP[0], SHOP[1], 0))
    # The shop's parts, switched off: the shop that fills the container shows them.
    for key_name, name, place, pic in SHOP_LOOKS:
        s.game_object(key_name, N[name], parent="shop", at=place, active=False)
        sprite(s, key_name, SCREEN_PICTURES, pic, looks)
    s.behaviour("shopMarker", "K", "sp2dCameraAnchor", "Game", anchor=SHOP_ANCHOR,
                offset={"x": -81, "y": SHOP_MARKER_Y}, toolkitCamera="@cameraS")
    s.by_id["shopMarker"]["fields"]["m_IsActive"] = True
    for key_name, name, place in SHOP_TEXTS:
        s.game_object(key_name, N[name], parent="shop", at=(place[0], place[1], 0))
        text(s, key_name, "", max_chars=16, font=screen_font)
    s.game_object("shopBuyButton", "BuyButton", parent="shop", at=SHOP_BUY_BUTTON)
    sprite(s, "shopBuyButton", SCREEN_PICTURES, "lobby_shop_buy_button", looks)
    button(s, "shopBuyButton", "lobby_shop_buy_button", "camera", "BuyShopItem")
    # The points pool: its budget, and the parent of the roster entries and stat rows the screen makes.
    part("pool", N["PointsPoolObjectName"], (0, 0))
    s.behaviour("pool", "P", "LoadoutBudget")

    prefab = lambda path_id: {"file": RESOURCES_FILE, "pathID": path_id}  # noqa: E731
    s.behaviour("camera", "M", "LobbyScreen", upgradeCardPrefab=prefab(UPGRADE_CARD_PATH_ID),
                headerWidgetPrefab=prefab(HEADER_WIDGET_PATH_ID), buildOverlayPrefab=prefab(BUILD_OVERLAY_PATH_ID),
                infoPopupPrefab=prefab(INFO_POPUP_PATH_ID), rosterEntryPrefab=prefab(ROSTER_ENTRY_PATH_ID),
                statRowPrefab=prefab(STAT_ROW_PATH_ID), selectedRosterIndex=0,
                selectionPanelPrefab=prefab(SELECTION_PANEL_PATH_ID), shopButtonPrefab=prefab(SHOP_BUTTON_PATH_ID),
                shopContainer="@shop")
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        children = ["@" + t["id"] for t in transforms if t["fields"].get("m_Father") == "@" + transform["id"]]
        if children:
            transform["fields"]["m_Children"] = children
    return s.document(externals=[{"path": "resources.assets"}])


def outputs():
    return {ART: art(), STAT_ROW: stat_row(), SLOT_ICON: slot_icon(), ROSTER_ENTRY: roster_entry(),
            BUILD_OVERLAY: build_overlay(), SCENE: scene(), SLOT_VALUE_CARD: slot_value_card(),
            SELECTION_PANEL: selection_panel(), SHOP_BUTTON: shop_button()}


def main():
    write_outputs(outputs())


if __name__ == "__main__":
    main()
