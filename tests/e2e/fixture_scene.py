"""A fixture scene played in place of the game's boot scene: the staged mainData's managers and resource map without
the boot scene's objects, and "PREFIX:ID" texts of a fixture's description made references into the asset files
that hold those IDs."""
import json
import os


def staged_main(stage, source):
    """The staged mainData without the boot scene's objects, the number of its resources.assets external and the
    path IDs of the staged resources' objects by their description IDs."""
    main = json.load(open(os.path.join(stage, "mainData.json")))
    boot = {o["id"] for o in json.load(open(os.path.join(source, "content/scenes/Boot.json")))["objects"]}
    main["objects"] = [o for o in main["objects"] if o.get("id") not in boot]
    resources_file = [e["path"] for e in main["externals"]].index("resources.assets") + 1
    staged = json.load(open(os.path.join(stage, "resources.assets.json")))["objects"]
    return main, resources_file, {o["id"]: o["pathID"] for o in staged if "id" in o}, staged


def resolver(prefixes):
    """resolve(value, resources_file): "resource:ID" a reference into resources_file, each other prefix of
    prefixes ({"prefix:": (file, {id: pathID})}) into its own file, anywhere in the value."""
    def resolve(value, resources_file):
        if isinstance(value, str):
            for prefix, (file, ids) in prefixes.items():
                if value.startswith(prefix):
                    return {"file": resources_file if prefix == "resource:" else file, "pathID": ids[value[len(prefix):]]}
            return value
        if isinstance(value, dict):
            return {k: resolve(v, resources_file) for k, v in value.items()}
        if isinstance(value, list):
            return [resolve(v, resources_file) for v in value]
        return value
    return resolve
