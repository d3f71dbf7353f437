"""Places of the game's scenes and prefabs as their descriptions under content/ give them, for the loop runs."""
import json
import os

from dialog_pixels import objects as read_objects


def objects(source, path):
    """The description content/PATH of the source tree, its objects by id."""
    return read_objects(os.path.join(source, "content", path))


def world(objs, name):
    """The design point of the one game object of that name: its transforms' local places summed."""
    found = [o for o in objs.values() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name][0]
    transform, x, y = objs[found["id"] + "T"], 0, 0
    while transform is not None:
        p = transform["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = transform["fields"].get("m_Father")
        transform = objs[father[1:]] if father else None
    return x, y


def art(source, name):
    """The pictures of content/art/NAME.json by name."""
    with open(os.path.join(source, "content", "art", name + ".json")) as description:
        return {i["name"]: i for i in json.load(description)["images"]}
