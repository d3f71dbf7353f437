"""A fight scene's description as the engine holds it, and what the fight probe's names line says of it."""
import json
import re

from single_text import f32

# A registry row: its form, constant, text (or the constant it repeats), kind and place.
ROW = re.compile(r'\b(TEXT|SAME)\((\w+),\s*("(?:[^"\\]|\\.)*"|\w+),\s*(\w+),\s*(\w+|"[^"]*")\)')
HEADERS = ("SdkNames.h", "SpriteNames.h", "ServiceNames.h", "MenuNames.h", "FightNames.h")


class Description:
    def __init__(self, path, tags):
        self.records = json.load(open(path))["objects"]
        self.by_id = {o["id"]: o for o in self.records if "id" in o}
        self.objects = {o["fields"]["m_Name"]: o for o in self.records if o["class"] == "GameObject"}
        self.tags = tags

    def ref(self, reference):
        return self.by_id[reference[1:]]

    def transform(self, name):
        return next(self.ref(c["component"]) for c in self.objects[name]["fields"]["m_Component"]
                    if self.ref(c["component"])["class"] == "Transform")

    def local(self, name):
        p = self.transform(name)["fields"]["m_LocalPosition"]
        return [p["x"], p["y"], p["z"]]

    def parent(self, name):
        father = self.transform(name)["fields"].get("m_Father")
        return self.ref(self.ref(father)["fields"]["m_GameObject"])["fields"]["m_Name"] if father else None

    def world(self, name, local=None):
        # Transforms without rotation or scale: the locals add up.
        at = list(local if local is not None else self.local(name))
        above = self.parent(name)
        while above:
            p = self.local(above)
            at = [at[0] + p[0], at[1] + p[1], at[2] + p[2]]
            above = self.parent(above)
        return at

    def root(self, name):
        while self.parent(name):
            name = self.parent(name)
        return name

    def active_in_hierarchy(self, name):
        while name:
            if not self.objects[name]["fields"]["m_IsActive"]:
                return False
            name = self.parent(name)
        return True

    def component_classes(self, name):
        out = []
        for c in self.objects[name]["fields"]["m_Component"]:
            o = self.ref(c["component"])
            out.append(self.ref(o["fields"]["m_Script"])["fields"]["m_ClassName"] if o["class"] == "MonoBehaviour"
                       else o["class"])
        return out

    def component(self, name, cls):
        """The object's component of the engine class or of the script whose MonoScript has the id or class cls."""
        for c in self.objects[name]["fields"]["m_Component"]:
            o = self.ref(c["component"])
            script = o["fields"].get("m_Script")
            if o["class"] == cls or script == "@" + cls or (
                    script and self.ref(script)["fields"]["m_ClassName"] == cls):
                return o
        return None

    def tagged(self, tag):
        number = 20000 + self.tags.index(tag)
        return sorted(n for n, o in self.objects.items() if o["fields"].get("m_Tag") == number)


def placed_rows(names, texts):
    """The registry's rows placed in the fight scene, in the order of the registry's tables and their lists."""
    placed = []
    for header in HEADERS:
        for form, constant, text, kind, place in ROW.findall(open(f"{names}/{header}").read()):
            if place == "FightSceneName":
                placed.append((constant, texts[text] if form == "SAME" else text[1:-1], kind))
    return placed


def names_line(description, names, texts):
    """The probe's first line: every placed row found (with its object's components or its tag's count) or not."""
    line = "FightProbe: names"
    for constant, text, kind in placed_rows(names, texts):
        line += f" | {constant} {text}"
        if kind == "Tag":
            line += f" found {len(description.tagged(text))}" if text in description.tags else " missing"
        elif text in description.objects and description.objects[description.root(text)]["fields"]["m_IsActive"]:
            classes = description.component_classes(text)
            # An animated sprite makes its animator on its object when it wakes, before the first frame ends; an
            # inactive one does not wake.
            if "sp2dAnimatedSprite" in classes and description.active_in_hierarchy(text):
                classes.append("sp2dSpriteAnimator")
            line += " found " + ",".join(classes)
        else:
            line += " missing"
    return line


def pools(scene_path, shared_path):
    """The scene's pools in list order, each (its name, the copies it makes up front): a pool's prefab is a pooled
    object of the shared file by path ID, and the pool takes the name of the prefab's game object."""
    scene = Description(scene_path, [])
    shared = json.load(open(shared_path))["objects"]
    by_path_id = {o["pathID"]: o for o in shared}
    by_id = {o["id"]: o for o in shared}
    out = []
    for record in scene.records:
        script = record["fields"].get("m_Script") if record["class"] == "MonoBehaviour" else None
        if not script or scene.ref(script)["fields"]["m_ClassName"] != "ObjectPool":
            continue
        for pool in record["fields"]["pools"]:
            pooled = by_path_id[pool["prefab"]["pathID"]]
            out.append((by_id[pooled["fields"]["m_GameObject"][1:]]["fields"]["m_Name"], pool["preloadAmount"]))
    return out


def prefab_sprites(shared_path, prefab_name):
    """The toolkit sprites of a prefab of the shared file, on the prefab's object and its children, in the order of
    the description: each (the path below the prefab, "" for its own object; the sprite's fields; whether it is an
    animated sprite)."""
    shared = json.load(open(shared_path))["objects"]
    by_id = {o["id"]: o for o in shared}
    root = next(o for o in shared if o["class"] == "GameObject" and o["fields"]["m_Name"] == prefab_name)

    def transform_of(game_object):
        return next(by_id[c["component"][1:]] for c in game_object["fields"]["m_Component"]
                    if by_id[c["component"][1:]]["class"] == "Transform")

    def sprites_of(game_object):
        for c in game_object["fields"]["m_Component"]:
            component = by_id[c["component"][1:]]
            script = component["fields"].get("m_Script") if component["class"] == "MonoBehaviour" else None
            cls = by_id[script[1:]]["fields"]["m_ClassName"] if script else None
            if cls in ("sp2dSprite", "sp2dAnimatedSprite"):
                yield component["fields"], cls == "sp2dAnimatedSprite"

    out = [("", fields, animated) for fields, animated in sprites_of(root)]
    father = "@" + transform_of(root)["id"]
    for o in shared:
        if o["class"] == "Transform" and o["fields"].get("m_Father") == father:
            child = by_id[o["fields"]["m_GameObject"][1:]]
            out += [(child["fields"]["m_Name"], fields, animated) for fields, animated in sprites_of(child)]
    return out


# The depth sorter puts its items' depths from its start depth (150) back, the boss further; a sorted object's
# children's depths follow it.
SORTER_START_DEPTH = 150
# The sorter's walk from the item of the highest key down: the n-th item (in key order) stands at depth + n, where
# depth starts at the start depth and steps back by the boss's room at the boss and again at the item after it.
SORTER_BOSS_ROOM = 130


class Placement:
    """Where the scene's objects stand on a screen: the toolkit camera's visible area and the anchors in it."""

    def __init__(self, d):
        self.d = d
        camera = next(o for o in d.records if o["class"] == "MonoBehaviour" and o["fields"].get("m_Script")
                      and d.ref(o["fields"]["m_Script"])["fields"]["m_ClassName"] == "sp2dCamera")["fields"]
        rule = camera["resolutionRules"][0]
        assert (rule["scaleMode"], rule["placement"], rule["matchWidth"]) == (3, 1, -1), rule
        self.design_w, self.design_h = camera["nativeWidth"], camera["nativeHeight"]
        # Anchors a component's start moves right of where their camera anchor puts them, by name.
        self.shifts = {}

    def extents(self, points_w, points_h, content_scale):
        """The visible area in world units: the design screen fitted inside the screen's pixels and centred."""
        design_w, design_h = self.design_w, self.design_h
        w, h = f32(points_w * content_scale), f32(points_h * content_scale)
        s = f32(w / design_w) if w / h < design_w / design_h else f32(h / design_h)
        def half_away(x):
            return float(int(x + 0.5)) if x >= 0 else -float(int(-x + 0.5))
        ox = half_away(f32((f32(design_w * s) - w) * 0.5))
        oy = half_away(f32((f32(design_h * s) - h) * 0.5))
        left, right, bottom, top = ox, f32(w + ox), oy, f32(h + oy)
        x, y = f32(left / s), f32(top / s)
        width, height = f32(f32(right - left) / s), f32(f32(bottom - top) / s)
        return x, y, width, height

    def anchored_local(self, name, area):
        a = self.d.component(name, "sp2dCameraAnchor")["fields"]
        x, y, width, height = area
        columns = [x, f32((x + f32(x + width)) / 2), f32(x + width)]
        rows = [y, f32((y + f32(y + height)) / 2), f32(y + height)]
        z = self.d.local(name)[2]
        shift = self.shifts.get(name, 0)
        return [f32(columns[a["anchor"] % 3] + f32(a["offset"]["x"] + shift)), f32(rows[a["anchor"] // 3] + a["offset"]["y"]),
                z]

    def world(self, name, area):
        """Where the object stands: its locals added up the hierarchy, an anchored one's local from its camera's
        area."""
        d = self.d
        at, node, below_sorted, sorted_name = [0, 0, 0], name, None, None
        while node:
            if d.component(node, "DepthSortItem") and d.component(node, "DepthSortItem")["fields"].get("m_Enabled", True):
                below_sorted = at[2]  # the depth of the object below the sorted one, relative to it
                sorted_name = node
            here = self.anchored_local(node, area) if d.component(node, "sp2dCameraAnchor") else d.local(node)
            at = [f32(at[i] + here[i]) for i in range(3)]
            node = d.parent(node)
        if below_sorted is not None:
            at[2] = f32(self.sorted_depth(sorted_name, area) + below_sorted)
        return at

    def sorted_depth(self, name, area):
        """The depth the sorter gives the sorted object: the active sorted objects of the scene in the order of their
        keys (their heights), walked from the highest."""
        d = self.d
        items = [n for n in d.objects if d.component(n, "DepthSortItem") and d.active_in_hierarchy(n)
                 and d.component(n, "DepthSortItem")["fields"].get("m_Enabled", True)]
        heights = {n: self.unsorted_world(n, area)[:2] for n in items}
        items.sort(key=lambda n: (heights[n][1], heights[n][0]))
        depth, previous_was_boss = SORTER_START_DEPTH, False
        for n in reversed(range(len(items))):
            is_boss = items[n] == "Boss"
            depth -= SORTER_BOSS_ROOM if previous_was_boss else 0
            depth -= SORTER_BOSS_ROOM if is_boss else 0
            if items[n] == name:
                return f32(depth + n)
            previous_was_boss = is_boss
        raise AssertionError(name + " is not sorted")

    def unsorted_world(self, name, area):
        d = self.d
        at, node = [0, 0, 0], name
        while node:
            here = self.anchored_local(node, area) if d.component(node, "sp2dCameraAnchor") else d.local(node)
            at = [f32(at[i] + here[i]) for i in range(3)]
            node = d.parent(node)
        return at
