"""The names probe level as its description lays it out: the camera, the box, the probe's pixels, the ray a pixel
gives and where it meets the box, and the hierarchy's order as the engine walks it. Read from a filled description
(tests/e2e/fixtures/names_probe), so a change to the level changes the expected values with it."""
import json
import math


class Level:
    def __init__(self, path, width, height):
        self.path, self.width, self.height = path, width, height
        self.description = json.load(open(path))
        self.objects = {x["id"]: x for x in self.description["objects"] if "id" in x}
        self.camera = self.first("Camera")
        self.eye = self.position(self.camera["m_GameObject"])
        # The camera is not turned: it looks along +z with +y up.
        self.slope = math.tan(math.radians(self.camera["field of view"]) / 2)
        self.aspect = width / height
        box = self.first("BoxCollider")
        self.box_name = self.objects[box["m_GameObject"][1:]]["fields"]["m_Name"]
        at = self.position(box["m_GameObject"])
        self.centre = [at[i] + box["m_Center"]["xyz"[i]] for i in range(3)]
        self.half = [box["m_Size"][a] / 2 for a in "xyz"]
        self.probe = next(x for x in self.description["objects"] if "m_HitPixel" in x.get("fields", {}))["fields"]

    def first(self, class_name):
        return next(x for x in self.description["objects"] if x["class"] == class_name)["fields"]

    def transform(self, reference):
        return next(c["component"][1:] for c in self.objects[reference[1:]]["fields"]["m_Component"]
                    if self.objects[c["component"][1:]]["class"] == "Transform")

    def position(self, reference):
        p = self.objects[self.transform(reference)]["fields"].get("m_LocalPosition", {})
        return [p.get(a, 0.0) for a in "xyz"]

    def pixel(self, point):
        v = [point[i] - self.eye[i] for i in range(3)]
        return {"x": (v[0] / v[2] / (self.slope * self.aspect) + 1) / 2 * self.width,
                "y": (v[1] / v[2] / self.slope + 1) / 2 * self.height, "z": 0}

    def place_pixels(self):
        """The hit pixel: a point of the box's near face off its centre both ways; the miss pixel: a point a unit
        left of the box on the plane of that face."""
        front = self.centre[2] - self.half[2]
        self.probe["m_HitPixel"] = self.pixel([self.centre[0] + 0.3 * self.half[0],
                                               self.centre[1] - 0.4 * self.half[1], front])
        self.probe["m_MissPixel"] = self.pixel([self.centre[0] - self.half[0] - 1.0, self.centre[1], front])
        json.dump(self.description, open(self.path, "w"), indent=1)

    def hit(self):
        """(point, distance) where the ray through the hit pixel meets the box: the ray starts on the near plane
        through the pixel and goes away from the eye."""
        pixel = self.probe["m_HitPixel"]
        ndc = (2 * pixel["x"] / self.width - 1, 2 * pixel["y"] / self.height - 1)
        toward = [ndc[0] * self.slope * self.aspect, ndc[1] * self.slope, 1.0]
        origin = [self.eye[i] + toward[i] * self.camera["near clip plane"] for i in range(3)]
        length = math.sqrt(sum(t * t for t in toward))
        direction = [t / length for t in toward]
        near, far = -math.inf, math.inf
        for i in range(3):
            a = (self.centre[i] - self.half[i] - origin[i]) / direction[i]
            b = (self.centre[i] + self.half[i] - origin[i]) / direction[i]
            near, far = max(near, min(a, b)), min(far, max(a, b))
        if not near <= far or near < 0:
            raise SystemExit("the test's own ray misses the box")
        return [origin[i] + direction[i] * near for i in range(3)], near

    def marked_order(self, script_id):
        """The names of the game objects carrying a component of the script, depth first from the probe's root,
        each object before its children, children in the description's order (how m_Children is filled)."""
        marked = {x["fields"]["m_GameObject"] for x in self.description["objects"]
                  if x["class"] == "MonoBehaviour" and x["fields"]["m_Script"] == "@" + script_id}

        def walk(reference):
            names = [self.objects[reference[1:]]["fields"]["m_Name"]] if reference in marked else []
            father = "@" + self.transform(reference)
            for x in self.description["objects"]:
                if x["class"] == "Transform" and x["fields"].get("m_Father") == father:
                    names += walk(x["fields"]["m_GameObject"])
            return names

        return walk(self.probe["m_Root"])
