#!/usr/bin/env python3
"""Writes the fight's toolkit sprites from the tables below: the placeholder art (content/art/fight_atlas.json, each
picture at the base size and, named "NAME@2x", twice as large for the high asset platform), the sprite collection
Sprites/FightAtlas (a stub with a variant per asset platform, each variant's holder at ToolkitAssets/) and the clip
libraries Sprites/FightAnimations, Sprites/PlayerAnimations and Sprites/AbilityAnimations (content/resources/Sprites/).

Every picture is a flat colour with an outline and, where it is large enough, a short label, so each sprite can be
told apart in a screenshot. The resources' objects carry path IDs of their own (from 900000 on), which the content's
staging keeps, so that the fight scene reaches the collection and the libraries in resources.assets by path ID.

  python3 content/fight_sprites.py            rewrites the files
  python3 content/fight_sprites.py --check    fails when a committed file is not this script's output
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "art", "fight_atlas.json")
RESOURCES = os.path.join(HERE, "resources", "Sprites")
# The variants' holders, where the toolkit loads a variant from (the registry's ResourcePathPrefix).
HOLDERS = os.path.join(HERE, "resources", "ToolkitAssets")
# The built-in resources: the toolkit's sprite shader.
SPRITE_SHADER = {"file": 1, "pathID": 10753}
# The first path ID of each resource file's objects in resources.assets.
FIRST_PATH_ID = {"FightAtlas": 900000, "FightAnimations": 900100, "PlayerAnimations": 900200,
                 "AbilityAnimations": 900300, "Holder1x": 900400, "Holder2x": 900410}
# Where the fight scene finds them (content/fight_scene.py reads these).
COLLECTION_PATH_ID = FIRST_PATH_ID["FightAtlas"] + 2
LIBRARY_PATH_IDS = {name: FIRST_PATH_ID[name] + 2 for name in ("FightAnimations", "PlayerAnimations",
                                                               "AbilityAnimations")}

# The asset platforms the collection has variants for (the toolkit settings' first two, by name and scale): the
# first is the fallback.
PLATFORMS = [("1x", 1), ("2x", 2)]
# The toolkit settings' object among the resources (content/resources/Sprites2D/sp2dToolkitSettings.json), whose
# index the variants join.
TOOLKIT_SETTINGS_ID = "toolkitSettings"

DRESSINGS = ["meadow", "harbour", "castle"]
TIER_SUFFIXES = ["Plain", "Bronze", "Silver", "Gold"]
THROWN_TIERS = ["plain", "bronze", "silver"]
# The unit kinds' bodies, each its own colour; a tier lightens it.
UNIT_KINDS = [("walker", "#7a4b2a"), ("runner", "#9a5b1a"), ("drop", "#5a5a70"), ("bomb", "#303030"),
              ("trap", "#4a6a3a"), ("hopper", "#2a7a6a"), ("seeker", "#6a2a7a"), ("bobber", "#2a4a8a"),
              ("charger", "#8a2a2a"), ("minion", "#6a6a2a")]
TIER_WHITE = ["#00000000", "#ffffff30", "#ffffff60", "#ffffff90"]
TIER_COLOURS = ["#a0a0a0", "#c07838", "#c8c8d8", "#e8c040"]
# The pooled effects' pictures, by the effect's word, and the combo icon's parts (a letter each).
EFFECT_COLOURS = [("puff", "#d0d0d0"), ("hit", "#ff8040"), ("second", "#ff40a0"), ("strike", "#ffe040"),
                  ("explosion", "#ff4020"), ("stun", "#a0a0ff"), ("clear", "#ffffff"), ("collect", "#60ff80"),
                  ("return", "#40c0ff"), ("kill", "#c02020")]
ICON_PARTS = [("bomb", "#303030", "B"), ("walker", "#7a4b2a", "W"), ("drop", "#5a5a70", "D"),
              ("charger", "#8a2a2a", "C"), ("hopper", "#2a7a6a", "H"), ("seeker", "#6a2a7a", "S"),
              ("bobber", "#2a4a8a", "O"), ("hit", "#20a040", "+"), ("miss", "#a02020", "-")]
DIGIT_COLOURS = ["#303a8c", "#8c3030", "#308c3a", "#8c7a30", "#6a308c", "#308c86", "#8c3072", "#4a6a30",
                 "#30608c", "#8c5030"]


class Art:
    """The pictures of one asset platform. At a scale above 1 every picture is drawn that many times larger, its
    shapes and labels with it, but its outlines keep their width in its own pixels: the finer line the larger
    platform's art is drawn with, which also tells the two platforms' pictures apart on screen."""

    def __init__(self, scale=1):
        self.images = []
        self.sprite_names = []
        self.scale = scale

    def add(self, name, width, height, colour, label=None, outline="#ffffff", over=None, shape="rect"):
        k = self.scale
        shapes = []
        if shape == "circle":
            background = "#00000000"
            radius = min(width, height) / 2 * k
            shapes.append({"kind": "circle", "x": width / 2 * k, "y": height / 2 * k, "radius": radius,
                           "colour": colour})
            shapes.append({"kind": "circle", "x": width / 2 * k, "y": height / 2 * k, "radius": radius,
                           "colour": outline, "outline": 1})
        else:
            background = colour
            shapes.append({"kind": "rect", "x": 0, "y": 0, "width": width * k, "height": height * k,
                           "colour": outline, "outline": 1 if min(width, height) < 24 else 2})
        if over:
            shapes.append({"kind": "rect", "x": 0, "y": 0, "width": width * k, "height": height * k, "colour": over})
        if label and height >= 16:
            size = max(6, min(height // 3, 14))
            shapes.append({"kind": "label", "text": label, "font": "DejaVu Sans Bold", "size": size * k,
                           "colour": "#ffffff", "x": 0, "y": (height - size - size // 2) // 2 * k,
                           "width": width * k, "height": (size + size // 2) * k})
        self.images.append({"name": image_name(name, k), "width": width * k, "height": height * k,
                            "background": background, "shapes": shapes})
        self.sprite_names.append(name)
        return name

    def names(self):
        return list(self.sprite_names)


def image_name(sprite, scale):
    """A sprite's picture on the platform of that scale: the base name at 1, "NAME@Nx" above."""
    return sprite if scale == 1 else "%s@%dx" % (sprite, scale)


def draw(art):
    # The boss and the player: the player's frames keep the standing picture's size and colour, a stripe telling
    # the frame apart.
    art.add("boss_body", 96, 112, "#8b2f3a", "BOSS", outline="#f2c14e")
    for name, stripe in (("player_idle", None), ("player_step_a", "#d8e8f040"), ("player_step_b", "#20203040"),
                         ("player_strike", "#f0d04060"), ("player_hurt", "#ff404080"), ("player_down", "#00000080")):
        art.add(name, 40, 56, "#2f6f8b", outline="#d8e8f0", over=stripe)
    # The units by kind and tier, the tier badges, the thrown object's parts and the bomb's frames.
    for kind, colour in UNIT_KINDS:
        for tier, suffix in enumerate(TIER_SUFFIXES):
            art.add("unit_%s_%s" % (kind, suffix.lower()), 28, 28, colour, kind[0].upper(), over=TIER_WHITE[tier]
                    if tier else None)
    for tier, suffix in enumerate(TIER_SUFFIXES):
        art.add("badge_%s" % suffix.lower(), 12, 12, TIER_COLOURS[tier], shape="circle")
    for part, colour in (("a", "#806040"), ("b", "#a08050"), ("c", "#c0a060")):
        for tier in THROWN_TIERS:
            art.add("thrown_%s_%s" % (part, tier), 24, 16, colour, over=TIER_WHITE[THROWN_TIERS.index(tier)]
                    if tier != "plain" else None)
    for name, colour in (("bomb_bounce", "#303030"), ("bomb_spin_fast", "#404040"), ("bomb_spin_slow", "#505050"),
                         ("bomb_marker_bounce", "#c03030"), ("bomb_marker_fast", "#d04040"),
                         ("bomb_marker_slow", "#e05050")):
        art.add(name, 20, 20, colour, shape="circle")
    # The drop attack, the trap by dressing, the extra object's landing.
    art.add("drop_fall", 28, 36, "#5a5a70", "D")
    art.add("drop_land", 36, 24, "#6a6a80", "D")
    art.add("drop_rest", 36, 20, "#4a4a60")
    art.add("extra_land", 32, 20, "#70502a")
    for dressing, colour in zip(DRESSINGS, ("#4a6a3a", "#3a5a7a", "#6a5a4a")):
        art.add("trap_%s" % dressing, 40, 12, colour)
        art.add("trap_%s_open" % dressing, 40, 16, colour, over="#ffffff40")
    # The pickups (the registry's sprite names) and their labels by dressing.
    for name, colour, letter in (("pickup_coin", "#e8c040", "C"), ("pickup_coins", "#f0d060", "CC"),
                                 ("pickup_heal", "#40c060", "+"), ("pickup_multiplier", "#c060c0", "x2"),
                                 ("pickup_shield", "#4080e0", "S"), ("pickup_clear", "#e0e0e0", "!"),
                                 ("pickup_power", "#e06020", "P"), ("pickup_freeze", "#80d0f0", "F"),
                                 ("pickup_crate", "#806030", "#"), ("pickup_gem", "#40e0c0", "G")):
        art.add(name, 20, 20, colour, letter)
    for label, colour in (("coin", "#e8c040"), ("heal", "#40c060"), ("power", "#e06020"), ("bonus", "#c060c0")):
        for dressing, over in zip(DRESSINGS, (None, "#0000ff30", "#00000040")):
            art.add("label_%s_%s" % (label, dressing), 32, 12, colour, over=over)
    # The HUD: digits, bars, the stage and pop-up sprites, the flashes, the pad, joystick and direction pad.
    for digit in range(10):
        art.add("hud_digit_%d" % digit, 12, 16, "#202830", str(digit))
    art.add("hud_bar_frame", 64, 10, "#202020")
    art.add("hud_bar_fill", 60, 6, "#40c060")
    art.add("hud_meter_fill", 60, 6, "#e0a020")
    for name, colour, text in (("badge_versus", "#c03060", "VS"), ("stage_final", "#c02020", "FINAL"),
                               ("stage_two", "#2060c0", "STAGE 2"), ("stage_next", "#2080a0", "NEXT"),
                               ("popup_ready", "#20a040", "READY"), ("popup_time_up", "#a04020", "TIME UP")):
        art.add(name, 64, 24, colour, text)
    art.add("flash_a", 32, 32, "#fff8e0")
    art.add("flash_b", 32, 32, "#e0f0ff")
    art.add("charge_a", 24, 24, "#f0e060", shape="circle")
    art.add("charge_b", 24, 24, "#f0a020", shape="circle")
    art.add("pad_base", 64, 64, "#30304080", shape="circle")
    art.add("pad_knob", 28, 28, "#8080a0", shape="circle")
    art.add("joystick_base", 72, 72, "#30404880", shape="circle")
    art.add("joystick_knob", 32, 32, "#80a0a8", shape="circle")
    art.add("dpad_arrow", 20, 20, "#606070", "^")
    # The abilities' start and effect sprites.
    for ability, colour in (("shot", "#e04040"), ("timed", "#40a0e0"), ("strike", "#e0c040")):
        art.add("ability_%s_start" % ability, 32, 32, colour, shape="circle")
        art.add("ability_%s_hold" % ability, 32, 32, colour, over="#ffffff40", shape="circle")
        art.add("ability_%s_effect" % ability, 48, 48, colour, ability[0].upper())
    # The pooled prefabs' own pictures: the units' shadow and combo marker, the effects, the combo icon's parts and
    # the extra object's resting form.
    art.add("unit_shadow", 28, 8, "#10101080", outline="#00000000")
    art.add("combo_marker", 12, 12, "#f0f0f0", shape="circle")
    for effect, colour in EFFECT_COLOURS:
        art.add("effect_%s" % effect, 24, 24, colour, shape="circle")
    for part, colour, letter in ICON_PARTS:
        art.add("icon_%s" % part, 16, 16, colour, letter)
    art.add("extra_rest", 32, 16, "#60401a")
    # The HUD counters' digits, 0 to 9, each its own colour, so a screenshot tells every digit apart.
    for digit, colour in enumerate(DIGIT_COLOURS):
        art.add("digit_%d" % digit, 12, 16, colour, str(digit))
    # The mode badge's picture in a normal fight; the HUD's start shows the versus badge in the other modes. Last,
    # so every earlier picture keeps its index.
    art.add("badge_normal", 64, 24, "#3070a0", "SOLO")


def script(key, name):
    return {"id": key, "class": "MonoScript",
            "fields": {"m_Name": name, "m_ClassName": name, "m_Namespace": "Game",
                       "m_AssemblyName": "Assembly-CSharp.dll"}}


def numbered(name, objects):
    """The resource file's objects with its path IDs, the root game object first."""
    for offset, record in enumerate(objects):
        record["pathID"] = FIRST_PATH_ID[name] + offset
    return {"objects": objects}


def holder(name, key, component):
    """A resource's root game object with its transform and the one toolkit component."""
    return [{"id": key, "class": "GameObject",
             "fields": {"m_Name": name, "m_IsActive": True,
                        "m_Component": [{"component": "@%sT" % key}, {"component": "@%sC" % key}]}},
            {"id": key + "T", "class": "Transform", "fields": {"m_GameObject": "@" + key, "m_Children": []}},
            component]


def variant_name(platform):
    """A variant's name, its key in the toolkit settings' index and its holder's resource name under ToolkitAssets/."""
    return "FightAtlas@" + platform


def collection(art):
    """The collection is a stub with a variant per asset platform, each a collection of the same sprites in the same
    order: the low platform's from the base pictures, the high one's from its own pictures drawn twice as large, a
    pixel 1 / scale units, so both show the same sizes. The frames and sprites that name the stub show the variant
    of the platform the display profile chose, loaded through the settings' index and the variant's holder."""
    component = {"id": "fightAtlasC", "class": "MonoBehaviour",
                 "fields": {"m_GameObject": "@fightAtlas", "m_Enabled": True, "m_Script": "@fightAtlasScript",
                            "hasPlatformVariants": True, "platformNames": [name for name, _ in PLATFORMS],
                            "platformAssetKeys": [variant_name(name) for name, _ in PLATFORMS]}}
    objects = holder("FightAtlas", "fightAtlas", component) + [script("fightAtlasScript", "sp2dSpriteCollectionData")]
    for platform, scale in PLATFORMS:
        key = "fightAtlas" + platform
        form = {"name": variant_name(platform), "atlas": key + "Texture", "material": key + "Material",
                "shader": SPRITE_SHADER, "sizing": "pixels", "padding": 2, "scale": scale,
                "sprites": [{"name": name, "image": "art/%s.png" % image_name(name, scale), "anchor": 4,
                             "collider": "none"} for name in art.names()]}
        variant = {"id": key + "C", "class": "MonoBehaviour", "spriteCollection": form,
                   "fields": {"m_GameObject": "@" + key, "m_Enabled": True, "m_Script": "@fightAtlasScript"}}
        objects += holder(variant_name(platform), key, variant)
    return numbered("FightAtlas", objects)


def variant_holder(platform):
    """The resource holder of a variant, at ToolkitAssets/ and its name: a scriptable asset, its script after it."""
    key = "fightAtlasHolder" + platform
    return numbered("Holder" + platform, [
        {"id": key, "class": "MonoBehaviour",
         "fields": {"m_Name": variant_name(platform), "m_Script": "@%sScript" % key,
                    "heldObject": "@fightAtlas%sC" % platform}},
        script(key + "Script", "sp2dResourceHolder")])


def frames(sprites, events=None):
    out = []
    for index, sprite in enumerate(sprites):
        frame = {"collection": "fightAtlasC", "sprite": sprite}
        if events and index in events:
            frame["event"] = events[index]
        out.append(frame)
    return out


def clip(name, sprites, fps=12, mode="PlayOnce", events=None):
    return {"name": name, "fps": fps, "mode": mode, "frames": frames(sprites, events)}


def library(name, key, clips):
    component = {"id": key + "C", "class": "MonoBehaviour", "spriteAnimation": {"clips": clips},
                 "fields": {"m_GameObject": "@" + key, "m_Enabled": True, "m_Script": "@%sScript" % key}}
    return numbered(name, holder(name, key, component) + [script(key + "Script", "sp2dSpriteAnimation")])


def attack_frame_counts():
    """The frames of each attack of the attack-frame table (texts/Fight/AttackFrames.xml), by the attack's clip."""
    text = open(os.path.join(HERE, "texts", "Fight", "AttackFrames.xml")).read()
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    counts = []
    for body in re.findall(r"<attack\b[^>]*>(.*?)</attack>", text, flags=re.S):
        counts.append(len(re.findall(r"<frame\b", body)))
    return counts


def fight_clips():
    clips = []
    # The pickups' landings: kinds 0 and 9 share the coin's.
    for clip_name, sprite in (("LandCoin", "pickup_coin"), ("LandCoins", "pickup_coins"), ("LandHeal", "pickup_heal"),
                              ("LandMultiplier", "pickup_multiplier"), ("LandShield", "pickup_shield"),
                              ("LandClear", "pickup_clear"), ("LandPower", "pickup_power"),
                              ("LandFreeze", "pickup_freeze"), ("LandGem", "pickup_gem")):
        clips.append(clip(clip_name, [sprite, "pickup_crate", sprite], fps=10))
    # The pickups' labels, themed by the stage dressing ("<prefix><dressing>").
    for prefix, label in (("LabelCoin", "coin"), ("LabelHeal", "heal"), ("LabelPower", "power"),
                          ("LabelBonus", "bonus")):
        for dressing in DRESSINGS:
            clips.append(clip(prefix + dressing, ["label_%s_%s" % (label, dressing)] * 2, fps=4))
    # The units' tier badges ("<suffix>Badge") and bodies ("Body<suffix>").
    for tier, suffix in enumerate(TIER_SUFFIXES):
        clips.append(clip(suffix + "Badge", ["badge_%s" % suffix.lower()], mode="Repeat"))
        clips.append(clip("Body" + suffix, ["unit_walker_%s" % suffix.lower(), "unit_runner_%s" % suffix.lower()],
                          fps=6, mode="Repeat"))
    clips.append(clip("Walk", ["unit_walker_plain", "unit_runner_plain"], fps=8, mode="Repeat"))
    # The drop attack, the bomb, the ground trap (its own clips and "<pool><dressing><suffix>"), the extra object.
    clips.append(clip("Fall", ["drop_fall"], mode="Repeat"))
    clips.append(clip("DropLand", ["drop_fall", "drop_land"], fps=10))
    clips.append(clip("DropRest", ["drop_rest"], mode="Repeat"))
    clips.append(clip("DropStruck", ["drop_land", "drop_rest", "drop_land"], fps=10))
    clips.append(clip("DropResetHeavy", ["drop_rest", "drop_fall"], fps=8))
    clips.append(clip("DropReset", ["drop_rest", "drop_fall"], fps=12))
    clips.append(clip("BombSettle", ["bomb_bounce", "bomb_spin_slow"], fps=8))
    clips.append(clip("BombMarkerSettle", ["bomb_marker_bounce", "bomb_marker_slow"], fps=8))
    clips.append(clip("TrapAppear", ["trap_meadow", "trap_meadow_open"], fps=8))
    clips.append(clip("TrapWithdraw", ["trap_meadow_open", "trap_meadow"], fps=8))
    clips.append(clip("TrapTrigger", ["trap_meadow_open", "trap_meadow", "trap_meadow_open"], fps=12))
    for dressing in DRESSINGS:
        closed, opened = "trap_%s" % dressing, "trap_%s_open" % dressing
        # The trap names its themed clips with the dressing's first letter upper-cased.
        theme = dressing[:1].upper() + dressing[1:]
        clips.append(clip("GroundTrap%sAppear" % theme, [closed, opened], fps=8))
        clips.append(clip("GroundTrap%sWithdraw" % theme, [opened, closed], fps=8))
        clips.append(clip("GroundTrap%sTrigger" % theme, [opened, closed, opened], fps=12))
    clips.append(clip("ExtraLanding", ["extra_land", "drop_rest", "extra_land"], fps=10))
    clips += fighter_clips()
    # The boss's flashes (their sprites' default clips) and the right half's charge.
    clips.append(clip("FlashA", ["flash_a", "flash_a"], fps=15))
    clips.append(clip("FlashB", ["flash_b", "flash_b"], fps=15))
    clips.append(clip("Charge", ["charge_a", "charge_b"], fps=10, mode="Repeat"))
    # The bomb's shadow under its bounces.
    clips.append(clip("BombShadow", ["unit_shadow"], mode="Repeat"))
    # A HUD counter's digit: its frames are the digits 0 to 9, one shown at a time.
    clips.append(clip("Digits", ["digit_%d" % digit for digit in range(10)], fps=1, mode="FirstFrameOnly"))
    # A sent-back walker turns once, then walks again.
    clips.append(clip("WalkerReturn", ["unit_runner_plain", "unit_walker_plain", "unit_runner_plain"], fps=10))
    # The pickups' labels as a landing pickup names them: the prefix and the dressing's name with its first letter
    # upper-cased (appended last, so the clips before keep their places).
    for prefix, label in (("LabelCoin", "coin"), ("LabelHeal", "heal"), ("LabelPower", "power"),
                          ("LabelBonus", "bonus")):
        for dressing in DRESSINGS:
            clips.append(clip(prefix + dressing[0].upper() + dressing[1:], ["label_%s_%s" % (label, dressing)] * 2,
                              fps=4))
    return clips


def fighter_clips():
    """The player's hurt, stun, death and revive sequences."""
    return [clip("FighterHurt", ["player_hurt", "player_idle", "player_hurt"], fps=12),
            clip("FighterStun", ["player_hurt", "player_down"], fps=4, mode="Repeat"),
            clip("FighterDeath", ["player_hurt", "player_down"], fps=6),
            clip("FighterRevive", ["player_down", "player_hurt", "player_idle"], fps=6)]


def player_clips():
    # Each attack clip raises a frame event on every frame of its attack's table, which moves the hit box there.
    counts = attack_frame_counts()
    assert len(counts) == 3, counts
    clips = []
    for attack, (name, count) in enumerate(zip(("AttackTap", "AttackUp", "AttackDown"), counts)):
        sprites = ["player_strike" if 0 < index < count - 1 else "player_idle" for index in range(count)]
        events = {index: {"text": name, "integer": index, "number": 0} for index in range(count)}
        clips.append(clip(name, sprites, fps=20, events=events))
    clips.append(clip("Idle", ["player_idle"], fps=2, mode="Repeat"))
    clips.append(clip("WalkForward", ["player_step_a", "player_step_b"], fps=8, mode="Repeat"))
    clips.append(clip("WalkBack", ["player_step_b", "player_step_a"], fps=6, mode="Repeat"))
    # The fighter's sprite plays this library: its own sequences are here too, after the clips the scene names.
    clips += fighter_clips()
    return clips


def ability_clips():
    clips = []
    for ability, title in (("shot", "Shot"), ("timed", "Timed"), ("strike", "Strike")):
        clips.append(clip(title + "Start", ["ability_%s_start" % ability, "ability_%s_hold" % ability], fps=10))
        clips.append(clip(title + "Hold", ["ability_%s_hold" % ability, "ability_%s_start" % ability], fps=6,
                          mode="Repeat"))
        clips.append(clip(title + "Effect", ["ability_%s_effect" % ability, "ability_%s_hold" % ability], fps=10))
    return clips


def check_settings():
    """The toolkit settings list the platforms at their scales and index each variant under its key."""
    path = os.path.join(HERE, "resources", "Sprites2D", "sp2dToolkitSettings.json")
    toolkit = next(o for o in json.load(open(path))["objects"] if o["id"] == TOOLKIT_SETTINGS_ID)["fields"]
    listed = [(p["name"], p["scale"]) for p in toolkit["platforms"]]
    if listed[:len(PLATFORMS)] != PLATFORMS:
        sys.exit("%s: the platforms %s are not first in its list %s" % (path, PLATFORMS, listed))
    for name, _ in PLATFORMS:
        entry = {"entryName": variant_name(name), "assetKey": variant_name(name), "resourceName": variant_name(name)}
        if entry not in toolkit["resourceIndex"]:
            sys.exit("%s: its resourceIndex lacks %s" % (path, json.dumps(entry)))


def outputs():
    check_settings()
    art = Art()
    draw(art)
    high = Art(scale=PLATFORMS[1][1])
    draw(high)
    files = {
        ART: {"images": art.images + high.images},
        os.path.join(RESOURCES, "FightAtlas.json"): collection(art),
        os.path.join(RESOURCES, "FightAnimations.json"): library("FightAnimations", "fightClips", fight_clips()),
        os.path.join(RESOURCES, "PlayerAnimations.json"): library("PlayerAnimations", "playerClips",
                                                                  player_clips()),
        os.path.join(RESOURCES, "AbilityAnimations.json"): library("AbilityAnimations", "abilityClips",
                                                                   ability_clips()),
    }
    for name, _ in PLATFORMS:
        files[os.path.join(HOLDERS, variant_name(name) + ".json")] = variant_holder(name)
    return files


def text(document):
    return json.dumps(document, indent=1) + "\n"


def main():
    files = outputs()
    if sys.argv[1:] == ["--check"]:
        stale = [path for path, document in files.items()
                 if not os.path.exists(path) or open(path).read() != text(document)]
        if stale:
            sys.exit("not the output of content/fight_sprites.py (run it): " +
                     ", ".join(os.path.relpath(path, HERE) for path in stale))
        return
    os.makedirs(RESOURCES, exist_ok=True)
    os.makedirs(HOLDERS, exist_ok=True)
    for path, document in files.items():
        with open(path, "w") as out:
            out.write(text(document))


if __name__ == "__main__":
    main()
