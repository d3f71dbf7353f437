"""Where a part of a generated scene stands: the design position of a game object named in a scene description
(content/scenes/*.json), its own and its parents' local places added up, the camera at the design screen's origin."""
import json


def scene_place(scene_path, name):
    objects = {o["id"]: o for o in json.load(open(scene_path))["objects"] if "id" in o}
    game_object = next(o for o in objects.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
    transform, x, y = objects[game_object["id"] + "T"], 0.0, 0.0
    while True:
        x, y = x + transform["fields"]["m_LocalPosition"]["x"], y + transform["fields"]["m_LocalPosition"]["y"]
        father = transform["fields"].get("m_Father")
        if not father:
            return x, y
        transform = objects[father[1:]]


if __name__ == "__main__":
    import sys
    print(*scene_place(sys.argv[1], sys.argv[2]))
