"""Where a part of the fight pause menu's options panel stands: the design position of a child of the panel
(content/resources/FightPanels/PauseMenu.json's PauseOptions, the settings' pause form), the panel's scale applied
to the places below it, and the scale the part is drawn at."""
import json


def form_place(prefab_path, path):
    objects = json.load(open(prefab_path))["objects"]
    by_id = {o["id"]: o for o in objects}
    transforms = {o["fields"]["m_GameObject"][1:]: o for o in objects if o["class"] == "Transform"}
    chain = [next(k for k in transforms if by_id[k]["fields"]["m_Name"] == "PauseOptions")]
    for name in path.split("/"):
        chain.append(next(k for k, t in transforms.items() if by_id[k]["fields"]["m_Name"] == name
                          and t["fields"].get("m_Father") == "@" + chain[-1] + "T"))
    x = y = 0.0
    scale = 1.0
    for key in chain:
        fields = transforms[key]["fields"]
        x, y = x + scale * fields["m_LocalPosition"]["x"], y + scale * fields["m_LocalPosition"]["y"]
        scale *= fields.get("m_LocalScale", {"x": 1})["x"]
    return (x, y), scale


if __name__ == "__main__":
    import sys
    (x, y), _ = form_place(sys.argv[1], sys.argv[2])
    print(x, y)
