#!/usr/bin/env python3
"""The libraries' layer order, and its check.

A folder may include its own headers and those of folders on lower lines of LAYERS; a folder on the same line
(a peer) or a higher one is an error, reported with the file, the line and the include. Project headers count
however they are named: "folder/File.h", <folder/File.h>, or a path relative to the including file
("../folder/File.h"). Test and fuzz code of a
folder (<folder>/tests/, <folder>/fuzz/) keeps to its folder's layer, and may also include the shared test helpers
in tests/support/. Script code (SCRIPT_CODE) reaches the engine only through the script API, whatever its layer.

With --link-deps FILE (written by the configure step, see the top CMakeLists.txt) the libraries' link
dependencies are checked too: a cycle between the project's targets is an error, and so is a library that links
one of a higher or peer folder. Targets the top folder defines (the shared test helpers) take the layer of their
sources; test programs may link the shared test helpers as their code may include them.

Every folder that holds sources must be on a line: a new library is placed here when it is added.
"""

import argparse
import os
import posixpath
import re
import sys

# Bottom to top. Folders on one line are peers: neither includes nor links the other.
LAYERS = [
    "kits/ios kits/ravlex kits/audio kits/physics kits/net kits/occlusion kits/substance",
    "kits/eagl kits/media kits/metal kits/gamekit",
    "core scripting/script",
    # The shared helpers of every folder's tests.
    "tests/support",
    # The serialization machinery: streams, transfer traits and visitors, type trees, remapping, cachers.
    "serialize",
    "object gfx",
    # Asset files, the persistent manager, settings managers and resources; the device back ends.
    "persistence gfx/gles gfx/metal",
    "scripting",
    # The render stack and the later engine modules: above scripting, below the player.
    "shaders",
    "textures",
    "render",
    "text_gui",
    "animation physics physics2d audio network platform_ios publisher_sdk",
    "particles canvas_ui terrain navigation",
    # The game's script code: the program carries it, and it reaches the engine only through the script API. The
    # names registry sits below every game folder; game holds the example scripts.
    "game/names",
    "game/sdk game/tween",
    "game/sprites",
    "game/services",
    "game/fight",
    "game/menus",
    "game",
    "player",
    "shell tools",
    # The end-to-end and cross-subsystem tests and the benchmarks, which join everything.
    "tests bench",
]

# Script code includes only the script runtime kit and script code.
_GAME_FOLDERS = ("game/names", "game/sdk", "game/tween", "game/sprites", "game/services", "game/fight", "game/menus",
                 "game")
SCRIPT_CODE = {
    "scripting/script": ("kits/ravlex", "scripting/script"),
    # Each game folder: the runtime kit, the script API and the game folders (the layers above decide which).
    **{folder: ("kits/ravlex", "scripting/script") + _GAME_FOLDERS for folder in _GAME_FOLDERS},
}

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp", ".m", ".mm", ".y", ".re")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def layer_of_folder():
    layers = {}
    for rank, line in enumerate(LAYERS):
        for folder in line.split():
            layers[folder] = rank
    return layers


def folder_of(path, layers):
    """The longest folder of LAYERS that contains path (a path relative to the root), or None."""
    parts = path.split("/")
    for length in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in layers:
            return candidate
    return None


def is_test_code(path, folder):
    rest = path[len(folder) + 1:].split("/")
    return len(rest) > 1 and rest[0] in ("tests", "fuzz")


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top.startswith(".") or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
            continue
        for directory, subdirectories, files in os.walk(os.path.join(root, top)):
            subdirectories.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def resolve_include(path, included, quoted):
    """The included file as a path from the root: a quoted path that starts with ./ or ../ is relative to the
    including file, every other path to the root (the one include folder). None when it leaves the tree."""
    if quoted and (included.startswith("./") or included.startswith("../")):
        included = posixpath.normpath(posixpath.join(posixpath.dirname(path), included))
    else:
        included = posixpath.normpath(included)
    if included == ".." or included.startswith("../") or included.startswith("/"):
        return None
    return included


def check_includes(root, layers):
    errors = []
    top_folders = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}
    for path in source_files(root):
        folder = folder_of(path, layers)
        if folder is None:
            errors.append(f"{path}: its folder has no layer; place it in LAYERS of scripts/check_layers.py")
            continue
        test_code = is_test_code(path, folder)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, text in enumerate(source, 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                quoted, angled = match.groups()
                written = f'"{quoted}"' if quoted is not None else f"<{angled}>"
                included = resolve_include(path, quoted if quoted is not None else angled, quoted is not None)
                if included is None or "/" not in included or included.split("/")[0] not in top_folders:
                    continue  # beside the file, outside the tree, or a generated or system header
                target = folder_of(included, layers)
                where = f"{path}:{number}: #include {written}"
                if target is None:
                    errors.append(f"{where}: the included folder has no layer")
                    continue
                if target == folder:
                    continue
                if test_code and target == "tests/support":
                    continue
                if folder in SCRIPT_CODE and target not in SCRIPT_CODE[folder]:
                    errors.append(f"{where}: script code ({folder}) includes only "
                                  + ", ".join(SCRIPT_CODE[folder]))
                elif layers[target] > layers[folder]:
                    errors.append(f"{where}: {folder} includes {target}, a higher layer")
                elif layers[target] == layers[folder]:
                    errors.append(f"{where}: {folder} includes {target}, a peer on its layer")
    return errors


def read_link_deps(path):
    """Lines "target<TAB>source folder<TAB>dep;dep;...<TAB>source;source;..." as written by the configure step;
    name -> (source folder, link names, source files)."""
    targets = {}
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.rstrip("\n")
            if not line:
                continue
            name, folder, deps, sources = (line.split("\t") + ["", "", ""])[:4]
            names = []
            for dep in deps.split(";"):
                # $<LINK_LIBRARY:FEATURE,a,b> and other wrappers: the names inside.
                dep = re.sub(r"^\$<LINK_LIBRARY:[^,>]*,", "", dep).rstrip(">")
                if dep and not dep.startswith("$<") and not dep.startswith("-"):
                    names.extend(part for part in dep.split(",") if part)
            targets[name] = (folder, names, [source for source in sources.split(";") if source])
    return targets


def link_cycles(targets):
    """Strongly connected components of the project's targets with more than one member, or a self link."""
    graph = {name: [dep for dep in deps if dep in targets] for name, (_, deps, _) in targets.items()}
    index, low, on_stack, stack, cycles = {}, {}, set(), [], []
    counter = [0]

    def visit(start):
        # Iterative Tarjan: the graph may be deeper than Python's recursion limit one day.
        work = [(start, iter(graph[start]))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for dep in edges:
                if dep not in index:
                    index[dep] = low[dep] = counter[0]
                    counter[0] += 1
                    stack.append(dep)
                    on_stack.add(dep)
                    work.append((dep, iter(graph[dep])))
                    advanced = True
                    break
                if dep in on_stack:
                    low[node] = min(low[node], index[dep])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in graph[node]:
                    cycles.append(sorted(component))

    for name in sorted(graph):
        if name not in index:
            visit(name)
    return cycles


def describe_cycle(component, targets):
    """The shortest way around the cycle from its first member, e.g. "a -> b -> a"."""
    members = set(component)
    start = component[0]
    came_from = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for dep in targets[node][1]:
            if dep == start:
                path = [node]
                while came_from[path[-1]] is not None:
                    path.append(came_from[path[-1]])
                return " -> ".join(list(reversed(path)) + [start])
            if dep in members and dep not in came_from:
                came_from[dep] = node
                queue.append(dep)
    return " -> ".join(component)  # not reached: every member of a component leads back to the others


def place_target(source_dir, sources, layers, root):
    """(folder, is test code) of a target: the folder of its CMakeLists.txt, or for a target of the top folder the
    folder of its sources; test code when every source lies in the tests/ or fuzz/ folder of its folder."""
    def relative(path):
        return os.path.relpath(os.path.realpath(path), root).replace(os.sep, "/")

    where = relative(source_dir)
    files = [relative(source) for source in sources]
    if where == ".":
        folders = {folder_of(path, layers) for path in files}
        if len(folders) != 1 or None in folders:
            return None, False
        folder = folders.pop()
    else:
        folder = where if where in layers else folder_of(where + "/x", layers)
    if folder is None:
        return None, False
    test_code = bool(files) and all(path.startswith(folder + "/") and is_test_code(path, folder) for path in files)
    return folder, test_code


def check_links(targets, layers, root):
    errors = []
    for component in link_cycles(targets):
        errors.append("link cycle: " + describe_cycle(component, targets))
    root = os.path.realpath(root)
    folder_of_target = {}
    test_targets = set()
    for name, (source_dir, _, sources) in sorted(targets.items()):
        folder, test_code = place_target(source_dir, sources, layers, root)
        folder_of_target[name] = folder
        if test_code:
            test_targets.add(name)
        if folder is None and os.path.realpath(source_dir) == root:
            errors.append(f"{name} (top folder): its sources have no one layer; give them one folder of LAYERS")
    for name, (_, deps, _) in sorted(targets.items()):
        folder = folder_of_target[name]
        if folder is None:
            continue
        for dep in deps:
            target = folder_of_target.get(dep)
            if target is None or target == folder:
                continue
            if name in test_targets and target == "tests/support":
                continue
            if folder in SCRIPT_CODE and target not in SCRIPT_CODE[folder]:
                errors.append(f"{name} ({folder}) links {dep} ({target}): script code links only the runtime kit "
                              "and script code")
            elif layers[target] >= layers[folder]:
                relation = "a higher layer" if layers[target] > layers[folder] else "a peer on its layer"
                errors.append(f"{name} ({folder}) links {dep} ({target}), {relation}")
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the source tree (default: this script's tree)")
    parser.add_argument("--link-deps", help="the link dependencies the configure step wrote")
    arguments = parser.parse_args()

    layers = layer_of_folder()
    errors = check_includes(arguments.root, layers)
    if arguments.link_deps:
        errors += check_links(read_link_deps(arguments.link_deps), layers, arguments.root)
    for error in errors:
        print(error)
    if errors:
        print(f"layering: {len(errors)} error(s); the order is LAYERS in scripts/check_layers.py")
        return 1
    print("layering: every include and link keeps to the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
