#!/usr/bin/env python3
"""Writes content/scenes/Fight.json, the fight scene, from the tables below.

The scene is laid out on the 480 x 320 design screen of its toolkit camera: world units are design pixels, the
origin the lower left corner. The HUD's objects and the spawn zones are pinned by camera anchors, so on a wider or
taller screen they follow its edges while the stage stays centred.

  python3 content/fight_scene.py            rewrites the scene
  python3 content/fight_scene.py --check    fails when the committed scene is not this script's output
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "scenes", "Fight.json")
sys.path.insert(0, HERE)
import fight_sprites  # noqa: E402  the toolkit sprites' resources, beside this script

DESIGN_WIDTH, DESIGN_HEIGHT = 480, 320
# The fighter's ground from the screen's middle: x 10 to 340, y 60 to 230 on the 480 x 320 screen.
ARENA_OFFSET, ARENA_SIZE = (-65, -15), (330, 170)
# The boss banner's strip.
BANNER_SIZE = (120, 24)
# The built-in resources: the toolkit's sprite shader.
SPRITE_SHADER = {"file": 1, "pathID": 10753}

# The placeholder images of content/art/fight.json, by sprite name.
SPRITES = [("fight_boss", "art/fight_boss.png"), ("fight_player", "art/fight_player.png"),
           ("fight_hud", "art/fight_hud.png"), ("fight_button", "art/fight_button.png"),
           ("fight_spot", "art/fight_spot.png")]
SPRITE_INDEX = {name: index for index, (name, _) in enumerate(SPRITES)}

# The depth of the layers in front of the fight: the HUD, the banner, the combo display, the intro, the menu blocker
# and the markers stand this far before the world, so the sorted fighters (the boss's room puts those below it some
# 110 before the world) stay behind them.
FRONT = -200
# The left half's tap box: wider and taller than any screen's share of the world, its right edge at the middle; one
# of the front layers, in front of the menu blocker (FRONT - 8) and the sorted fighters, behind the HUD (FRONT - 20
# and nearer): the pick takes the nearest box, so a blocker or a fighter in front would take every press.
LEFT_TAP_SIZE, LEFT_TAP_DEPTH = 4000, FRONT - 10
# The tutorial's overlay: seven instruction panels near the top of the screen, in front of the HUD (FRONT - 20) and
# behind the panels (FRONT - 60 and nearer); each its own colour. Its clip gives each step a segment of
# TUTORIAL_SEGMENT s: the step's panel slides in from TUTORIAL_OFF above (the previous one slides out) in the first
# TUTORIAL_SLIDE s, and the segment's pause event stops the clip at TUTORIAL_PAUSE s, the panel at rest.
TUTORIAL_STEPS, TUTORIAL_AT, TUTORIAL_PANEL = 7, (DESIGN_WIDTH / 2, DESIGN_HEIGHT - 70, FRONT - 40), (200, 44)
TUTORIAL_SEGMENT, TUTORIAL_SLIDE, TUTORIAL_PAUSE, TUTORIAL_OFF = 1.0, 0.5, 0.75, 400
TUTORIAL_TINTS = [(0.9, 0.3, 0.3, 1), (0.9, 0.6, 0.2, 1), (0.9, 0.9, 0.3, 1), (0.3, 0.8, 0.3, 1),
                  (0.3, 0.7, 0.9, 1), (0.4, 0.4, 0.9, 1), (0.8, 0.4, 0.9, 1)]
# The stage's dressings: the tint of each one's spots and where the two stand from the stage's centre.
DRESSING_TINTS = [(0.3, 0.7, 0.3, 1), (0.3, 0.5, 0.9, 1), (0.6, 0.5, 0.4, 1)]
DRESSING_SPOTS = [(-200, -130), (200, -130)]

# The boss's legacy clips and the second body's.
BOSS_CLIPS = ["Idle", "AttackA", "AttackAQuick", "AttackB", "AttackBQuick", "AttackBoth", "AttackBothQuick",
              "AttackDrop", "AttackBomb", "ThrowStart", "Throw", "ThrowCancel", "Engage", "WindUp", "GroupPause",
              "PhaseStart", "PhaseEnd", "Frozen", "Stunned", "SecondRun", "Strike", "StrikeEnd", "StrikeBlend",
              "HitByExtra"]
# The boss's own trigger box and its centre from the boss.
BOSS_HIT_BOX = (96, 240)
# The heights the boss's mover keeps to: from the lowest attack height up to 56 above the boss's place.
MOVE_BOTTOM, MOVE_SPAN = 30, 202
BOSS_HIT_BOX_CENTRE = (0, 40, 0)
# The depth sorter's walk (game/services/DepthSorter.h): from 150 towards the camera by the items' order, 130 back
# for the boss and again past it; so the player and the units stand from -110 on, the boss from 20 on.
SORT_START, SORT_BOSS_ROOM = 150, 130
# The contacts' boxes (the boss's trigger, the player's body, the miss zone) by the nearest depth their object takes:
# each reaches from there as far as it may while its front face stays behind the left half's tap item, which the UI
# manager's ray must meet first.
CONTACT_DEPTH_BOXES = {"bossHitBoxB": SORT_START - SORT_BOSS_ROOM, "playerTriggerB": SORT_START - 2 * SORT_BOSS_ROOM,
                       "missZoneB": 0}
SECOND_BODY_CLIPS = ["StrikeSecond", "StrikeSecondLarge"]
# The clips that repeat (the legacy wrap mode Loop, 2); the others play once (Once, 1) and stop at their end.
LOOPING = {"Idle"}
WRAP_ONCE, WRAP_LOOP = 1, 2

# The resources this scene reaches in resources.assets (its third external, after the built-in resources and the
# fight's shared file): the fight's sprite collection and clip libraries, at the path IDs content/fight_sprites.py
# gives them.
RESOURCES_FILE = 3
# The built-in tag that makes a camera the main one, which the game flow's hits shake.
MAIN_CAMERA_TAG = 5
ATLAS = {"file": RESOURCES_FILE, "pathID": fight_sprites.COLLECTION_PATH_ID}
LIBRARIES = {name: {"file": RESOURCES_FILE, "pathID": path_id}
             for name, path_id in fight_sprites.LIBRARY_PATH_IDS.items()}


def atlas_index(name):
    art = fight_sprites.Art()
    fight_sprites.draw(art)
    return art.names().index(name)


def clip_index(library, name):
    clips = {"FightAnimations": fight_sprites.fight_clips, "PlayerAnimations": fight_sprites.player_clips,
             "AbilityAnimations": fight_sprites.ability_clips}[library]()
    return [c["name"] for c in clips].index(name)


# The legacy clips' lengths (s) and animation events (time, method, text). The boss's events call the operations
# of its FightController and BossSoundCues by name; a clip's end carries the event that moves the fight on: an
# attack's end enters the step pause and then takes the next action (the next step, or the next group with its
# pause), in that order; the group pause's pose only waits, its state's timer ends it. Events reach instance
# methods only: the controller's static EnableThrownCollider is left to the code at the cue.
BOSS_TIMING = {
    "Idle": (1.2, [(0.62, "PlayCue4", "")]),
    "PhaseStart": (1.0, [(0.0, "PlayCue1", ""), (1.0, "OnEngage", "")]),
    "PhaseEnd": (0.8, [(0.0, "PlayCue2", ""), (0.8, "ReleaseBusy", "")]),
    "Engage": (0.6, [(0.1, "PlayCue3", ""), (0.6, "OnNextAction", "")]),
    "WindUp": (0.5, [(0.5, "OnCue", "")]),
    "GroupPause": (0.7, []),
    "AttackA": (0.8, [(0.4, "ShowFlashA", ""), (0.8, "EnterStepPause", ""), (0.8, "OnNextAction", "")]),
    "AttackAQuick": (0.5, [(0.25, "ShowFlashA", ""), (0.5, "EnterStepPause", ""), (0.5, "OnNextAction", "")]),
    "AttackB": (0.8, [(0.4, "ShowFlashB", ""), (0.8, "EnterStepPause", ""), (0.8, "OnNextAction", "")]),
    "AttackBQuick": (0.5, [(0.25, "ShowFlashB", ""), (0.5, "EnterStepPause", ""), (0.5, "OnNextAction", "")]),
    "AttackBoth": (0.9, [(0.45, "ShowBothFlashes", ""), (0.9, "EnterStepPause", ""), (0.9, "OnNextAction", "")]),
    "AttackBothQuick": (0.6, [(0.3, "ShowBothFlashes", ""), (0.6, "EnterStepPause", ""), (0.6, "OnNextAction", "")]),
    "AttackDrop": (0.8, [(0.5, "FirePending", ""), (0.8, "EnterStepPause", ""), (0.8, "OnNextAction", "")]),
    "AttackBomb": (0.8, [(0.3, "ReleaseUnits", ""), (0.6, "ReleaseUnitsAgain", ""), (0.8, "EnterStepPause", ""),
                         (0.8, "OnNextAction", "")]),
    "ThrowStart": (0.5, [(0.5, "ThrowObject", "")]),
    "Throw": (1.0, [(0.0, "StartLoopB", ""), (0.6, "RelayCue", "")]),
    "ThrowCancel": (0.4, [(0.0, "StopLoopB", ""), (0.4, "OnNextAction", "")]),
    "Frozen": (0.5, [(0.0, "PlayCue5", "")]),
    "Stunned": (1.0, [(0.0, "PlayCue4", ""), (0.0, "SendChildrenAway", "BossEyes"),
                      (1.0, "BringChildrenBack", "BossEyes")]),
    "SecondRun": (1.2, [(0.0, "StartLoopC", ""), (1.2, "ReleaseBusy", "")]),
    "Strike": (0.6, [(0.0, "StartLoopA", ""), (0.3, "DisableBlockCollider", "")]),
    "StrikeEnd": (0.4, [(0.0, "StopLoopA", ""), (0.4, "OnCue", "")]),
    "StrikeBlend": (0.3, [(0.3, "RelayCue", "")]),
    "HitByExtra": (0.6, [(0.2, "PlayCue4", ""), (0.6, "FinishExtraObject", "")]),
}
# The pursuit's knock-down: when the extra object's hit has played out, the boss is knocked down (its stunned clip,
# idle, the follower off) until the pursuit level's recover delay brings it back.
BOSS_TIMING["HitByExtra"][1].append((0.6, "KnockDown", ""))
# The pursuit's own end clip: the end pose with the phases' end cue, then its end runs the second body off to its
# target; the run's completion (or the run clip's end) releases the ended pursuit, which the phase change waits for.
# The attack phase's end keeps PhaseEnd. The clip is made last (see build).
BOSS_TIMING["PursuitEnd"] = (0.8, [(0.0, "PlayCue2", ""), (0.8, "RunSecondBody", "")])
# The boss's strike object is a trigger (its box about its place) that the landed extra object and the player's body
# meet; it reaches through every depth the sorter gives them.
STRIKE_BOX = (40, 40)
# The combo row's anchor, where its icons stand; the row's panel prefab (content/fight_prefabs.py) stands there too.
# Its icons (16 high) stand clear below the countdown at the top centre (60 under the design screen's top, its
# warning 24 high), which is drawn in front of them.
COMBO_ANCHOR_AT = (DESIGN_WIDTH / 2, 230, FRONT - 5)
# The boss-hit combo's pop-up stands left of the row (which runs right from the anchor, 52 apart), so a count shown
# while a row stands does not cover its first icon.
COMBO_DISPLAY_OFFSET = (-44, 0, 0)
# The idle clip bobs the boss's eyes; the other clips swell the boss a little and back.
IDLE_EYES_BOB = 3
SWELL = 1.06


class Scene:
    """Objects of one description, linked by id; prefix keeps the ids of a prefab's scripts its own, as the ids of
    every prefab of content/resources/ share one file."""

    def __init__(self, prefix="", resources_file=RESOURCES_FILE):
        self.objects = []
        self.scripts = {}
        self.by_id = {}
        self.prefix = prefix
        # The fight's sprite collection and clip libraries, through the description's external of resources.assets.
        self.atlas = dict(ATLAS, file=resources_file)
        self.libraries = {name: dict(reference, file=resources_file) for name, reference in LIBRARIES.items()}

    def add(self, record):
        assert record["id"] not in self.by_id, "id %s is used twice" % record["id"]
        self.objects.append(record)
        self.by_id[record["id"]] = record
        return record

    def script(self, name, namespace="TavixGame"):
        key = self.prefix + "script" + name
        if key not in self.scripts:
            self.scripts[key] = {"id": key, "class": "MonoScript",
                                 "fields": {"m_Name": name, "m_ClassName": name, "m_Namespace": namespace,
                                            "m_AssemblyName": "Assembly-CSharp.dll"}}
        return "@" + key

    def game_object(self, key, name, parent=None, at=(0, 0, 0), active=True, tag=0, layer=0):
        fields = {"m_Name": name, "m_IsActive": active, "m_Component": []}
        if tag:
            fields["m_Tag"] = tag
        if layer:
            fields["m_Layer"] = layer
        self.add({"id": key, "class": "GameObject", "fields": fields})
        transform = {"m_GameObject": "@" + key, "m_LocalPosition": {"x": at[0], "y": at[1], "z": at[2]}}
        if parent:
            transform["m_Father"] = "@" + parent + "T"
        self.component(key, "T", "Transform", transform)
        return key

    def component(self, owner, suffix, cls, fields):
        key = owner + suffix
        fields = dict(fields)
        fields.setdefault("m_GameObject", "@" + owner)
        self.add({"id": key, "class": cls, "fields": fields})
        self.by_id[owner]["fields"]["m_Component"].append({"component": "@" + key})
        return "@" + key

    def behaviour(self, owner, suffix, cls, namespace="TavixGame", enabled=True, **fields):
        record = {"m_Enabled": enabled, "m_Script": self.script(cls, namespace)}
        record.update(fields)
        return self.component(owner, suffix, "MonoBehaviour", record)

    def sprite(self, owner, name, tint=(1, 1, 1, 1), shown=True, cls="sp2dSprite", collection="@fightSpritesC",
               index=None, **fields):
        """A toolkit sprite: one of the scene's placeholders, or given a collection and index, of another."""
        self.component(owner, "F", "MeshFilter", {})
        self.component(owner, "R", "MeshRenderer", {"m_Enabled": shown})
        return self.behaviour(owner, "S", cls, "Game", sourceCollection=collection,
                              spriteIndex=SPRITE_INDEX[name] if index is None else index,
                              tint={"r": tint[0], "g": tint[1], "b": tint[2], "a": tint[3]},
                              spriteScale={"x": 1, "y": 1, "z": 1}, **fields)

    def sliced(self, owner, name, size, shown=True, **fields):
        return self.sprite(owner, name, shown=shown, cls="sp2dSlicedSprite", panelSize={"x": size[0], "y": size[1]},
                           edgeLeft=0.25, edgeBottom=0.25, edgeRight=0.75, edgeTop=0.25, **fields)

    def atlas_sprite(self, owner, name):
        """A still sprite of the fight's collection in the resources."""
        return self.sprite(owner, name, collection=self.atlas, index=atlas_index(name))

    def clip(self, key, name, motion):
        fields = {"m_Name": name, "m_SampleRate": 30, "m_WrapMode": WRAP_LOOP if name in LOOPING else WRAP_ONCE, "m_Events": []}
        fields.update(motion(name))
        self.add({"id": key, "class": "AnimationClip", "fields": fields})
        return "@" + key

    def animation(self, owner, clips, play=None, motion=None, default=None):
        """Legacy clips on the owner; play names the one it plays by itself, default one Play() starts."""
        references = []
        for name in clips:
            references.append(self.clip(owner + "Clip" + name, name, motion or pop_motion))
        fields = {"m_Enabled": True, "m_Animations": references, "m_PlayAutomatically": play is not None}
        if play is not None or default is not None:
            fields["m_Animation"] = references[clips.index(play if play is not None else default)]
        return self.component(owner, "N", "Animation", fields)

    def toolkit_camera(self, name, colour, width, height, tag, depth=100, far=1000):
        """The object "camera" depth behind the screen with its orthographic camera (far plane far), listener and
        toolkit camera ("cameraS"): one design pixel a world unit, the width x height design screen fitted inside the
        screen."""
        self.game_object("camera", name, at=(0, 0, -depth), tag=tag)
        self.component("camera", "C", "Camera", {"m_Enabled": True, "m_ClearFlags": 2,
                                                 "m_BackGroundColor": {"r": colour[0], "g": colour[1],
                                                                       "b": colour[2], "a": 1},
                                                 "orthographic": True, "orthographic size": height / 2,
                                                 "near clip plane": 0.3, "far clip plane": far})
        self.component("camera", "L", "AudioListener", {"m_Enabled": True})
        self.behaviour("camera", "S", "sp2dCamera", "Game",
                       resolutionRules=[{"ruleName": "any screen", "matchWidth": -1, "matchHeight": -1,
                                         "fixedScale": 1, "fixedOffset": {"x": 0, "y": 0}, "scaleMode": 3,
                                         "placement": 1}],
                       nativeWidth=width, nativeHeight=height, rulesEnabled=True, zoomFactor=1.0,
                       orthoHalfHeight=1.0, viewportClipping=False,
                       viewportRegion={"x": 0, "y": 0, "z": 100, "w": 100}, screenPixels={"x": 0, "y": 0},
                       visibleSize={"x": 0, "y": 0}, screenOffset={"x": 0, "y": 0},
                       previewResolution={"x": width, "y": height},
                       screenExtents={"x": 0, "y": 0, "width": 0, "height": 0},
                       unitRect={"x": 0, "y": 0, "width": 1, "height": 1}, forcePreviewResolution=False)

    def anchor(self, owner, point, offset):
        return self.behaviour(owner, "K", "sp2dCameraAnchor", "Game", anchor=point,
                              offset={"x": offset[0], "y": offset[1]}, toolkitCamera="@cameraS")

    def kinematic_box(self, owner, size, centre=(0, 0, 0), trigger=True, enabled=True):
        self.component(owner, "B", "BoxCollider", {"m_Enabled": enabled, "m_IsTrigger": trigger,
                                                   "m_Size": {"x": size[0], "y": size[1], "z": 1},
                                                   "m_Center": {"x": centre[0], "y": centre[1], "z": centre[2]}})
        self.component(owner, "Y", "Rigidbody", {"m_IsKinematic": True, "m_UseGravity": False})

    def animated_sprite(self, owner, sprite, library, clip, auto_play=False, shown=True):
        """A toolkit sprite of the fight's collection that plays clips of a library of the resources."""
        return self.sprite(owner, sprite, shown=shown, cls="sp2dAnimatedSprite", collection=self.atlas,
                           index=atlas_index(sprite), legacyLibrary=self.libraries[library],
                           legacyClipIndex=clip_index(library, clip), legacyAutoPlay=auto_play)

    def document(self, externals=()):
        return {"externals": [{"path": "Library/tavix default resources"}] + list(externals),
                "objects": list(self.scripts.values()) + self.objects}


def key(time, value, flat=True):
    """A curve key; vectors are dicts of x, y, z, slopes flat."""
    zero = {"x": 0, "y": 0, "z": 0} if isinstance(value, dict) else 0
    return {"time": time, "value": value, "inSlope": zero, "outSlope": zero}


def vector(x, y, z):
    return {"x": x, "y": y, "z": z}


def events(timing):
    return [{"time": time, "functionName": method, "data": data} for time, method, data in timing]


def pop_motion(name, length=0.5, path=""):
    """A clip that swells its object by SWELL at half its length and back."""
    return {"m_ScaleCurves": [{"path": path, "curve": {
        "m_Curve": [key(0, vector(1, 1, 1)), key(length / 2, vector(SWELL, SWELL, 1)), key(length, vector(1, 1, 1))],
        "m_PreInfinity": 2, "m_PostInfinity": 2}}]}


def tutorial_motion(name):
    """The overlay's clip: step k's panel off above until its segment, sliding in over its first TUTORIAL_SLIDE s,
    at rest to the segment's end, sliding out over the next segment's first quarter (the last one stays); each
    segment's pause event at TUTORIAL_PAUSE s into it."""
    curves, timing = [], []
    off, on = vector(0, TUTORIAL_OFF, 0), vector(0, 0, 0)
    end = TUTORIAL_STEPS * TUTORIAL_SEGMENT
    for step in range(TUTORIAL_STEPS):
        start = step * TUTORIAL_SEGMENT
        keys = ([key(0, off)] if step else []) + [key(start, off), key(start + TUTORIAL_SLIDE, on),
                                                  key(start + TUTORIAL_SEGMENT, on)]
        if step + 1 < TUTORIAL_STEPS:
            keys += [key(start + TUTORIAL_SEGMENT * 1.25, off), key(end, off)]
        curves.append({"path": "TutorialPanel%d" % step,
                       "curve": {"m_Curve": keys, "m_PreInfinity": 2, "m_PostInfinity": 2}})
        timing.append((start + TUTORIAL_PAUSE, "PauseTutorialOverlay", ""))
    return {"m_PositionCurves": curves, "m_Events": events(timing)}


def boss_motion(name):
    length, timing = BOSS_TIMING[name]
    if name == "Idle":
        # The eyes stand 30 above the boss's centre and bob IDLE_EYES_BOB above it at half the loop.
        motion = {"m_PositionCurves": [{"path": "BossEyes", "curve": {
            "m_Curve": [key(0, vector(0, 30, -1)), key(length / 2, vector(0, 30 + IDLE_EYES_BOB, -1)),
                        key(length, vector(0, 30, -1))],
            "m_PreInfinity": 2, "m_PostInfinity": 2}}]}
    else:
        motion = pop_motion(name, length)
    motion["m_Events"] = events(timing)
    return motion


def blink_motion(name):
    """The player's hurt blink: the fighter sprite's renderer off and on in steps of a tenth of a second."""
    keys = [{"time": round(0.1 * i, 1), "value": i % 2 == 0 and 1 or 0, "inSlope": "Infinity", "outSlope": "Infinity"}
            for i in range(7)]
    return {"m_FloatCurves": [{"path": "FighterSprite", "attribute": "m_Enabled", "classID": 23,
                               "curve": {"m_Curve": keys, "m_PreInfinity": 2, "m_PostInfinity": 2}}]}


def dressing_motion(name):
    """The dressing change effect: it swells, and half-way its trigger applies the dressing."""
    motion = pop_motion(name, 0.8)
    motion["m_Events"] = events([(0.4, "Apply", "")])
    return motion


def tag_number(tag):
    # Tags past the engine's own are numbered from 20000 in the tag manager's order (content/globalManagers.json).
    managers = json.load(open(os.path.join(HERE, "globalManagers.json")))
    tags = next(o for o in managers["objects"] if o["class"] == "TagManager")["fields"]["tags"]
    return 20000 + tags.index(tag)


def build():
    # The fight's prefabs lie in the shared file the player loads with the scene, its second external.
    import fight_prefabs
    _, prefab_ids = fight_prefabs.shared()

    def prefab(key):
        return {"file": 2, "pathID": prefab_ids[key]}

    s = Scene()
    # The toolkit camera: one design pixel a world unit, the design screen fitted inside the screen and centred.
    # In front of everything the scene draws: the HUD stands nearest, at a depth of -30 and more.
    # Far enough back that the held attack pad's knob, 700 before the pad, is drawn in front of everything.
    s.toolkit_camera("FightCamera", (0.08, 0.08, 0.12), DESIGN_WIDTH, DESIGN_HEIGHT, MAIN_CAMERA_TAG, depth=1000,
                     far=2000)

    # The placeholder sprites every renderer of the scene draws from.
    s.game_object("fightSprites", "FightSprites")
    collection = s.behaviour("fightSprites", "C", "sp2dSpriteCollectionData", "Game")
    s.by_id["fightSpritesC"]["spriteCollection"] = {
        "name": "FightSprites", "atlas": "fightAtlas", "material": "fightMaterial", "shader": SPRITE_SHADER,
        "sizing": "pixels", "padding": 2,
        "sprites": [{"name": name, "image": image, "anchor": 4, "collider": "none"} for name, image in SPRITES]}
    assert collection == "@fightSpritesC"

    projectile_tag = tag_number("Projectile")
    ignored_tag = tag_number("IgnoreHits")

    # The touch controls and the HUD, pinned to the screen's corners; before the game flow, so the HUD has found
    # its parts when the flow's start shows the multiplier and the health.
    s.game_object("touch", "TouchControls", at=(0, 0, FRONT))
    s.behaviour("touch", "L", "LeftTouchZone")
    s.behaviour("touch", "R", "RightTouchZone")
    s.behaviour("touch", "H", "FightHud", playerBar="@playerBar", bossBar="@bossBar", alertAnimation="@alertN",
                flashAnimation="@screenFlashN", multiplierAnimation="@multiplierPopN")
    hud = [  # key, name, anchor point, offset, sprite or None
        ("score", "ScoreCounter", 0, (40, -16), "fight_hud"),
        ("tally", "TallyCounter", 0, (40, -36), None),
        ("charges", "ChargesCounter", 6, (24, 16), None),
        ("multiplier", "MultiplierCounter", 1, (0, -16), None),
        ("stageCounter", "StageCounter", 1, (0, -36), None),
        ("playerBar", "PlayerBar", 0, (60, -56), "fight_hud"),
        ("bossBar", "BossBar", 2, (-60, -16), "fight_hud"),
        ("meterFill", "PowerMeterFill", 6, (60, 16), None),
        ("buttonA", "PowerButtonA", 8, (-24, 24), "fight_button"),
        ("buttonB", "PowerButtonB", 8, (-72, 24), None),
        ("buttonC", "PowerButtonC", 8, (-120, 24), None),
        ("modeBadge", "ModeBadge", 2, (-40, -44), None),  # all 64 units of it on the screen
        ("caption", "Caption", 7, (0, 40), None),
    ]
    hud_names = {key: name for key, name, _, _, _ in hud}
    for key, name, point, offset, image in hud:
        s.game_object(key, name, parent="touch", at=(0, 0, -20))
        if key in ("playerBar", "bossBar"):
            # The HUD sizes a health bar's panel and blinks it once with its default clip at each low health; the
            # boss's bar at the screen's right edge grows to the left from its lower-right corner.
            s.sliced(key, image, (100, 8), anchorPoint=2 if key == "bossBar" else 0)
            s.animation(key, ["BarBlink"], default="BarBlink")
        elif image:
            s.sprite(key, image)
        s.anchor(key, point, offset)
    # The HUD's counters, the meter's fill and the power buttons with the child of each of their five states. A
    # counter's digits stand 14 apart from its first (the score's right of its placeholder), the ones rightmost.
    for key, count, first in (("score", 7, 30), ("tally", 3, 0), ("charges", 2, 0), ("multiplier", 2, 0),
                              ("stageCounter", 1, 0)):
        s.behaviour(key, "D", "DigitDisplay")
        for place in range(count):
            digit = key + "Digit" + str(place)
            s.game_object(digit, hud_names[key] + "Digit" + str(place), parent=key, at=(first + 14 * place, 0, -1))
            s.animated_sprite(digit, "digit_0", "FightAnimations", "Digits")
    s.sliced("meterFill", "fight_spot", (58, 6))
    for key in ("buttonA", "buttonB", "buttonC"):
        s.behaviour(key, "P", "PowerButton")
        for state in range(5):
            s.game_object(key + "State" + str(state), "State" + str(state), parent=key, active=state == 0)
    # The fight's countdown at the top centre: its two digits and its warning, which blinks in the last seconds.
    s.game_object("countdown", "Countdown", parent="touch", at=(0, 0, -20))
    s.anchor("countdown", 1, (0, -60))
    s.behaviour("countdown", "C", "FightCountdown")
    s.game_object("countdownDigits", "CountdownDigits", parent="countdown")
    s.behaviour("countdownDigits", "D", "DigitDisplay")
    for place in range(2):
        digit = "countdownDigit" + str(place)
        s.game_object(digit, "CountdownDigit" + str(place), parent="countdownDigits", at=(-7 + 14 * place, 0, -1))
        s.animated_sprite(digit, "digit_0", "FightAnimations", "Digits")
    s.game_object("countdownWarning", "CountdownWarning", parent="countdown", at=(0, 0, 1))
    s.sliced("countdownWarning", "fight_spot", (40, 24), shown=False)
    s.animation("countdownWarning", ["WarningBlink"], default="WarningBlink")
    # The stage pop-up at the centre: the stage's sprite, drawn while its clip plays.
    s.game_object("stagePopup", "StagePopup", parent="touch", at=(0, 0, -20))
    s.anchor("stagePopup", 4, (0, 40))
    s.atlas_sprite("stagePopup", "stage_next")
    s.animation("stagePopup", ["StagePop"], default="StagePop")
    s.behaviour("stagePopup", "G", "AnimatedRendererToggle")
    # The mode badge: the normal fight's picture, which the HUD's start turns to the versus one in the other modes;
    # the caption: the opponent's name the game flow's wake writes in those modes, in the panels' font.
    s.atlas_sprite("modeBadge", "badge_normal")
    fight_prefabs.resource_text(s, "caption", "", 24, RESOURCES_FILE)
    s.game_object("captionBack", "CaptionBack", parent="caption", at=(0, 0, 1))
    # The caption's back shows only behind a name: the game flow's wake hides it in a normal fight.
    s.sprite("captionBack", "fight_spot", shown=False)
    # Both stand active: the HUD's start hides the one the fight's mode does not show.
    for key, name in (("normalOnly", "NormalOnly"), ("versusOnly", "VersusOnly")):
        s.game_object(key, name, parent="touch")
    s.game_object("alert", "Alert", parent="touch", at=(DESIGN_WIDTH / 2, 230, -20))
    s.animation("alert", ["AlertA", "AlertB"])
    s.game_object("screenFlash", "ScreenFlash", parent="touch", at=(DESIGN_WIDTH / 2, DESIGN_HEIGHT / 2, -30))
    s.sliced("screenFlash", "fight_spot", (DESIGN_WIDTH, DESIGN_HEIGHT), shown=False)
    s.animation("screenFlash", ["Flash"])
    s.game_object("multiplierPop", "MultiplierPop", parent="touch", active=False)
    s.animation("multiplierPop", ["MultiplierPop"])
    # The charge effect stands active with its renderer off, so its animator runs while the right zone shows it.
    s.game_object("chargeEffect", "ChargeEffect", parent="touch")
    s.animated_sprite("chargeEffect", "charge_a", "FightAnimations", "Charge", shown=False)
    s.game_object("pad", "AttackPad", parent="touch", at=(0, 0, -20))
    s.behaviour("pad", "P", "AttackTouchPad")
    s.anchor("pad", 8, (-60, 72))
    s.game_object("padBase", "PadBase", parent="pad")
    s.atlas_sprite("padBase", "pad_base")
    s.game_object("padKnob", "PadKnob", parent="pad", at=(0, 0, -1))
    s.atlas_sprite("padKnob", "pad_knob")
    s.game_object("directionPad", "DirectionPad", parent="touch", at=(0, 0, -20))
    s.anchor("directionPad", 6, (60, 60))
    for name, x, y in (("Up", 0, 1), ("Right", 1, 0), ("Down", 0, -1), ("Left", -1, 0), ("UpRight", 1, 1),
                       ("DownRight", 1, -1), ("UpLeft", -1, 1), ("DownLeft", -1, -1)):
        s.game_object("dir" + name, name, parent="directionPad", at=(24 * x, 24 * y, 0))
        s.atlas_sprite("dir" + name, "dpad_arrow")

    # The game flow: its manager, the level progress, the abilities, the depth order, the pickups, the frame-rate
    # sampler, the tutorial and the scene's pools (their prefabs come with the fight's prefabs).
    s.game_object("flow", "GameFlow")
    # The fight's panels lie in the resources, where content/fight_panels.py fixes their roots' path IDs.
    import fight_panels
    panel = {name: {"file": RESOURCES_FILE, "pathID": path_id}
             for name, path_id in fight_panels.PANEL_PATH_IDS.items()}
    s.behaviour("flow", "M", "GameFlowManager", pauseMenuPrefab=panel["PauseMenu"],
                controlPopupPrefab=panel["ControlPopup"], continueOfferPrefab=panel["ContinueOffer"],
                exitOverlayPrefab=panel["ExitOverlay"], clearEffectPrefab=prefab("clearEffect"))
    s.behaviour("flow", "P", "LevelProgress", missionPopupPrefab=prefab("missionPopup"))
    for suffix, cls in (("A", "AbilityManager"), ("D", "DepthSorter"), ("Q", "FrameRateSampler"),
                        ("W", "FightTutorial")):
        s.behaviour("flow", suffix, cls)
    s.behaviour("flow", "U", "PickupSpawner",
                **{field: prefab(fight_prefabs.lower_first(name)) for name, field in fight_prefabs.PICKUPS})
    s.behaviour("flow", "O", "ObjectPool",
                pools=[{"prefab": prefab(key), "preloadAmount": copies, "spawnMore": 1, "limitInstances": False,
                        "limitAmount": 8, "cullDespawned": False, "cullAbove": 8, "cullDelay": 10.0}
                       for key, copies in fight_prefabs.pools()])

    # The boss: its mover carries it; the boss area, block, strike and flash objects stand beside it.
    boss_at = (340, 176, 0)
    s.game_object("mover", "BossMover", at=boss_at)
    s.game_object("boss", "Boss", parent="mover")
    s.sprite("boss", "fight_boss")
    # The controller's references to the scene's objects and to the fight's prefabs: a unit prefab per kind
    # behaviour, the thrown object's unit, the extra object, the marker and the puff.
    units = {field: prefab(fight_prefabs.lower_first(name))
             for name, _, _, field, _, _ in fight_prefabs.UNITS if field}
    s.behaviour("boss", "C", "FightController", comboChallenge="@bossX", playerHitArea="@playerH",
                moverObject="@mover", secondBody="@secondBody", secondAnimation="@secondBodyN",
                bossAnimation="@bossN", hudObject="@touch", spawnPointA="@unitSpawnA", spawnPointB="@unitSpawnB",
                spawnPointC="@strike", throwPoint="@throwAnchor", follower="@bossV", throwPrefab=prefab("thrownObjectU"),
                pendingPrefab=prefab("dropFall"), pendingSpawnPoint="@dropPoint",
                extraPrefab=prefab("extra"), markerPrefab=prefab("marker"), puffPrefab=prefab("puffEffect"), **units)
    s.behaviour("boss", "X", "ComboChallenge", panelPrefab=prefab("comboPanel"), iconPrefab=prefab("comboIcon"))
    s.behaviour("boss", "H", "BossHitReceiver", hitEffectPrefab=prefab("hitEffect"),
                secondEffectPrefab=prefab("secondEffect"))
    s.behaviour("boss", "G", "ProfileFightSetup")
    s.behaviour("boss", "J", "PeriodicSpawner")
    s.behaviour("boss", "Q", "BossSoundCues")
    s.behaviour("boss", "V", "VerticalFollower", enabled=False, mover="@mover")
    # The controller keys the boss's depth every frame; the sorter keeps its room behind the boss, so what stands
    # below the boss comes some 110 before the world, still behind the front layers (FRONT).
    s.behaviour("boss", "Z", "DepthSortItem")
    s.animation("boss", BOSS_CLIPS, play="Idle", motion=boss_motion)
    s.game_object("bossEyes", "BossEyes", parent="boss", at=(0, 30, -1))
    s.sprite("bossEyes", "fight_spot")
    for stage, count in (("A", 4), ("B", 4), ("C", 4), ("D", 6)):
        for index in range(1, count + 1):
            key = "damage%s%d" % (stage, index)
            s.game_object(key, "Damage%s%d" % (stage, index), parent="boss",
                          at=(-36 + 12 * index, -40 + 20 * "ABCD".index(stage), -1))
            s.sprite(key, "fight_spot", shown=False)
    for index in range(1, 14):
        key = "frost%02d" % index
        s.game_object(key, "Frost%02d" % index, parent="boss", at=(-48 + 8 * index, 50, -2), active=False)
        s.sprite(key, "fight_spot", tint=(0.6, 0.8, 1, 0.8))
    for index in range(1, 7):
        key = "stun%d" % index
        s.game_object(key, "StunStar%d" % index, parent="boss", at=(-30 + 10 * index, 64, -2), active=False)
        s.sprite(key, "fight_spot")
    s.game_object("secondBody", "BossSecondBody", at=(boss_at[0] + 60, boss_at[1], 1))
    s.animation("secondBody", SECOND_BODY_CLIPS)
    # The boss area bounds the mover's heights: the attack steps' fixed heights (30 to 80, 30 more on the wider
    # screens) up to the boss's own height and a little above.
    s.game_object("area", "BossArea", at=(boss_at[0], MOVE_BOTTOM + MOVE_SPAN / 2, 0))
    s.component("area", "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                             "m_Size": {"x": 96, "y": MOVE_SPAN, "z": 1},
                                             "m_Center": {"x": 0, "y": 0, "z": 0}})
    s.game_object("block", "BossBlock", at=(boss_at[0] - 56, boss_at[1], 0))
    s.component("block", "B", "BoxCollider", {"m_Enabled": False, "m_IsTrigger": True,
                                              "m_Size": {"x": 16, "y": 112, "z": 1},
                                              "m_Center": {"x": 0, "y": 0, "z": 0}})
    s.game_object("strike", "BossStrike", at=(boss_at[0] - 80, boss_at[1] - 40, 0))
    s.game_object("secondRun", "SecondRunTarget", at=(40, boss_at[1], 0))
    for key, name, x, image in (("flashA", "FlashA", -24, "flash_a"), ("flashB", "FlashB", 24, "flash_b")):
        s.game_object(key, name, at=(boss_at[0] + x, boss_at[1] + 40, -3))
        s.animated_sprite(key, image, "FightAnimations", name, shown=False)

    # The stage and its dressing change; the combo's anchor and display; the banner; the layout with its spawn
    # zones pinned to the screen's right-hand edge.
    s.game_object("stage", "Stage", at=(DESIGN_WIDTH / 2, DESIGN_HEIGHT / 2, 20))
    s.behaviour("stage", "D", "StageDressingSelector", player="@player", changeEffect="@dressing")
    s.game_object("dressing", "DressingChange", parent="stage", active=False)
    s.behaviour("dressing", "G", "StageDressingTrigger")
    s.animation("dressing", ["DressingChange"], motion=dressing_motion)
    s.game_object("comboAnchor", "ComboAnchor", at=COMBO_ANCHOR_AT)
    # The combo's pop-up: active, so the boss's hit receiver finds it by name (it hides it as it starts), its digits
    # below it, where the pop-up finds them when it first shows.
    s.game_object("comboDisplay", "ComboDisplay", parent="comboAnchor", at=COMBO_DISPLAY_OFFSET)
    s.behaviour("comboDisplay", "P", "ComboPopup")
    s.animation("comboDisplay", ["ComboShow", "ComboHide"])
    s.game_object("comboDigits", "ComboDigits", parent="comboDisplay")
    s.behaviour("comboDigits", "D", "DigitDisplay")
    # The banner: a strip with the message on it, popping as it shows.
    s.game_object("banner", "MessageBanner", at=(DESIGN_WIDTH / 2, 200, FRONT - 6))
    s.behaviour("banner", "M", "BossBanner", boss="@boss")
    s.animation("banner", ["BannerPop"], default="BannerPop")
    s.game_object("bannerFrame", "BannerFrame", parent="banner")
    s.sliced("bannerFrame", "fight_hud", BANNER_SIZE, anchorPoint=4)
    s.game_object("bannerText", "BannerText", parent="bannerFrame", at=(0, 0, -1))
    fight_prefabs.resource_text(s, "bannerText", "", 12, RESOURCES_FILE)
    s.game_object("layout", "Layout")
    s.behaviour("layout", "Z", "SpawnZoneSelector")
    # The zones are the fighter's ground: the selected one bounds the player's mover, and pickups and traps land in
    # it. Both span the two lanes of every screen class (the narrower draws of zone A come from the selector, not the
    # box) and the depths of both unit spawn points.
    s.game_object("zoneA", "SpawnZoneA", parent="layout")
    s.anchor("zoneA", 4, ARENA_OFFSET)
    s.game_object("zoneB", "SpawnZoneB", parent="layout")
    s.anchor("zoneB", 4, ARENA_OFFSET)
    for key in ("zoneA", "zoneB"):
        s.component(key, "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                              "m_Size": {"x": ARENA_SIZE[0], "y": ARENA_SIZE[1], "z": 1},
                                              "m_Center": {"x": 0, "y": 0, "z": 0}})
    # The scene's roots stay active, so that every named object is found below them; what must not show yet has
    # no renderer, or its renderer off.
    s.game_object("barrier", "WaveBarrier", at=(260, 120, 0))
    for key, name in (("intro", "FightIntro"), ("blocker", "MenuBlocker"), ("untouched", "UntouchedBadge")):
        s.game_object(key, name, at=(DESIGN_WIDTH / 2, DESIGN_HEIGHT / 2, FRONT - 8))
    # The menu blocker's box covers the screen behind the HUD; the open pause menu switches it off.
    s.component("blocker", "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                                "m_Size": {"x": DESIGN_WIDTH, "y": DESIGN_HEIGHT, "z": 1},
                                                "m_Center": {"x": 0, "y": 0, "z": 0}})
    # The fight-start sprite: hidden until the game flow's start shows it and plays its default clip.
    s.sprite("intro", "fight_spot", shown=False)
    s.animation("intro", ["IntroIn"])
    s.by_id["introN"]["fields"]["m_Animation"] = s.by_id["introN"]["fields"]["m_Animations"][0]
    # The badge of a step without a hit: hidden until the game flow shows it and plays its default clip.
    s.sprite("untouched", "fight_spot", shown=False)
    s.animation("untouched", ["BadgeIn"], default="BadgeIn")
    s.game_object("carrier", "ResultsCarrier")
    s.behaviour("carrier", "R", "FightResultsCarrier")
    s.game_object("throwAnchor", "ThrowAnchor", at=(boss_at[0] - 40, boss_at[1] + 20, 0))
    # Where the boss's drop attacks start their fall, above the player's half of the stage.
    s.game_object("dropPoint", "DropPoint", at=(200, 300, 0))

    # The player with its sprite, glows, shields, bar, effect and boxes.
    player_at = (120, 112, 0)
    s.game_object("player", "Player", at=player_at)
    s.behaviour("player", "F", "PlayerFighter", animation="@playerN", effectAnimation="@fighterEffectN",
                powerGlowA="@glowAR", powerGlowB="@glowBR", shieldSpriteA="@shieldAR", shieldSpriteB="@shieldBR",
                barFrame="@barFrame", leftZone="@touchL", stunEffectPrefab=prefab("stunEffect"))
    s.behaviour("player", "A", "PlayerAttack", hitBoxObject="@attackBox", player="@playerF", abilities="@flowA")
    s.behaviour("player", "M", "PlayerMover", player="@playerF", gear="@gearG", abilities="@flowA",
                footsteps="@playerU")
    s.behaviour("player", "H", "PlayerHitArea")
    s.behaviour("player", "D", "DepthSortItem")
    s.animation("player", ["HurtBlink"], motion=blink_motion)
    s.component("player", "U", "AudioSource", {"m_Enabled": True, "m_PlayOnAwake": False})
    s.game_object("fighterSprite", "FighterSprite", parent="player")
    s.animated_sprite("fighterSprite", "player_idle", "PlayerAnimations", "Idle", auto_play=True)
    for key, name, x in (("glowA", "PowerGlowA", -14), ("glowB", "PowerGlowB", 14),
                         ("shieldA", "ShieldA", -20), ("shieldB", "ShieldB", 20)):
        s.game_object(key, name, parent="player", at=(x, 0, -1))
        s.sprite(key, "fight_spot", shown=False)
    s.game_object("barFrame", "AbilityBarFrame", parent="player", at=(0, 36, -1))
    s.sprite("barFrame", "fight_spot", shown=False)
    # The powers' bar: a fill the fighter scales along x from its left edge, hidden until a power shows it.
    s.game_object("barFill", "AbilityBarFill", parent="barFrame", at=(-12, 0, -1))
    s.sliced("barFill", "fight_spot", (24, 4), shown=False)
    s.game_object("fighterEffect", "FighterEffect", parent="player", active=False)
    s.animation("fighterEffect", ["FighterEffect"])
    s.game_object("hurtBox", "HurtBox", parent="player")
    s.kinematic_box("hurtBox", (32, 48))
    s.game_object("playerTrigger", "PlayerTrigger", parent="player")
    s.kinematic_box("playerTrigger", (40, 56))
    # The hit boxes are found by their tags, which find active objects only: their colliders wait switched off. The
    # strike is a projectile to the boss's hit receiver, which the player's own body ignores.
    s.game_object("attackBox", "AttackHitBox", parent="player", at=(28, 0, 0), tag=projectile_tag)
    s.kinematic_box("attackBox", (24, 32), enabled=False)
    # The strike carries the damage the fighter's configuration gives it.
    s.behaviour("attackBox", "V", "SpawnValueCarrier")
    # The abilities find their sprites by name (active objects only) and show them by their renderers.
    s.game_object("abilityStart", "AbilityStart", parent="player")
    s.animated_sprite("abilityStart", "ability_shot_start", "AbilityAnimations", "ShotStart", shown=False)
    s.game_object("abilityEffect", "AbilityEffect", parent="player")
    s.animated_sprite("abilityEffect", "ability_shot_effect", "AbilityAnimations", "ShotEffect", shown=False)
    s.game_object("abilityBox", "AbilityHitBox", parent="player", at=(40, 0, 0), tag=projectile_tag)
    s.kinematic_box("abilityBox", (48, 48), enabled=False)
    # The damage the boss takes from the ability's box, put there at each use.
    s.behaviour("abilityBox", "V", "SpawnValueCarrier")
    # The ability's reach clears the boss's units in the player's lane; the strike's own hits are the boss's.
    s.behaviour("abilityBox", "W", "AttackHitTrigger", attack="@playerA", playerDepth="@playerD",
                fightController="@bossC", hitEffectPrefab=prefab("hitEffect"))
    s.game_object("gear", "PlayerGear", parent="player")
    s.behaviour("gear", "G", "PlayerGear")

    # The miss zone behind the player, at the stage's left edge, and the height indicators.
    s.game_object("missZone", "MissZoneCounted", at=(-24, DESIGN_HEIGHT / 2, 0))
    s.behaviour("missZone", "M", "MissZone", animation="@missZoneN")
    s.animation("missZone", ["MissCount"])
    # The markers stand left of the countdown, each a spot shown while the player is beyond its height: inside the
    # arena's depths (60 to 230), near its top and bottom, so a walk to either edge shows one.
    s.game_object("heights", "HeightIndicators", at=(DESIGN_WIDTH / 2 - 60, 0, FRONT))
    s.behaviour("heights", "H", "HeightIndicators", upper="@upperMarker", lower="@lowerMarker")
    for key, name, height in (("upperMarker", "UpperMarker", 210), ("lowerMarker", "LowerMarker", 80)):
        s.game_object(key, name, parent="heights", at=(0, height, -20), active=False)
        s.sprite(key, "fight_spot")

    # The boss's hits (made last, so the objects before keep their path IDs): the boss's trigger, on a child of its
    # own (the boss's sprite keeps a box on its own object out of the way) under the boss's kinematic body, so the
    # hit receiver on the boss hears what reaches it; tall enough for the strikes at every depth (the receiver's
    # height window decides which count). Then the combo pop-up's two digits, the ones right.
    s.game_object("bossHitBox", "BossHitBox", parent="boss")
    s.component("bossHitBox", "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                                   "m_Size": {"x": BOSS_HIT_BOX[0], "y": BOSS_HIT_BOX[1], "z": 1},
                                                   "m_Center": {"x": BOSS_HIT_BOX_CENTRE[0],
                                                                "y": BOSS_HIT_BOX_CENTRE[1],
                                                                "z": BOSS_HIT_BOX_CENTRE[2]}})
    s.component("boss", "Y", "Rigidbody", {"m_IsKinematic": True, "m_UseGravity": False})
    # The contacts' zones: the strike box strikes the units it reaches, the player's trigger is the body they hurt,
    # the miss zone's box as tall as two screens takes what got past the player; the boss's strike carries its damage.
    s.behaviour("attackBox", "Z", "PlayerStrikeZone", effectPrefab=prefab("killEffect"))
    s.behaviour("playerTrigger", "H", "PlayerHitReceiver", effectPrefab=prefab("hitEffect"))
    s.kinematic_box("missZone", (32, DESIGN_HEIGHT * 2))
    s.behaviour("strike", "V", "SpawnValueCarrier")
    for place in range(2):
        digit = "comboDigit" + str(place)
        s.game_object(digit, "ComboDigit" + str(place), parent="comboDigits", at=(-7 + 14 * place, 0, -1))
        s.animated_sprite(digit, "digit_0", "FightAnimations", "Digits")
    # The left half's taps, made last: a UI item over the left half of the screen sends OnTap to the touch controls
    # at each press (two within a quarter second switch the lane). Its box ends at the screen's middle on any width,
    # as the toolkit camera centres the design screen. It stands in front of the menu blocker and behind the HUD and
    # the panels; the fight's UI manager picks through every layer and every finger, so whatever is nearer the camera
    # (a button, an open panel's guard) takes the press instead.
    # Their two scripts' records follow them, so no earlier object's place in the file moves.
    def late_behaviour(owner, suffix, cls, **fields):
        script = "lateScript" + cls
        if script not in s.by_id:
            s.add({"id": script, "class": "MonoScript",
                   "fields": {"m_Name": cls, "m_ClassName": cls, "m_Namespace": "Game",
                              "m_AssemblyName": "Assembly-CSharp.dll"}})
        s.component(owner, suffix, "MonoBehaviour", dict({"m_Enabled": True, "m_Script": "@" + script}, **fields))

    s.game_object("fightUi", "FightUiManager")
    s.game_object("leftTap", "LeftHalfTap", at=(DESIGN_WIDTH / 2 - LEFT_TAP_SIZE / 2, DESIGN_HEIGHT / 2, LEFT_TAP_DEPTH))
    # Its right edge a hair short of the middle: a touch exactly there belongs to neither half.
    s.component("leftTap", "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                                "m_Size": {"x": LEFT_TAP_SIZE, "y": LEFT_TAP_SIZE, "z": 1},
                                                "m_Center": {"x": -1 / 1024, "y": 0, "z": 0}})
    late_behaviour("fightUi", "U", "sp2dUIManager", pickCamera="@cameraC", pickLayerMask=-1, acceptInput=True,
                   trackHover=False, multiTouchMode=True)
    late_behaviour("leftTap", "I", "sp2dUIItem", messageTarget="@touch", downMessage="OnTap", upMessage="",
                   clickMessage="", releaseMessage="", isChildItem=False, acceptChildPresses=False,
                   hoverEnabled=False)
    # The stage's dressings, two spots a dressing named by it (the first one's shown), and the second's extra
    # object for the selector to make (made last, so the objects before keep their path IDs).
    s.by_id["stageD"]["fields"]["extraPrefab"] = prefab("dressingExtra")
    # The change effect's clip is its default, which the selector plays when a change is announced.
    s.by_id["dressingN"]["fields"]["m_Animation"] = s.by_id["dressingN"]["fields"]["m_Animations"][0]
    for dressing, tint in zip(fight_sprites.DRESSINGS, DRESSING_TINTS):
        for number, (x, y) in enumerate(DRESSING_SPOTS):
            key = "stage%s%d" % (dressing, number)
            s.game_object(key, dressing, parent="stage", at=(x, y, 0))
            s.sprite(key, "fight_spot", tint=tint, shown=dressing == fight_sprites.DRESSINGS[0])
    # The tutorial's overlay, made last: inactive until the tutorial's start shows it, its clip playing from then;
    # each panel a tinted placeholder labelled with its step.
    s.game_object("tutorialOverlay", "TutorialOverlay", at=TUTORIAL_AT, active=False)
    for step, tint in enumerate(TUTORIAL_TINTS):
        panel = "tutorialPanel%d" % step
        s.game_object(panel, "TutorialPanel%d" % step, parent="tutorialOverlay", at=(0, TUTORIAL_OFF, 0))
        s.sprite(panel, "fight_spot", tint=tint, cls="sp2dSlicedSprite",
                 panelSize={"x": TUTORIAL_PANEL[0], "y": TUTORIAL_PANEL[1]},
                 edgeLeft=0.25, edgeBottom=0.25, edgeRight=0.75, edgeTop=0.25)
        label = "tutorialLabel%d" % step
        s.game_object(label, "TutorialLabel%d" % step, parent=panel, at=(0, 0, -1))
        fight_prefabs.resource_text(s, label, "Step %d" % (step + 1), 8, RESOURCES_FILE)
    s.animation("tutorialOverlay", ["TutorialSteps"], play="TutorialSteps", motion=tutorial_motion)
    s.behaviour("tutorialOverlay", "E", "OverlayAnimationEvents")
    s.by_id["flowW"]["fields"]["overlayObject"] = "@tutorialOverlay"
    # Where the boss's walkers come out, at its side of the screen's right-hand edge (made last).
    for key, name, y in (("unitSpawnA", "UnitSpawnA", 60), ("unitSpawnB", "UnitSpawnB", -60)):
        s.game_object(key, name, parent="layout")
        s.anchor(key, 5, (-40, y))
    # The boss's recovery from a stun hides the stun stars' renderers, finding the stars by name, which finds only
    # active objects: the stars stand active with their renderers off (inactive, the recovery raised and the boss
    # stayed stunned).
    for index in range(1, 7):
        s.by_id["stun%d" % index]["fields"]["m_IsActive"] = True
        s.by_id["stun%dR" % index]["fields"]["m_Enabled"] = False

    # The boss's strike box, made last so the objects before keep their path IDs.
    s.component("strike", "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                               "m_Size": {"x": STRIKE_BOX[0], "y": STRIKE_BOX[1],
                                                          "z": fight_prefabs.TRIGGER_DEPTH},
                                               "m_Center": {"x": 0, "y": 0, "z": 0}})

    # The contacts' triggers reach past the sorted depths about them (a released unit stands at its own sorted
    # depth, steps away from the player's, the boss's room away from the boss's): the receivers' depth windows decide
    # what counts. No object is added, so no path ID moves.
    for box, nearest in CONTACT_DEPTH_BOXES.items():
        s.by_id[box]["fields"]["m_Size"]["z"] = 2 * (nearest - (LEFT_TAP_DEPTH + 10))

    # The wave barrier's box, made last (no earlier object's place moves): a trigger across the stage that the
    # minion wave's start switches off and its end on again; it carries no tag and no word that a contact reads.
    s.component("barrier", "B", "BoxCollider", {"m_Enabled": True, "m_IsTrigger": True,
                                                "m_Size": {"x": 8, "y": DESIGN_HEIGHT, "z": 1},
                                                "m_Center": {"x": 0, "y": 0, "z": 0}})

    # The pursuit's end clip on the boss, made last so the objects before keep their path IDs.
    s.by_id["bossN"]["fields"]["m_Animations"].append(s.clip("bossClipPursuitEnd", "PursuitEnd", boss_motion))

    externals = [{"path": fight_prefabs.SHARED_FILE + ".assets"}, {"path": "resources.assets"}]
    assert externals[RESOURCES_FILE - 2]["path"] == "resources.assets"
    return s.document(externals=externals)


def text():
    return json.dumps(build(), indent=1) + "\n"


def main():
    if sys.argv[1:] == ["--check"]:
        held = open(OUTPUT).read() if os.path.exists(OUTPUT) else ""
        if held != text():
            sys.exit("content/scenes/Fight.json is not the output of content/fight_scene.py: run it")
        return
    with open(OUTPUT, "w") as out:
        out.write(text())


if __name__ == "__main__":
    main()
