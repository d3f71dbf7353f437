#!/usr/bin/env python3
"""Writes the fight's prefabs from the tables below.

- content/shared/sharedassets1.json: the prefabs the fight scene's fields and pools hold (the fight is the build's
  second scene, so the player loads this file with it): the units of every attack kind, the ground trap of the
  periodic pool, the effects, the pickups, the marker, the extra object and the pooled audio object. Their path
  IDs are fixed here, and content/fight_scene.py reaches them through them.
- content/resources/Waves/*.json: the wave templates. Each child of a template names the pool a minion is taken
  from and stands where it is placed; a child named like no pool is a sub-group whose children name the pools.
- content/resources/SetPieces/*.json: the set pieces, copied whole into the fight: breakable pickups tagged as set
  pieces, each with its parts.
- content/resources/Controls/*.json: the movement controls of the three control schemes.
- content/resources/Abilities/ShotProjectile.json: the shot ability's projectile.

The shared file's prefabs show the fight's toolkit sprites (content/fight_sprites.py), which lie in resources.assets:
the file names it as its second external.

  python3 content/fight_prefabs.py            rewrites them
  python3 content/fight_prefabs.py --check    fails when a committed file is not this script's output
"""
import json
import os
import sys

import fight_sprites
from fight_scene import COMBO_ANCHOR_AT, Scene, events, pop_motion, tag_number

# The shared file's externals: the built-in resources, then resources.assets with the fight's sprite collection and
# clip libraries, which the prefabs' sprites name.
SHARED_EXTERNALS = [{"path": "Library/tavix default resources"}, {"path": "resources.assets"}]
SHARED_RESOURCES_FILE = 2

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED_FILE = "sharedassets1"

# Children every unit's BossUnit finds by name, and those of each kind behaviour.
UNIT_CHILDREN = ["ComboMarker", "TierBadge", "TierBody"]
WALKER_CHILDREN = ["WalkerSprite", "WalkerShadow"]
DROP_CHILDREN = ["DropSprite", "DropExtra", "DropShadow"]
BOMB_CHILDREN = ["MainSprite", "Shadow"]
THROWN_CHILDREN = ["ThrownPartA", "ThrownPartB", "ThrownPartC", "ThrownPartD"]
TRAP_CHILDREN = ["MainSprite", "TrapOverlay"]

# The units: pool (the prefab's name), attack kind, kind behaviour, the fight controller's field, children, copies
# made up front. The names carry the words the hit rules test: what hurts the player on contact a "Melee", "Ram",
# "Wide" or "Drop"; the returnable walker a "Walker" and "Returner" (and the runners' statistic word); the loot units
# "Hopper" and "Bobber"; the seekers their statistic word; the chargers the word of the kinds that cue a close strike;
# the drops the variant's word.
UNITS = [
    ("FootMelee", 0, "WalkingAttack", "unitPrefabA", WALKER_CHILDREN, 6),
    ("RunnerWalkerReturnerMelee", 3, "ReturnableWalker", "unitPrefabB", WALKER_CHILDREN, 4),
    ("HopperMelee", 11, "WalkingAttack", "unitPrefabC", WALKER_CHILDREN, 6),
    ("SeekerMelee", 14, "HomingWalker", "unitPrefabD", WALKER_CHILDREN, 4),
    ("BobberMelee", 17, "BobbingWalker", "unitPrefabE", WALKER_CHILDREN, 4),
    ("ChargerRam", 20, "WalkingAttack", "unitPrefabF", WALKER_CHILDREN, 4),
    ("DropHeavy", 6, "DropAttack", "unitPrefab6", DROP_CHILDREN, 4),
    ("DropFall", 7, "DropAttack", "unitPrefab7", DROP_CHILDREN, 4),
    ("BombWide", 8, "BouncingBomb", "unitPrefab8", BOMB_CHILDREN, 2),
    # The thrown object's pool holds its one copy.
    ("ThrownObject", 9, "ThrownObject", None, THROWN_CHILDREN, 1),
    ("GroundTrap", 10, "GroundTrap", None, TRAP_CHILDREN, 3),
]
# The pooled effects, each a sprite effect.
EFFECTS = ["PuffEffect", "HitEffect", "SecondEffect", "StrikeEffect", "ExplosionEffect", "StunEffect",
           "ClearEffect", "CollectEffect", "ReturnEffect", "KillEffect"]
# The effects a unit's behaviour spawns, by its field.
UNIT_EFFECTS = {"DropAttack": {"strikeEffectPrefab": "@strikeEffect"},
                "GroundTrap": {"strikeEffectPrefab": "@strikeEffect"},
                "BouncingBomb": {"explosionPrefab": "@explosionEffect"},
                "ReturnableWalker": {"returnEffectPrefab": "@returnEffect"}}
# The pickup spawner's nine prefabs in its field order: categories 0 (two coin forms) to 7.
PICKUPS = [("PickupCoin", "prefabCategory0A"), ("PickupCoins", "prefabCategory0B"), ("PickupHeal", "prefabCategory1"),
           ("PickupMultiplier", "prefabCategory2"), ("PickupShield", "prefabCategory3"),
           ("PickupClear", "prefabCategory4"), ("PickupPower", "prefabCategory5"),
           ("PickupFreeze", "prefabCategory6"), ("PickupGem", "prefabCategory7")]
# The pickup of kind 8, whose drop placer draws its kind as it falls (a boss unit's loot): pooled beside the nine.
RANDOM_PICKUP = ("PickupRandom", None)
RANDOM_PICKUP_KIND = 8
# The kinds of the nine spawner prefabs (categories 0 to 7, the coins' two forms first) and of the random one.
PICKUP_KINDS = [0, 1, 2, 3, 4, 5, 6, 7, 10, RANDOM_PICKUP_KIND]
# Each pickup's landing clip (content/fight_sprites.py), whose first frame its body shows, and its label's word;
# the random pickup shows the coin until its kind is drawn.
PICKUP_LAND_CLIPS = ["LandCoin", "LandCoins", "LandHeal", "LandMultiplier", "LandShield", "LandClear", "LandPower",
                     "LandFreeze", "LandGem", "LandCoin"]
PICKUP_LABELS = {"PickupCoin": "coin", "PickupCoins": "coin", "PickupHeal": "heal", "PickupMultiplier": "bonus",
                 "PickupShield": "bonus", "PickupClear": "bonus", "PickupPower": "power", "PickupFreeze": "bonus",
                 "PickupGem": "coin", "PickupRandom": "bonus"}
PICKUP_LABEL_PREFIXES = {"coin": "LabelCoin", "heal": "LabelHeal", "power": "LabelPower", "bonus": "LabelBonus"}
# The second dressing's extra object (its name, the depth it is made at), its three forms (part, picture, x) and
# its slow zone's centre and size, in the object's own units (the object stands at the screen's left edge).
DRESSING_EXTRA = "DressingExtra"
DRESSING_EXTRA_DEPTH = 799
DRESSING_EXTRA_VARIANTS = [("A", "trap_harbour", 200), ("B", "trap_harbour_open", 240), ("C", "trap_castle", 280)]
DRESSING_ZONE_AT = (240, 80)
DRESSING_ZONE_SIZE = (160, 60)
# The depth of the triggers the player's reaches at whatever depth the sorter gives either.
TRIGGER_DEPTH = 2000
# The mission pop-up's place: the design screen's middle, 80 above its centre, 30 before the HUD (at -200).
MISSION_POPUP_AT = (240, 240, -230)
# Where the boss's extra object starts its fall: x where the boss's strike reaches (the fight scene's boss at 340 and
# its strike 80 before it), y the design screen's top (320) and 20 more; it lands at 190 to 219.
EXTRA_DROP_AT = (260, 340)
# The clip every pooled effect plays.
EFFECT_CLIP = "Burst"
AUDIO_POOL = "AudioPool"
ICON_PARTS = ["IconBomb", "IconWalker", "IconDrop", "IconCharger", "IconHopper", "IconSeeker", "IconBobber", "IconHit",
              "IconMiss"]

# The wave templates: each child (pool, x, y) is a minion at that design position; a sub-group is (name, [children]).
# A drop's template child carries the DropAttack settings the phase copies (tracks the player, landing height,
# delay); a trap's the GroundTrap's appear timer.
WAVES = {
    "WalkerLine": [("FootMelee", 400, 80), ("FootMelee", 430, 120), ("FootMelee", 460, 160)],
    "DropRain": [("DropFall", 180, 300, {"tracksPlayer": False, "fixedTargetY": 90, "dropDelay": 1.5}),
                 ("DropHeavy", 260, 300, {"tracksPlayer": True, "fixedTargetY": 120, "dropDelay": 2.5}),
                 ("DropFall", 340, 300, {"tracksPlayer": False, "fixedTargetY": 150, "dropDelay": 3.5})],
    "MixedSquad": [("SquadFront", [("FootMelee", 410, 100), ("SeekerMelee", 440, 140)]),
                   ("SquadBack", [("BobberMelee", 450, 70), ("RunnerWalkerReturnerMelee", 470, 170)]),
                   ("GroundTrap", 300, 60, {"appearTimer": 1.25})],
    "HopperRing": [("HopperMelee", 420, 150), ("HopperMelee", 450, 120), ("HopperMelee", 420, 90), ("HopperMelee", 390, 120)],
}
# The set pieces: the breakable pickups (name, x, y) and how many parts each holds.
SET_PIECES = {
    "CrateStack": ([("Crate1", 300, 80), ("Crate2", 330, 80), ("Crate3", 315, 110)], 2),
    "BarrelRow": ([("Barrel1", 250, 90), ("Barrel2", 290, 90), ("Barrel3", 330, 90), ("Barrel4", 370, 90)], 3),
}
PART_WORD = "CratePart"
# The hits a set piece's breakable pickup takes before it bursts.
BREAKABLE_HITS = 5
# The picture a set piece's breakable pickup shows: the kind 9 pickup's sprite, on a child of its own.
CRATE_PICTURE, CRATE_PICTURE_NAME = "pickup_crate", "CratePicture"
# The control schemes' prefabs: kind 0 the direction pad with its eight buttons, 1 the floating joystick, 2 the
# fixed joystick.
DIRECTIONS = [("Up", 0, 1), ("Right", 1, 0), ("Down", 0, -1), ("Left", -1, 0), ("UpRight", 1, 1),
              ("DownRight", 1, -1), ("UpLeft", -1, 1), ("DownLeft", -1, -1)]
CONTROLS = [("MoveButtons", "DirectionPad"), ("MoveJoystick", "FloatingJoystick"), ("MovePad", "FixedJoystick")]
# The shot ability's projectile, loaded from the abilities' folder: its name carries the word of what the boss's hit
# receiver removes, and it flies as a projectile.
SHOT_PROJECTILE = ("Abilities", "ShotProjectile")


def lower_first(text):
    return text[0].lower() + text[1:]


def plain_children(s, owner, names):
    for name in names:
        s.game_object(owner + name, name, parent=owner)


# What each child a behaviour finds by name shows: a still sprite of the fight's collection (sprite), or an animated
# one (library, clip) showing the clip's first frame.
FIGHT_CLIPS = "FightAnimations"
UNIT_CHILD_SPRITES = {
    "ComboMarker": ("combo_marker",),
    "TierBadge": (FIGHT_CLIPS, "PlainBadge"),
    "TierBody": (FIGHT_CLIPS, "BodyPlain"),
    "WalkerSprite": (FIGHT_CLIPS, "Walk"),
    "WalkerShadow": ("unit_shadow",),
    "DropSprite": (FIGHT_CLIPS, "Fall"),
    "DropExtra": (FIGHT_CLIPS, "ExtraLanding"),
    "DropShadow": ("unit_shadow",),
    "Shadow": (FIGHT_CLIPS, "BombShadow"),
    "ThrownPartA": ("thrown_a_plain",),
    "ThrownPartB": ("thrown_b_plain",),
    "ThrownPartC": ("thrown_c_plain",),
    "ThrownPartD": ("thrown_a_plain",),
    "TrapOverlay": (FIGHT_CLIPS, "TrapTrigger"),
}
# The main sprites by the kind behaviour: the walkers walk, the bomb settles, the trap appears; the bomb's combo
# marker mirrors its main sprite, so it is animated too.
MAIN_SPRITES = {"BouncingBomb": (FIGHT_CLIPS, "BombSettle"),
                "GroundTrap": (FIGHT_CLIPS, "TrapAppear")}
BOMB_MARKER = (FIGHT_CLIPS, "BombMarkerSettle")
# The combo marker's legacy clip, which the unit plays while its serial is in the challenge.
MARKER_CLIP = "MarkerPulse"


def resource_text(s, key, shown, max_chars, resources_file):
    """A text mesh in the panels' toolkit font of the resources (digits, colon and letters among its characters),
    through the description's resources external."""
    import fight_panels
    font = next(o for o in fight_panels.looks()["objects"] if o["id"] == "fpanelFontF")
    fight_panels.text(s, key, shown, max_chars=max_chars)
    s.by_id[key + "X"]["fields"]["settings"]["font"] = {"file": resources_file, "pathID": font["pathID"]}


def thrown_open_motion(name):
    motion = pop_motion(name, 0.6)
    motion["m_Events"] = events([(0.0, "OnCloseEvent", "")])
    return motion


def first_frame(library, clip):
    """The sprite a clip of a library shows first, which an animated sprite shows before its clip plays."""
    clips = {"FightAnimations": fight_sprites.fight_clips}[library]()
    return next(c for c in clips if c["name"] == clip)["frames"][0]["sprite"]


def show(s, key, look):
    if len(look) == 1:
        s.atlas_sprite(key, look[0])
    else:
        s.animated_sprite(key, first_frame(*look), *look)


def unit_children(s, owner, behaviour, children):
    for child in UNIT_CHILDREN + children:
        key = owner + child
        s.game_object(key, child, parent=owner)
        if child == "MainSprite":
            look = MAIN_SPRITES[behaviour]
        elif child == "ComboMarker" and behaviour == "BouncingBomb":
            look = BOMB_MARKER
        else:
            look = UNIT_CHILD_SPRITES[child]
        show(s, key, look)


def shared():
    """The shared file's description and the path IDs of its objects by id."""
    s = Scene(prefix="pooled", resources_file=SHARED_RESOURCES_FILE)
    unit_tag = tag_number("BossUnit")
    for name, kind, behaviour, _, children, _ in UNITS:
        key = lower_first(name)
        s.game_object(key, name, tag=unit_tag)
        s.behaviour(key, "U", "BossUnit", kind=kind)
        s.behaviour(key, "K", behaviour, **UNIT_EFFECTS.get(behaviour, {}))
        s.behaviour(key, "V", "SpawnValueCarrier")
        s.behaviour(key, "D", "DepthSortItem")
        s.kinematic_box(key, (24, 24))
        # Last, as it hides the copy when it wakes.
        s.behaviour(key, "P", "PooledObject")
        unit_children(s, key, behaviour, children)
        if behaviour == "ThrownObject":
            # The opening clip: played backwards to close, its start's event tells the object it has closed.
            s.animation(key, ["ThrownOpen"], motion=thrown_open_motion)
        if behaviour == "DropAttack":
            s.animation(key + "DropExtra", ["ExtraLand"])
    for name in EFFECTS:
        key = lower_first(name)
        s.game_object(key, name)
        # The effect's sprite on its own object, where the effect looks first.
        s.atlas_sprite(key, "effect_" + name[:-len("Effect")].lower())
        # Its legacy clip plays once as it shows; the effect ends when the clip stops.
        s.animation(key, [EFFECT_CLIP], play=EFFECT_CLIP)
        s.behaviour(key, "E", "SpriteEffect")
        s.behaviour(key, "P", "PooledObject")
    for (name, _), clip, kind in zip(PICKUPS + [RANDOM_PICKUP], PICKUP_LAND_CLIPS, PICKUP_KINDS):
        key = lower_first(name)
        s.game_object(key, name)
        s.behaviour(key, "I", "PickupItem", kind=kind, body="@%sBody" % key, labelObject="@%sLabel" % key,
                    shadowObject="@%sShadow" % key, collectEffectPrefab="@collectEffect")
        if kind == RANDOM_PICKUP_KIND:
            s.behaviour(key, "R", "DropPlacer")
        s.kinematic_box(key, (20, 20))
        s.behaviour(key, "P", "PooledObject")
        # The falling body, its label (themed by the first dressing until the stage's is known) and its shadow.
        s.game_object(key + "Body", "PickupBody", parent=key, at=(0, 0, -1))
        show(s, key + "Body", (FIGHT_CLIPS, clip))
        s.game_object(key + "Label", "PickupLabel", parent=key, at=(0, 16, -2))
        show(s, key + "Label", (FIGHT_CLIPS, "%smeadow" % PICKUP_LABEL_PREFIXES[PICKUP_LABELS[name]]))
        s.game_object(key + "Shadow", "PickupShadow", parent=key, at=(0, -10, 1))
        s.atlas_sprite(key + "Shadow", "unit_shadow")
    s.game_object("audioPool", AUDIO_POOL)
    s.behaviour("audioPool", "P", "PooledObject")
    s.behaviour("audioPool", "A", "PooledAudio")
    s.component("audioPool", "S", "AudioSource", {"m_Enabled": True, "m_PlayOnAwake": False})
    # The marker the timed phases show their countdown on, with its clock's text and clips.
    s.game_object("marker", "ClockMarker")
    s.behaviour("marker", "L", "FightClockLabel", animation="@markerN")
    s.animation("marker", ["ClockShow", "ClockHide"])
    s.game_object("markerText", "ClockText", parent="marker")
    # The clock's text.
    resource_text(s, "markerText", "0:00", 5, SHARED_RESOURCES_FILE)
    # The combo challenge's row: its panel with the success and fail clips, and one icon with its nine parts (in the
    # order of the icon's fields) and the hit and miss clips.
    s.game_object("comboPanel", "ComboPanel")
    s.animation("comboPanel", ["ComboSuccess", "ComboFail"])
    s.game_object("comboIcon", "ComboIcon")
    s.behaviour("comboIcon", "C", "ComboIcon")
    s.animation("comboIcon", ["MarkHit", "MarkMiss"])
    for part in ICON_PARTS:
        s.game_object("comboIcon" + part, part, parent="comboIcon")
        s.atlas_sprite("comboIcon" + part, "icon_" + part[len("Icon"):].lower())
    # The pop-up level progress shows a completed mission on.
    s.game_object("missionPopup", "MissionPopup")
    # The boss's extra object and its three children.
    s.game_object("extra", "ExtraObject")
    s.behaviour("extra", "X", "ExtraObject")
    s.kinematic_box("extra", (32, 32))
    for child, look in (("ExtraRest", ("extra_rest",)), ("ExtraLand", (FIGHT_CLIPS, "ExtraLanding")),
                        ("ExtraFall", (FIGHT_CLIPS, "Fall"))):
        s.game_object("extra" + child, child, parent="extra")
        show(s, "extra" + child, look)
    # The unit shows its combo marker by playing the marker's default legacy clip (made last, so the objects
    # before keep their path IDs).
    for name, _, _, _, _, _ in UNITS:
        key = lower_first(name) + "ComboMarker"
        s.animation(key, [MARKER_CLIP], default=MARKER_CLIP)
    # The mission pop-up's text, which level progress sets to the completed mission's (made last, as above).
    s.game_object("missionPopupText", "MissionText", parent="missionPopup")
    resource_text(s, "missionPopupText", "", 40, SHARED_RESOURCES_FILE)

    # The extra object keys its depth at its landing height (made last, so the objects before keep their path IDs).
    s.behaviour("extra", "D", "DepthSortItem")
    # Each pickup's body keeps the pickup's ground as its depth key (made last, so the objects before keep their
    # path IDs).
    for name, _ in PICKUPS + [RANDOM_PICKUP]:
        s.behaviour(lower_first(name) + "Body", "D", "DepthSortItem")
        # Its trigger reaches through every depth the sorter gives: the player's depth window decides.
        s.by_id[lower_first(name) + "B"]["fields"]["m_Size"]["z"] = TRIGGER_DEPTH
    # The second dressing's extra object, made at depth 799: three forms, one shown at a time, and the zone (at the
    # player's depth) that slows the player while it stands in it, rippling meanwhile. Made last, its scripts too,
    # so the objects before keep their path IDs.
    s.game_object("dressingExtra", DRESSING_EXTRA)
    s.behaviour("dressingExtra", "V", "DressingVariantSwitch", variantA="@dressingExtraA",
                variantB="@dressingExtraB", variantC="@dressingExtraC")
    for part, picture, x in DRESSING_EXTRA_VARIANTS:
        s.game_object("dressingExtra" + part, "DressingVariant" + part, parent="dressingExtra",
                      at=(x, DRESSING_ZONE_AT[1], 0))
        s.atlas_sprite("dressingExtra" + part, picture)
    s.game_object("dressingExtraZone", "DressingSlowZone", parent="dressingExtra",
                  at=(DRESSING_ZONE_AT[0], DRESSING_ZONE_AT[1], -DRESSING_EXTRA_DEPTH))
    s.behaviour("dressingExtraZone", "Z", "DressingSlowZone")
    s.kinematic_box("dressingExtraZone", DRESSING_ZONE_SIZE)
    s.by_id["dressingExtraZoneB"]["fields"]["m_Size"]["z"] = TRIGGER_DEPTH
    s.animation("dressingExtraZone", ["SlowRipple"], default="SlowRipple")
    for cls in ("DressingVariantSwitch", "DressingSlowZone"):
        s.objects.append(s.scripts.pop(s.prefix + "script" + cls))
    # The multiplier pickup's body shows the multiplier it gives on two digits (the ones on the right); made last.
    s.game_object("pickupMultiplierDigits", "PickupDigits", parent="pickupMultiplierBody", at=(0, -14, -1))
    s.behaviour("pickupMultiplierDigits", "D", "DigitDisplay")
    for place in range(2):
        digit = "pickupMultiplierDigit%d" % place
        s.game_object(digit, "PickupDigit%d" % place, parent="pickupMultiplierDigits", at=(-5 + 10 * place, 0, 0))
        show(s, digit, (FIGHT_CLIPS, "Digits"))
    if s.prefix + "scriptDigitDisplay" in s.scripts:
        s.objects.append(s.scripts.pop(s.prefix + "scriptDigitDisplay"))
    # The mission pop-up stands where level progress places it, at the prefab's own place: in the upper middle of the
    # design screen below the HUD's counters, in front of the HUD (at the origin it showed at the lower-left corner,
    # its text mostly off the screen).
    s.by_id["missionPopupT"]["fields"]["m_LocalPosition"] = dict(zip("xyz", MISSION_POPUP_AT))
    # The ground trap's trigger reaches through every depth the sorter gives, as the pickups' do: the trap's own depth
    # window round the player decides (1 deep, the player standing on it at its sorted depth never triggered it).
    s.by_id["groundTrapB"]["fields"]["m_Size"]["z"] = TRIGGER_DEPTH

    # The combo row's panel is made where it is shown, at the row's anchor just behind its icons, not at the world
    # origin (the screen's corner).
    s.by_id["comboPanelT"]["fields"]["m_LocalPosition"] = {"x": COMBO_ANCHOR_AT[0], "y": COMBO_ANCHOR_AT[1],
                                                            "z": COMBO_ANCHOR_AT[2] + 1}
    # The boss's extra object is made where its prefab stands and starts its fall from there (60 higher at most):
    # above the design screen, over the place of the boss's strike, so that it falls to its landing height (no object
    # is added, so no path ID moves).
    s.by_id["extraT"]["fields"]["m_LocalPosition"] = {"x": EXTRA_DROP_AT[0], "y": EXTRA_DROP_AT[1], "z": 0}

    objects = list(s.scripts.values()) + s.objects
    for number, record in enumerate(objects, start=1):
        record["pathID"] = number
    path_ids = {record["id"]: record["pathID"] for record in objects}
    return {"externals": SHARED_EXTERNALS, "objects": objects}, path_ids


def pools():
    """The fight scene's pool list: (component id of the prefab's PooledObject, copies made up front)."""
    listed = [(lower_first(name) + "P", copies) for name, _, _, _, _, copies in UNITS]
    listed += [(lower_first(name) + "P", 2) for name in EFFECTS]
    listed += [(lower_first(name) + "P", 2) for name, _ in PICKUPS + [RANDOM_PICKUP]]
    listed.append(("audioPoolP", 8))
    return listed


def resource(prefix, build):
    s = Scene(prefix=prefix)
    build(s)
    # A prefab's transforms list their children, in the order they were made, as the content's tests read them.
    transforms = [o for o in s.objects if o["class"] == "Transform"]
    for transform in transforms:
        transform["fields"]["m_Children"] = ["@" + t["id"] for t in transforms
                                             if t["fields"].get("m_Father") == "@" + transform["id"]]
    # A prefab's root game object comes first.
    return {"objects": s.objects + list(s.scripts.values())}


def wave(name, children):
    def build(s):
        root = "wave" + name
        s.game_object(root, name)
        for index, child in enumerate(children):
            if isinstance(child[1], list):
                group = "%s%d" % (root, index)
                s.game_object(group, child[0], parent=root)
                for sub, (pool, x, y) in enumerate(child[1]):
                    s.game_object("%s_%d" % (group, sub), pool, parent=group, at=(x, y, 0))
                continue
            key = "%s%d" % (root, index)
            s.game_object(key, child[0], parent=root, at=(child[1], child[2], 0))
            if len(child) > 3:
                behaviour = "GroundTrap" if "appearTimer" in child[3] else "DropAttack"
                # Asleep: the template only holds the settings the phase copies; a copy of it placed in a scene
                # must not run as a unit.
                s.behaviour(key, "K", behaviour, enabled=False, **child[3])
    return resource("wave" + name, build)


def set_piece(name, crates, parts):
    set_piece_tag = tag_number("SetPiece")

    def build(s):
        root = "piece" + name
        s.game_object(root, name)
        for crate, x, y in crates:
            key = root + crate
            s.game_object(key, crate, parent=root, at=(x, y, 0), tag=set_piece_tag)
            # Kind 9: a breakable pickup, which stays until it bursts. A piece's pickup is never initialised (it
            # does not fall), so it carries its five hits itself.
            s.behaviour(key, "I", "PickupItem", kind=9, hitsLeft=BREAKABLE_HITS)
            s.kinematic_box(key, (24, 24))
            for part in range(1, parts + 1):
                s.game_object("%sPart%d" % (key, part), "%s%s%d" % (crate, PART_WORD, part), parent=key,
                              at=(0, 4 * part, -1))
        # Each breakable shows its kind's pickup picture (the piece's pickups never initialise, so none selects it);
        # made last, so the objects before keep their path IDs.
        for crate, _, _ in crates:
            key = root + crate + "Picture"
            s.game_object(key, CRATE_PICTURE_NAME, parent=root + crate, at=(0, 0, -1))
            # The fight's collection lies in the same resources file as the piece.
            s.sprite(key, None, collection={"file": 0, "pathID": fight_sprites.COLLECTION_PATH_ID},
                     index=fight_sprites_index(CRATE_PICTURE))
    return resource("piece" + name, build)


def control(name, cls):
    def build(s):
        root = "control" + name
        s.game_object(root, name, at=CONTROL_AT)
        if cls == "DirectionPad":
            s.behaviour(root, "M", cls)
            for direction, x, y in DIRECTIONS:
                key = root + direction
                s.game_object(key, direction, parent=root, at=(24 * x, 24 * y, 0))
                s.component(key, "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                                      "m_Size": {"x": 22, "y": 22, "z": 1},
                                                      "m_Center": {"x": 0, "y": 0, "z": 0}})
        elif cls == "FloatingJoystick":
            s.behaviour(root, "M", cls, knob="@%sKnob" % root, base="@%sBase" % root)
            s.game_object(root + "Base", "JoystickBase", parent=root)
            s.game_object(root + "Knob", "JoystickKnob", parent=root, at=(0, 0, -1))
        else:
            s.behaviour(root, "M", cls)
            s.game_object(root + "Base", "JoystickBase", parent=root)
            s.game_object(root + "Knob", "JoystickKnob", parent=root, at=(0, 0, -1))
        control_looks(s, root, cls)
    return resource("control" + name, build)


# The controls' looks, made after their objects: the buttons' arrows and the floating stick's base and knob show the
# fight atlas's pictures (the collection lies in the same resources file; the fixed stick moves no part of its own,
# so its parts show nothing). A control stands low at the left, its buttons clear of the fighter's sprite at the
# fight's start on every screen (the pad spreads its buttons by the screen's size over the reference size). It keeps
# its world depth under the touch controls: in front of the HUD's boxes (the left half's tap item and the menu
# blocker stand at -210 and -208), so the pad's ray meets its own buttons first.
CONTROL_AT = (30, 40, -300)


def control_looks(s, root, cls):
    atlas = {"file": 0, "pathID": fight_sprites.COLLECTION_PATH_ID}
    if cls == "DirectionPad":
        for direction, _, _ in DIRECTIONS:
            # The arrow on a child of its own: a sprite whose picture wants no collider parks the box on its object.
            s.game_object(root + direction + "Arrow", "Arrow", parent=root + direction)
            s.sprite(root + direction + "Arrow", None, collection=atlas, index=fight_sprites_index("dpad_arrow"))
            # The pad's ray finds solid colliders only, each on a kinematic body as the fight's other boxes.
            s.by_id[root + direction + "B"]["fields"]["m_IsTrigger"] = False
            s.component(root + direction, "Y", "Rigidbody", {"m_IsKinematic": True, "m_UseGravity": False})
    elif cls == "FloatingJoystick":
        s.sprite(root + "Base", None, collection=atlas, index=fight_sprites_index("joystick_base"))
        s.sprite(root + "Knob", None, collection=atlas, index=fight_sprites_index("joystick_knob"))


def fight_sprites_index(name):
    from fight_scene import atlas_index
    return atlas_index(name)


# The shot projectile's own hit effect (its resource's second root object).
SHOT_HIT_EFFECT = "ShotHitEffect"


def shot_projectile():
    def build(s):
        s.game_object("shot", SHOT_PROJECTILE[1], tag=tag_number("Projectile"))
        s.behaviour("shot", "M", "ShotProjectile")
        # The damage it carries to the boss, and its lane, which its flight keeps 35 below its height.
        s.behaviour("shot", "V", "SpawnValueCarrier")
        s.behaviour("shot", "D", "DepthSortItem")
        s.kinematic_box("shot", (16, 8))
        # The effect a shot leaves where it clears a unit: a resource cannot name the fight's pooled effects, so the
        # shot carries its own, a second root object of its file (made last), copied at each clearing and gone when
        # its clip ends.
        s.game_object("shotHit", SHOT_HIT_EFFECT)
        s.sprite("shotHit", None, collection={"file": 0, "pathID": fight_sprites.COLLECTION_PATH_ID},
                 index=fight_sprites_index("effect_hit"))
        s.animation("shotHit", [EFFECT_CLIP], play=EFFECT_CLIP)
        s.behaviour("shotHit", "E", "SpriteEffect")
        s.by_id["shotM"]["fields"]["hitEffectPrefab"] = "@shotHit"
        # The sorter puts the shot and the units at their own depths: its box reaches them at whatever depth.
        s.by_id["shotB"]["fields"]["m_Size"]["z"] = TRIGGER_DEPTH
    return resource("shot", build)


def outputs():
    """Every file this script writes, by its path under content/, and its text."""
    files = {"shared/%s.json" % SHARED_FILE: shared()[0]}
    for name, children in WAVES.items():
        files["resources/Waves/%s.json" % name] = wave(name, children)
    for name, (crates, parts) in SET_PIECES.items():
        files["resources/SetPieces/%s.json" % name] = set_piece(name, crates, parts)
    for name, cls in CONTROLS:
        files["resources/Controls/%s.json" % name] = control(name, cls)
    files["resources/%s/%s.json" % SHOT_PROJECTILE] = shot_projectile()
    return {path: json.dumps(document, indent=1) + "\n" for path, document in files.items()}


def main():
    if sys.argv[1:] == ["--check"]:
        for path, text in outputs().items():
            full = os.path.join(HERE, path)
            held = open(full).read() if os.path.exists(full) else ""
            if held != text:
                sys.exit("content/%s is not the output of content/fight_prefabs.py: run it" % path)
        return
    for path, text in outputs().items():
        full = os.path.join(HERE, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
