"""A fight scene's description as the engine holds it, and what the fight probe's names line says of it."""
import json
import re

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
