#!/usr/bin/env python3
"""Writes the resources the game looks up by path that no screen's generator writes: the menus' icon collection
(content/resources/Sprites/MenuIcons.json), which holds every icon sprite the registry places in it, drawn from the
pictures the screens' art already makes (content/art/loadout.json, upgrade.json and lobby.json), and the collider
marker's prefab (content/resources/Markers/ColliderMarker.json) with its picture (content/art/markers.json).

The marker is one toolkit sprite, two units wide and high at scale 1 (a 2 x 2 picture, one pixel a unit), so the
marker component scales it to half its box's size and it covers the box. Its colour is clear enough to see what it
marks through it.

Every object gives its own path ID (the 812000 range), so the resources counted before and after these keep theirs.

  python3 content/named_resources.py            rewrites the files
  python3 content/named_resources.py --check    fails when a committed file is not this script's output
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fight_panels  # noqa: E402  the panels' numbering of a file's objects, beside this script
from fight_scene import Scene  # noqa: E402  the description helpers, beside this script
from loadout_scene import NAMES, SPRITE_SHADER, write_outputs  # noqa: E402

MENU_ICONS = os.path.join("resources", "Sprites", "MenuIcons.json")
MARKER = os.path.join("resources", "Markers", "ColliderMarker.json")
MARKER_ART = os.path.join("art", "markers.json")
# The first path ID of each file, counted on through its objects and scripts by the panels' numbering.
fight_panels.FIRST_PATH_ID.update({"MenuIcons": 812000, "ColliderMarker": 812100})

# The icon collection's sprites: every Sprite row the registry places in the collection, in its order. The
# collection's name is the last step of its path.
_MENU_SOURCE = open(os.path.join(HERE, "..", "game", "names", "MenuNames.h")).read()
MENU_ICON_SPRITES = [NAMES[c] for c in re.findall(r'TEXT\((\w+),[\s\\]*"[^"]*",\s*Sprite,\s*MenuIconCollection\)',
                                                  _MENU_SOURCE)]
MENU_ICONS_NAME = NAMES["MenuIconCollection"].split("/")[-1]

MARKER_PICTURE = "collider_marker"
MARKER_SIZE = 2
MARKER_COLOUR = "#ff30c080"
MARKER_NAME = NAMES["MarkerPrefabPath"].split("/")[-1]


def collection(s, key_name, name, pictures, parent=None):
    s.game_object(key_name, name, parent=parent)
    s.behaviour(key_name, "C", "sp2dSpriteCollectionData", "Game")
    s.by_id[key_name + "C"]["spriteCollection"] = {
        "name": name, "atlas": key_name + "Atlas", "material": key_name + "Material", "shader": SPRITE_SHADER,
        "sizing": "pixels", "padding": 2,
        "sprites": [{"name": p, "image": "art/%s.png" % p, "anchor": 4, "collider": "none"} for p in pictures]}
    return "@" + key_name + "C"


def menu_icons():
    s = Scene(prefix="mic")
    collection(s, "micRoot", MENU_ICONS_NAME, MENU_ICON_SPRITES)
    return fight_panels.numbered("MenuIcons", s)


def marker():
    """The prefab's root holds the sprite; its own collection is a child, so the copy the marker makes carries it."""
    s = Scene(prefix="cmk")
    s.game_object("cmkRoot", MARKER_NAME)
    looks = collection(s, "cmkLooks", MARKER_NAME + "Looks", [MARKER_PICTURE], parent="cmkRoot")
    s.component("cmkRoot", "F", "MeshFilter", {})
    s.component("cmkRoot", "R", "MeshRenderer", {"m_Enabled": True})
    s.behaviour("cmkRoot", "S", "sp2dSprite", "Game", sourceCollection=looks, spriteIndex=0,
                tint={"r": 1, "g": 1, "b": 1, "a": 1}, spriteScale={"x": 1, "y": 1, "z": 1})
    return fight_panels.numbered("ColliderMarker", s)


def marker_art():
    return {"images": [{"name": MARKER_PICTURE, "width": MARKER_SIZE, "height": MARKER_SIZE,
                        "background": MARKER_COLOUR, "shapes": []}]}


def outputs():
    return {MENU_ICONS: menu_icons(), MARKER: marker(), MARKER_ART: marker_art()}


def main():
    os.makedirs(os.path.join(HERE, "resources", "Markers"), exist_ok=True)
    write_outputs(outputs())


if __name__ == "__main__":
    main()
