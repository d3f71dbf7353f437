"""Where the game's confirm dialog draws, from its prefab's description and the widget art's sizes, and the pixels of
a screenshot under the toolkit camera (a unit a pixel, the world's origin the screen's lower-left corner)."""
import json
import os

from png_rows import load


def hex8(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def objects(path):
    return {o["id"]: o for o in json.load(open(path))["objects"] if "id" in o}


def local(objs, transform):
    p = objs[transform]["fields"]["m_LocalPosition"]
    return p["x"], p["y"]


class Shot:
    """A screenshot of width x height pixels, read in world units."""

    def __init__(self, path, width, height):
        w, h, self.rows = load(path)
        assert (w, h) == (width, height), (path, w, h)
        self.name, self.height = os.path.basename(path), height

    def at(self, x, y):
        """The colour of the pixel whose lower-left corner is world (x, y)."""
        row = self.rows[self.height - 1 - y]
        return tuple(row[4 * x:4 * x + 3])

    def expect(self, what, x, y, colour):
        got = self.at(x, y)
        assert all(abs(a - b) <= 2 for a, b in zip(got, colour)), f"{self.name}: {what} at {x}, {y}: {got}, expected {colour}"

    def ink(self, x0, x1, y0, y1):
        """How many near-white pixels (text ink) lie in the box."""
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(self.at(x, y)) > 200)


def design_middle(scene_path):
    """The middle of what the scene's toolkit camera shows on a screen of its design's shape, where a shown dialog
    stands: the camera's place plus half its design size."""
    objs = json.load(open(scene_path))["objects"]
    camera = next(o for o in objs if "nativeWidth" in o["fields"])["fields"]
    place = next(o for o in objs if o["class"] == "Transform" and o["fields"]["m_GameObject"] == camera["m_GameObject"])
    place = place["fields"]["m_LocalPosition"]
    return place["x"] + camera["nativeWidth"] / 2, place["y"] + camera["nativeHeight"] / 2


class Dialog:
    """The prefab's panel box and colours, its buttons' boxes and its texts' start points, in world units."""

    def __init__(self, content, centre=None):
        """CENTRE, when given, is where the dialog stands instead of its prefab's place (a show stands it in the
        middle of what the active camera shows)."""
        self.objs = objects(os.path.join(content, "resources/Widgets/ConfirmDialog.json"))
        self.art = {i["name"]: i for i in json.load(open(os.path.join(content, "art/widgets.json")))["images"]}
        self.rx, self.ry = centre if centre is not None else local(self.objs, "dialogT")
        panel = self.look("dialogPanelS")
        self.px0, self.py0 = int(self.rx - panel["width"] / 2), int(self.ry - panel["height"] / 2)
        self.px1, self.py1 = self.px0 + panel["width"], self.py0 + panel["height"]
        self.fill = hex8(panel["background"])
        self.edge = hex8(panel["shapes"][0]["colour"])
        self.band = panel["shapes"][0]["outline"]
        self.font_size = self.objs["dialogFontF"]["toolkitFont"]["size"]

    def look(self, sprite_id, collection="dialogLooks"):
        sprite = self.objs[sprite_id]["fields"]
        return self.art[self.objs[collection]["spriteCollection"]["sprites"][sprite["spriteIndex"]]["name"]]

    def button(self, key):
        """(x0, y0, x1, y1, colour) of the button Ok, Confirm or Cancel, centred on its point."""
        bx, by = local(self.objs, f"dialog{key}T")
        image = self.look(f"dialog{key}S")
        x0, y0 = int(self.rx + bx - image["width"] / 2), int(self.ry + by - image["height"] / 2)
        return x0, y0, x0 + image["width"], y0 + image["height"], hex8(image["background"])

    def text_origin(self, key):
        """The point the Title or Message text starts from (down and right of it)."""
        tx, ty = local(self.objs, f"dialog{key}T")
        return int(self.rx + tx), int(self.ry + ty)

    def expect_panel(self, shot, inside, border, clear):
        """The panel's fill inside its band, its edge at the four sides' middles and the background beside it."""
        for x, y in ((self.px0 + self.band + 4, self.py0 + self.band + 4), (self.px1 - self.band - 5, self.py1 - self.band - 5)):
            shot.expect("the panel's fill", x, y, inside)
        for x, y in ((self.px0, self.ry), (self.px1 - 1, self.ry), (self.rx, self.py0), (self.rx, self.py1 - 1)):
            shot.expect("the panel's edge", int(x), int(y), border)
        for x, y in ((self.px0 - 2, self.ry), (self.px1 + 1, self.ry), (self.rx, self.py0 - 2), (self.rx, self.py1 + 1)):
            shot.expect("the background beside the panel", int(x), int(y), clear)

    def expect_text(self, shot, key):
        """Ink right of the text's start, within two font sizes below it, and none left of it inside the band."""
        x, y = self.text_origin(key)
        size = self.font_size
        assert shot.ink(x, self.px1 - self.band, y - 2 * size, y) > 40, f"{shot.name}: no {key} text from {x}, {y}"
        assert shot.ink(self.px0 + self.band, x - 1, y - 2 * size, y) == 0, f"{shot.name}: ink left of the {key} text's start"
