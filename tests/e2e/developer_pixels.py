"""Where the developer screens' immediate-mode controls draw on a screenshot: GUI rectangles (x, y, width, height
from the top left corner, in GUI units) times the GUI's scale are pixels. A button of the built-in skin is its
background's frame: a rim as wide as the style's border around a lighter fill."""
import json
import os

from png_rows import load


def _skin_button_border(source_dir):
    resources = json.load(open(os.path.join(source_dir, "builtin", "DefaultResources.json")))
    for entry in resources["objects"]:
        button = entry.get("fields", {}).get("m_Button")
        if button is not None:
            border = button["m_Border"]
            assert border["m_Left"] == border["m_Right"] == border["m_Top"] == border["m_Bottom"], border
            return border["m_Left"]
    raise AssertionError("the built-in skin has no button style")


def _clear_colour(scene_path):
    camera = next(o for o in json.load(open(scene_path))["objects"] if o["class"] == "Camera")
    colour = camera["fields"]["m_BackGroundColor"]
    return tuple(round(colour[c] * 255) for c in "rgb")


class _Shot:
    def __init__(self, path):
        self.width, self.height, self.rows = load(path)
        self.name = os.path.basename(path)

    def at(self, x, y):
        """The pixel's colour, or None off the picture (a control may run past the screen's edge)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        row = self.rows[y]
        return tuple(row[4 * x:4 * x + 3])


def _near(a, b, tolerance=3):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def check_frames(png, scale, rects, source_dir, scene_path):
    """Every rectangle holds a button frame: the rim's colour just inside each of its edges, the fill's just inside
    the rim, the rim unlike the fill and the fill unlike the camera's colour."""
    shot = _Shot(png)
    border = round(_skin_button_border(source_dir) * scale)
    step = max(1, round(scale))
    clear = _clear_colour(scene_path)
    faults = []
    for x, y, w, h in rects:
        left, top, width, height = round(x * scale), round(y * scale), round(w * scale), round(h * scale)
        right, bottom = left + width, top + height
        # A row and a column just inside the top and left rims, clear of the centred caption.
        row, column = top + border + step, left + border + step
        rims = [shot.at(left + border - 2, row), shot.at(right - border + 1, row), shot.at(column, top + border - 2),
                shot.at(column, bottom - border + 1)]
        fills = [shot.at(left + border + 1, row), shot.at(right - border - 2, row),
                 shot.at(column, bottom - border - 2)]
        rims = [c for c in rims if c is not None]
        fills = [c for c in fills if c is not None]
        where = f"{shot.name}: the button at ({x}, {y}, {w}, {h})"
        if len(rims) < 3 or not fills:
            faults.append(f"{where}: too little of it on the picture")
            continue
        # Each button against itself: the one under the pointer shows the skin's hover look.
        first = (rims[0], fills[0])
        if _near(first[0], first[1], 10):
            faults.append(f"{where}: its rim {first[0]} is its fill {first[1]}")
        if _near(first[1], clear, 10):
            faults.append(f"{where}: its fill {first[1]} is the camera's colour")
        for colour in rims:
            if not _near(colour, first[0]):
                faults.append(f"{where}: a rim pixel {colour}, expected {first[0]}; rims {rims}")
                break
        for colour in fills:
            if not _near(colour, first[1]):
                faults.append(f"{where}: a fill pixel {colour}, expected {first[1]}; fills {fills}")
                break
    assert not faults, "\n".join(faults[:10]) + (f"\n... {len(faults)} faults" if len(faults) > 10 else "")


def label_rows_with_ink(png, rects, scale=1.0):
    """For each label rectangle, whether text ink (the built-in label's light text) lies in the top ten units of
    its text area, below the style's padding of 3."""
    shot = _Shot(png)
    found = []
    for x, y, w, h in rects:
        x0, x1 = round((x + 3) * scale), round((x + w - 3) * scale)
        y0, y1 = round((y + 3) * scale), round((y + 13) * scale)
        found.append(any(min(shot.at(px, py) or (0,)) > 150 for py in range(y0, y1) for px in range(x0, x1)))
    return found
