"""A wave template's description (content/resources/Waves) read back: the minions its children place."""
import json


def leaves(path):
    """The template's leaf children, each (its name, the pool a minion is taken from; its place): the sum of its
    own and its parents' local places below the template's root, which stands at the origin."""
    objects = json.load(open(path))["objects"]
    by_id = {o["id"]: o for o in objects}
    transforms = [o for o in objects if o["class"] == "Transform"]
    fathers = {o["fields"]["m_Father"][1:] for o in transforms if "m_Father" in o["fields"]}
    out = []
    for t in transforms:
        if "m_Father" not in t["fields"] or t["id"] in fathers:
            continue
        x = y = 0.0
        node = t
        while "m_Father" in node["fields"]:
            p = node["fields"]["m_LocalPosition"]
            x, y = x + p["x"], y + p["y"]
            node = by_id[node["fields"]["m_Father"][1:]]
        out.append((by_id[t["fields"]["m_GameObject"][1:]]["fields"]["m_Name"], (x, y)))
    return out
