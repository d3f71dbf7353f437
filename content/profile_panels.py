#!/usr/bin/env python3
"""Writes the menu's profile panel and its two ranking panels from the tables below: their objects in the menu
scene (content/scenes/Menu.json, the objects whose ids start with PREFIX, replaced in place so the scene's other
objects stay as they are), the row prefabs the panels copy (content/resources/Widgets/Ranking/: the standings row,
the rivals row with its icon anchor, the tier row and the item icon set), the looks they share (a sprite collection
with six item icons and a toolkit font) and their placeholder art (content/art/ranking.json).

The menu's toolkit camera shows world units as the 960 x 640 screen's pixels, the origin at the lower left corner.
The profile panel is parked at z -100 (the camera's own plane, so nothing of it is drawn) and shown at z 0, its
parts in front of the menu's buttons. The ranking panels start switched off; the profile's buttons switch one on.
A list's rows and a ladder's tier rows stand where the ranking panel puts them in world units; the list area's and
the ladder area's top-left corners are where their drag scrollers compare touches (in points).

  python3 content/profile_panels.py            rewrites the files
  python3 content/profile_panels.py --check    fails when a committed file is not this script's output
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fight_panels import picture_art, write_or_check  # noqa: E402  the panels' helpers, beside this script
from fight_scene import Scene  # noqa: E402  the description helpers, beside this script

ART = os.path.join("art", "ranking.json")
FOLDER = os.path.join("resources", "Widgets", "Ranking")
MENU = os.path.join("scenes", "Menu.json")
PREFIX = "pp"
# The menu scene's placeholders of the names the panels now carry.
PLACEHOLDERS = ["place%d" % i for i in range(6)]
SPRITE_SHADER = {"file": 1, "pathID": 10753}
# resources.assets is the menu scene's second external.
RESOURCES = 2
FIRST_PATH_ID = {"RankingLooks": 801000, "StandingRow": 802000, "RivalRow": 803000, "LeagueTierRow": 804000,
                 "ItemIconSet": 805000}
INFO_POPUP_PATH_ID = 800200

# The pictures: name, size, colour, label (None: none), label size. Each look its own colour.
PICTURES = [
    ("pp_profile_box", 250, 560, "#1d4f5c", None, 0),
    ("pp_badge", 44, 44, "#d03030", None, 0),
    ("pp_help", 300, 60, "#5a2a7a", "HELP SHOWN", 20),
    ("pp_expiry_active", 120, 40, "#2ea043", "ACTIVE", 16),
    ("pp_expiry_expired", 120, 40, "#7a7a7a", "EXPIRED", 16),
    ("pp_button_ranking_a", 150, 50, "#2a6fd0", "STANDINGS", 16),
    ("pp_button_ranking_b", 150, 50, "#b0602a", "RIVALS", 16),
    ("pp_button_match", 150, 50, "#3f9a4c", "MATCH", 16),
    ("pp_button_close", 150, 50, "#707070", "CLOSE", 16),
    ("pp_button_help", 60, 50, "#5a2a7a", "?", 20),
    ("pp_ranking_a_box", 900, 600, "#16324f", None, 0),
    ("pp_ranking_b_box", 900, 600, "#4f2a16", None, 0),
    ("pp_button_back", 130, 46, "#707070", "BACK", 16),
    ("pp_button_info", 60, 46, "#2a8a8a", "i", 20),
    ("pp_marker", 40, 30, "#f0d040", None, 0),
    ("pp_standing_box", 380, 70, "#3a78b0", None, 0),
    ("pp_up", 24, 24, "#30c040", None, 0),
    ("pp_down", 24, 24, "#c04030", None, 0),
    ("pp_rival_box", 420, 100, "#a06a30", None, 0),
    ("pp_challenge", 110, 40, "#d02a70", "FIGHT", 16),
    ("pp_challenge_group", 30, 30, "#ff80b0", None, 0),
    ("pp_no_challenge_a", 30, 30, "#505050", None, 0),
    ("pp_no_challenge_b", 30, 30, "#606060", None, 0),
    ("pp_tier_look_a", 200, 30, "#2c5d8a", None, 0),
    ("pp_tier_look_b", 200, 30, "#8a5d2c", None, 0),
    ("pp_tier_own_a", 8, 30, "#80c0ff", None, 0),
    ("pp_tier_own_b", 8, 30, "#ffc080", None, 0),
    ("pp_tier_hide", 8, 30, "#203040", None, 0),
    ("pp_medal_1", 20, 20, "#ffd700", None, 0),
    ("pp_medal_2", 20, 20, "#c0c0c0", None, 0),
    ("pp_medal_3", 20, 20, "#cd7f32", None, 0),
    ("pp_medal_other", 20, 20, "#6080a0", None, 0),
] + [("pp_icon_%d" % i, 36, 36, colour, None, 0)
     for i, colour in enumerate(["#e6194b", "#3cb44b", "#ffe119", "#4363d8", "#f58231", "#911eb4"], 1)]
PICTURE_NAMES = [picture[0] for picture in PICTURES]
# Pictures a button shows: their sprites carry a box collider for the UI manager's picks.
BUTTON_PICTURES = {"pp_button_ranking_a", "pp_button_ranking_b", "pp_button_match", "pp_button_close",
                   "pp_button_help", "pp_button_back", "pp_button_info", "pp_challenge"}
FONT_CHARACTERS = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,!?'-:()/+#%_"

# The profile panel: its root's place, the five texts by the registry's names and the buttons with their messages.
PROFILE_AT = (480, 320, -100)
# The help popup opens over the screen's middle (its prefab's place), in front of the panel's depth: the panel's box
# and texts keep to the left column and its buttons to the right one, clear of it.
PROFILE_BOX_AT = (-345, 0)
PROFILE_TEXTS = [("PlayerNameText", -345, 230), ("ProfilePointsText", -345, 170), ("ProfileValueBText", -345, 120),
                 ("ProfileValue5Text", -345, 70), ("ProfileValue6Text", -345, 20)]
PROFILE_BADGE_AT = (-260, 255)
PROFILE_INFO_AT = (0, -200)
PROFILE_BUTTONS = [("RankingAButton", 340, 200, "pp_button_ranking_a", "OpenRankingA"),
                   ("RankingBButton", 340, 120, "pp_button_ranking_b", "OpenRankingB"),
                   ("MatchButton", 340, 40, "pp_button_match", "FindMatch"),
                   ("ProfileCloseButton", 340, -40, "pp_button_close", "Close"),
                   ("ProfileHelpButton", 340, -140, "pp_button_help", "OpenHelp")]
# The timed entry the expiry indicator looks at (the registry's), and its two objects.
EXPIRY_ENTRY = re.search(r'TEXT\(ExpiryEntryName, "([^"]+)"',
                         open(os.path.join(HERE, "..", "game", "names", "MenuNames.h")).read()).group(1)
EXPIRY_AT = (340, -220)

# The ranking panels: mode, the list area's and ladder's places (world units), the list's window and the ladder's.
LIST_AT = (220, 300, -3)
LIST_VIEW = (300, 60)
LADDER_AT = (700, 320, -3)
LADDER_SCROLL_AT = (722, 200, -3)
LADDER_VIEW = (240, 320)
# The own value, the way back and the information button along the top, right of the menu's currency header.
VALUE_AT = (700, 600, -2)
BACK_AT = (540, 600, -2)
INFO_AT = (880, 600, -2)
RANKING_PANELS = [("RankingPanelA", True, "pp_ranking_a_box", "StandingRow"),
                  ("RankingPanelB", False, "pp_ranking_b_box", "RivalRow")]


def collection(key):
    return {"name": "RankingLooks" if key == "ppLooksC" else "ProfileLooks", "atlas": key + "Atlas",
            "material": key + "Material", "shader": SPRITE_SHADER, "sizing": "pixels", "padding": 2,
            "sprites": [{"name": name, "image": "art/%s.png" % name, "anchor": 4,
                         "collider": {"kind": "box", "depth": 2} if name in BUTTON_PICTURES else "none"}
                        for name in PICTURE_NAMES]}


def font(key, name):
    return {"name": name, "sheet": key + "Sheet", "material": key + "Material", "shader": "@" + key + "Shader",
            "face": "fonts/DejaVuSans.ttf", "size": 20, "characters": FONT_CHARACTERS, "padding": 1}


class Builder:
    """Sprites, texts and buttons over one description's collection and font."""

    def __init__(self, scene, looks, font_key):
        self.s = scene
        self.looks = looks
        self.font = font_key

    def sprite(self, key, picture, shown=True):
        self.s.component(key, "F", "MeshFilter", {})
        self.s.component(key, "R", "MeshRenderer", {"m_Enabled": shown})
        self.s.behaviour(key, "S", "sp2dSprite", "Game", sourceCollection=self.looks,
                         spriteIndex=PICTURE_NAMES.index(picture), tint={"r": 1, "g": 1, "b": 1, "a": 1},
                         spriteScale={"x": 1, "y": 1, "z": 1})

    def text(self, key, shown, colour=(1, 1, 1), max_chars=24):
        self.s.component(key, "F", "MeshFilter", {})
        self.s.component(key, "R", "MeshRenderer", {"m_Enabled": True})
        tint = {"r": colour[0], "g": colour[1], "b": colour[2], "a": 1}
        self.s.behaviour(key, "X", "sp2dTextMesh", "Game", settings={
            "version": 1, "font": self.font, "text": shown, "color": tint, "color2": tint, "useGradient": False,
            "textureGradient": 0, "anchor": 4, "scale": {"x": 1, "y": 1, "z": 1}, "kerning": False,
            "maxChars": max_chars, "inlineStyling": False, "formatting": False, "wordWrapWidth": 0, "spacing": 0,
            "lineSpacing": 0})

    def button(self, key, picture, target, message):
        self.sprite(key, picture)
        self.s.behaviour(key, "B", "sp2dButton", "Game", downSpriteName=picture, upSpriteName=picture,
                         pressedSpriteName=picture, targetObject="@" + target, messageName=message,
                         targetScale=1.0, scaleTime=0.05, pressedWaitTime=0.1)


def with_children(s, always=False):
    """Each transform lists its children in the order they were made; a prefab's transforms list none too."""
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        children = ["@" + t["id"] for t in transforms if t["fields"].get("m_Father") == "@" + transform["id"]]
        if children or always:
            transform["fields"]["m_Children"] = children


def numbered(name, s):
    """A prefab file's objects with their path IDs: its root game object first, the scripts last."""
    with_children(s, always=True)
    objects = s.objects + list(s.scripts.values())
    for offset, record in enumerate(objects):
        record["pathID"] = FIRST_PATH_ID[name] + offset
    return {"objects": objects}


def prefab(name):
    return {"file": RESOURCES, "pathID": FIRST_PATH_ID[name]}


def looks():
    s = Scene(prefix="ppLooks")
    s.game_object("ppLooks", "RankingLooks")
    s.behaviour("ppLooks", "C", "sp2dSpriteCollectionData", "Game")
    s.by_id["ppLooksC"]["spriteCollection"] = collection("ppLooksC")
    s.game_object("ppLooksFont", "RankingFont")
    s.behaviour("ppLooksFont", "F", "sp2dFontData", "Game")
    s.by_id["ppLooksFontF"]["toolkitFont"] = font("ppLooksFont", "RankingSans")
    s.add({"id": "ppLooksFontShader", "class": "Shader",
           "fields": {"m_Name": "Sprites2D-Font", "m_Script": {"textFile": "shaders/Sprites2D-Font.shader"}}})
    return numbered("RankingLooks", s)


def prefab_builder(prefix):
    return Builder(Scene(prefix=prefix), "@ppLooksC", "@ppLooksFontF")


def item_icon_set():
    b = prefab_builder("ppIcon")
    s = b.s
    s.game_object("ppIcon", "ItemIconSet")
    icons = {}
    for i in range(1, 7):
        key = "ppIcon%d" % i
        s.game_object(key, "Icon%d" % i, parent="ppIcon", at=(0, 0, -1))
        b.sprite(key, "pp_icon_%d" % i)
        icons["icon%d" % i] = "@" + key
    s.behaviour("ppIcon", "M", "ItemIconSet", **icons)
    return numbered("ItemIconSet", s)


def standing_row():
    b = prefab_builder("ppStanding")
    s = b.s
    root = s.game_object("ppStanding", "StandingRow")
    s.game_object("ppStandingBox", "Box", parent=root, at=(0, 0, 1))
    b.sprite("ppStandingBox", "pp_standing_box")
    parts = {}
    for field, name, x, picture, shown in (("nameText", "Name", -100, None, ""), ("valueText", "Value", 60, None, "0"),
                                           ("upLook", "Up", 130, "pp_up", None),
                                           ("downLook", "Down", 130, "pp_down", None),
                                           ("downText", "DownText", 165, None, "0"),
                                           ("upText", "UpText", 165, None, "0")):
        key = "ppStanding" + name
        s.game_object(key, name, parent=root, at=(x, 0, 0))
        if picture:
            b.sprite(key, picture)
        else:
            b.text(key, shown)
        parts[field] = "@" + key
    s.behaviour(root, "M", "StandingRow", **parts)
    return numbered("StandingRow", s)


def rival_row():
    b = prefab_builder("ppRival")
    s = b.s
    root = s.game_object("ppRival", "RivalRow")
    s.game_object("ppRivalBox", "Box", parent=root, at=(0, 0, 1))
    b.sprite("ppRivalBox", "pp_rival_box")
    parts = {}
    for field, name, x, y, picture in (("valueText", "Value", 20, 25, None), ("nameText", "Name", -120, 25, None),
                                       ("challengeButton", "ChallengeButton", 140, 20, "pp_challenge"),
                                       ("challengeGroup", "ChallengeGroup", 175, -25, "pp_challenge_group"),
                                       ("noChallengeGroupA", "NoChallengeA", 140, -25, "pp_no_challenge_a"),
                                       ("changeText", "Change", 90, 25, None),
                                       ("noChallengeGroupB", "NoChallengeB", 105, -25, "pp_no_challenge_b"),
                                       ("valueCText", "ValueC", -170, -25, None),
                                       ("iconAnchor", "IconAnchor", -140, -25, "")):
        key = "ppRival" + name
        s.game_object(key, name, parent=root, at=(x, y, 0))
        if picture == "pp_challenge":
            b.button(key, picture, root, "Challenge")
        elif picture:
            b.sprite(key, picture)
        elif picture is None:
            b.text(key, "0")
        parts[field] = "@" + key
    s.behaviour(root, "M", "RivalRow", iconPrefab="@ppIcon", **parts)
    return numbered("RivalRow", s)


# The tier row's 24 looks in its field order: field, picture (None: a text), x.
TIER_LOOKS = [("labelText", None, -75), ("nameText", None, 15), ("ownHideA", "pp_tier_hide", -96),
              ("lookA", "pp_tier_look_a", 0), ("ownLookA1", "pp_tier_own_a", -96), ("medal2A", "pp_medal_2", 70),
              ("positionText", None, 60), ("ownLookA2", "pp_tier_own_a", 96), ("ownLookA3", "pp_tier_own_a", -86),
              ("valueText", None, 40), ("medal3A", "pp_medal_3", 70), ("medal1A", "pp_medal_1", 70),
              ("medalOtherA", "pp_medal_other", 70), ("ownLookA4", "pp_tier_own_a", 86),
              ("lookB", "pp_tier_look_b", 0), ("medal1B", "pp_medal_1", 70), ("medal2B", "pp_medal_2", 70),
              ("medal3B", "pp_medal_3", 70), ("medalOtherB", "pp_medal_other", 70),
              ("ownLookB1", "pp_tier_own_b", -96), ("ownLookB2", "pp_tier_own_b", 96),
              ("ownLookB3", "pp_tier_own_b", -86), ("ownLookB4", "pp_tier_own_b", 86),
              ("ownHideB", "pp_tier_hide", 96)]


def league_tier_row():
    b = prefab_builder("ppTier")
    s = b.s
    root = s.game_object("ppTier", "LeagueTierRow")
    parts = {}
    for field, picture, x in TIER_LOOKS:
        key = "ppTier" + field[0].upper() + field[1:]
        # The looks behind the texts; the plain looks behind the marks.
        depth = 0 if picture is None else (2 if field in ("lookA", "lookB") else 1)
        s.game_object(key, field[0].upper() + field[1:], parent=root, at=(x, 0, depth))
        if picture:
            b.sprite(key, picture)
        else:
            b.text(key, "", colour=(0.1, 0.1, 0.1), max_chars=16)
        parts[field] = "@" + key
    s.behaviour(root, "M", "LeagueTierRow", **parts)
    return numbered("LeagueTierRow", s)


def scene_objects():
    """The panels' objects in the menu scene, their ids starting with PREFIX."""
    s = Scene(prefix=PREFIX)
    b = Builder(s, "@ppProfileLooksC", "@ppProfileFontF")
    s.game_object("ppProfileLooks", "ProfileLooks")
    s.behaviour("ppProfileLooks", "C", "sp2dSpriteCollectionData", "Game")
    s.by_id["ppProfileLooksC"]["spriteCollection"] = collection("ppProfileLooksC")
    s.game_object("ppProfileFont", "ProfileFont")
    s.behaviour("ppProfileFont", "F", "sp2dFontData", "Game")
    # The menu's own font shader.
    s.by_id["ppProfileFontF"]["toolkitFont"] = dict(font("ppProfileFont", "ProfileSans"), shader="@fontShader")

    # The ranking panels, switched off until the profile opens one.
    for name, standings, box, row in RANKING_PANELS:
        root = "pp" + name
        s.game_object(root, name, active=False)
        s.game_object(root + "Box", name + "Box", parent=root, at=(480, 320, -1))
        b.sprite(root + "Box", box)
        s.game_object(root + "Value", name + "Value", parent=root, at=VALUE_AT)
        b.text(root + "Value", "0")
        s.game_object(root + "List", name + "List", at=LIST_AT, parent=root)
        s.behaviour(root + "List", "D", "DragScroller", alignmentSource=None, scrollAxis="vertical",
                    layoutMode="stack", viewWidth=LIST_VIEW[0], viewHeight=LIST_VIEW[1], spacing=0)
        s.game_object(root + "ListScroll", name + "ListScroll", parent=root, at=(LIST_AT[0], LIST_AT[1], -2))
        s.game_object(root + "ListContent", name + "ListContent", parent=root + "ListScroll")
        s.behaviour(root + "ListScroll", "A", "sp2dUIScrollableArea", "Game", contentLength=1.0,
                    visibleLength=240.0, contentObject="@" + root + "ListContent", scrollbar=None,
                    backgroundItem=None, axis=1, allowSwipe=False, allowWheel=False)
        s.game_object(root + "Ladder", name + "Ladder", parent=root, at=LADDER_AT)
        s.behaviour(root + "Ladder", "D", "DragScroller", alignmentSource=None, scrollAxis="vertical",
                    layoutMode="stack", viewWidth=LADDER_VIEW[0], viewHeight=LADDER_VIEW[1], spacing=0)
        s.game_object(root + "LadderScroll", name + "LadderScroll", parent=root, at=LADDER_SCROLL_AT)
        s.game_object(root + "LadderContent", name + "LadderContent", parent=root + "LadderScroll")
        s.behaviour(root + "LadderScroll", "A", "sp2dUIScrollableArea", "Game", contentLength=1.0,
                    visibleLength=float(LADDER_VIEW[1]), contentObject="@" + root + "LadderContent", scrollbar=None,
                    backgroundItem=None, axis=1, allowSwipe=False, allowWheel=False)
        s.game_object(root + "Marker", "OwnTierMarker", parent=root + "LadderScroll", at=(-60, 0, -1))
        b.sprite(root + "Marker", "pp_marker")
        s.game_object(root + "Back", name + "Back", parent=root, at=BACK_AT)
        b.button(root + "Back", "pp_button_back", root, "Close")
        s.game_object(root + "Info", name + "Info", parent=root, at=INFO_AT)
        b.button(root + "Info", "pp_button_info", root, "OpenInfo")
        s.behaviour(root, "M", "RankingPanel", listArea="@" + root + "List", listScrollObject="@" + root + "ListScroll",
                    ladderArea="@" + root + "Ladder", ladderScrollObject="@" + root + "LadderScroll",
                    rowPrefab=prefab(row), valueText="@" + root + "Value", tierRowPrefab=prefab("LeagueTierRow"),
                    standingsMode=standings, ladderKey="standings" if standings else "rivals",
                    infoPopupPrefab={"file": RESOURCES, "pathID": INFO_POPUP_PATH_ID}, listVisibleLength=-1.0)

    # The profile panel, parked.
    root = s.game_object("ppProfile", "ProfilePanel", at=PROFILE_AT)
    s.game_object("ppProfileBox", "ProfileBox", parent=root, at=(PROFILE_BOX_AT[0], PROFILE_BOX_AT[1], -1))
    b.sprite("ppProfileBox", "pp_profile_box")
    for name, x, y in PROFILE_TEXTS:
        key = "pp" + name
        s.game_object(key, name, parent=root, at=(x, y, -2))
        b.text(key, "")
    s.game_object("ppProfileBadge", "ProfileBadge", parent=root, at=(PROFILE_BADGE_AT[0], PROFILE_BADGE_AT[1], -2))
    b.sprite("ppProfileBadge", "pp_badge")
    s.game_object("ppProfileBadgeCount", "Count", parent="ppProfileBadge", at=(0, 0, -1))
    b.text("ppProfileBadgeCount", "0")
    s.game_object("ppProfileInfo", "ProfileInfo", parent=root, at=(PROFILE_INFO_AT[0], PROFILE_INFO_AT[1], -3),
                  active=False)
    b.sprite("ppProfileInfo", "pp_help")
    s.game_object("ppExpiry", "ExpiryIndicator", parent=root, at=(EXPIRY_AT[0], EXPIRY_AT[1], -2))
    s.game_object("ppExpiryActive", "ExpiryActive", parent="ppExpiry")
    b.sprite("ppExpiryActive", "pp_expiry_active")
    s.game_object("ppExpiryExpired", "ExpiryExpired", parent="ppExpiry")
    b.sprite("ppExpiryExpired", "pp_expiry_expired")
    s.behaviour("ppExpiry", "M", "ExpiryIndicator", activeObject="@ppExpiryActive",
                expiredObject="@ppExpiryExpired", entryName=EXPIRY_ENTRY)
    for name, x, y, picture, message in PROFILE_BUTTONS:
        key = "pp" + name
        s.game_object(key, name, parent=root, at=(x, y, -2))
        b.button(key, picture, root, message)
    s.behaviour(root, "M", "ProfilePanel", rankingPanelA="@ppRankingPanelA", rankingPanelB="@ppRankingPanelB",
                infoPopup="@ppProfileInfo", badge="@ppProfileBadge",
                helpPopupPrefab={"file": RESOURCES, "pathID": INFO_POPUP_PATH_ID})
    with_children(s)
    return s.objects + list(s.scripts.values())


def menu_text():
    """The menu scene with the panels' objects in place of the earlier ones and of the placeholders; the menu
    screen's profilePanelObject names the profile panel."""
    path = os.path.join(HERE, MENU)
    scene = json.load(open(path))
    kept = [o for o in scene["objects"]
            if not o["id"].startswith(PREFIX) and o["id"] not in PLACEHOLDERS
            and not any(o["id"] == p + "T" for p in PLACEHOLDERS)]
    for o in kept:
        if o["id"] == "cameraM":
            o["fields"]["profilePanelObject"] = "@ppProfile"
    objects = kept + scene_objects()
    return ('{\n  "externals": ' + json.dumps(scene["externals"]) + ',\n  "objects": [\n' +
            ',\n'.join('    ' + json.dumps(o) for o in objects) + '\n  ]\n}\n')


def outputs():
    files = {ART: picture_art(PICTURES), os.path.join(FOLDER, "RankingLooks.json"): looks(),
             os.path.join(FOLDER, "ItemIconSet.json"): item_icon_set(),
             os.path.join(FOLDER, "StandingRow.json"): standing_row(),
             os.path.join(FOLDER, "RivalRow.json"): rival_row(),
             os.path.join(FOLDER, "LeagueTierRow.json"): league_tier_row()}
    texts = {path: json.dumps(document, indent=1) + "\n" for path, document in files.items()}
    texts[MENU] = menu_text()
    return texts


def main():
    write_or_check(outputs(), "content/profile_panels.py")


if __name__ == "__main__":
    main()
