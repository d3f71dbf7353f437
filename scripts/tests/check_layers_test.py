#!/usr/bin/env python3
"""The layering check on small trees of the real folder names: what it lets pass and what it reports."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_layers.py")


def run_check(files, link_deps=None):
    """Writes the files (path -> text) into a fresh tree and runs the check on it; (exit code, output lines)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        command = [sys.executable, CHECK, "--root", root]
        if link_deps is not None:
            listing = os.path.join(root, "link-deps.txt")
            with open(listing, "w", encoding="utf-8") as out:
                for name, folder, deps, *sources in link_deps:
                    files = ";".join(os.path.join(root, source) for source in (sources[0] if sources else []))
                    out.write(f"{name}\t{os.path.join(root, folder)}\t{';'.join(deps)}\t{files}\n")
            command += ["--link-deps", listing]
        result = subprocess.run(command, capture_output=True, text=True, check=False)
        return result.returncode, result.stdout.splitlines()


# A clean little stack: core below serialize below object (gfx its peer), with tests and the script API.
CLEAN = {
    "core/Log.h": "#pragma once\n",
    "serialize/Transfer.h": '#pragma once\n#include "core/Log.h"\n#include <vector>\n#include "Local.h"\n',
    "object/Object.h": '#pragma once\n#include "serialize/Transfer.h"\n',
    "object/tests/ObjectTests.cpp": '#include "object/Object.h"\n#include "tests/support/LogCapture.h"\n',
    "tests/support/LogCapture.h": '#include "core/Log.h"\n',
    "scripting/script/Api.h": '#include "kits/ravlex/Runtime.h"\n',
    "kits/ravlex/Runtime.h": "#pragma once\n",
    "gfx/Device.h": "#pragma once\n",
}


class IncludeTests(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, lines = run_check(CLEAN)
        self.assertEqual(code, 0, lines)
        self.assertEqual(lines, ["layering: every include and link keeps to the layer order"])

    def test_each_wrong_include_is_reported_with_its_file_line_and_include(self):
        cases = [
            ("upward include", "serialize/Reader.cpp", '#include "core/Log.h"\n#include "object/Object.h"\n',
             'serialize/Reader.cpp:2: #include "object/Object.h": serialize includes object, a higher layer'),
            ("upward include, spaced", "core/Path.cpp", '  #  include "serialize/Transfer.h"\n',
             'core/Path.cpp:1: #include "serialize/Transfer.h": core includes serialize, a higher layer'),
            ("peer include", "gfx/Device.h", '#include "object/Object.h"\n',
             'gfx/Device.h:1: #include "object/Object.h": gfx includes object, a peer on its layer'),
            ("test code above its folder", "serialize/tests/ReaderTests.cpp", '#include "object/Object.h"\n',
             'serialize/tests/ReaderTests.cpp:1: #include "object/Object.h": serialize includes object, a higher '
             'layer'),
            ("library code including test helpers", "core/Log.cpp", '#include "tests/support/LogCapture.h"\n',
             'core/Log.cpp:1: #include "tests/support/LogCapture.h": core includes tests/support, a higher layer'),
            ("script code reaching the engine", "scripting/script/Api.cpp", '#include "core/Log.h"\n',
             'scripting/script/Api.cpp:1: #include "core/Log.h": script code (scripting/script) includes only '
             "kits/ravlex, scripting/script"),
            ("upward include in angle brackets", "core/Other.cpp", "#include <vector>\n#include <object/Object.h>\n",
             "core/Other.cpp:2: #include <object/Object.h>: core includes object, a higher layer"),
            ("upward include relative to the file", "serialize/detail/Reader.cpp",
             '#include "../Transfer.h"\n#include "../../object/Object.h"\n',
             'serialize/detail/Reader.cpp:2: #include "../../object/Object.h": serialize includes object, a higher '
             "layer"),
            ("peer include relative to the file", "gfx/Device.cpp", '#include "./../object/Object.h"\n',
             'gfx/Device.cpp:1: #include "./../object/Object.h": gfx includes object, a peer on its layer'),
            ("script code reaching the engine in angle brackets", "scripting/script/Api.cpp",
             "#include <kits/ravlex/Runtime.h>\n#include <core/Log.h>\n",
             "scripting/script/Api.cpp:2: #include <core/Log.h>: script code (scripting/script) includes only "
             "kits/ravlex, scripting/script"),
            ("peer include in angle brackets", "object/Thing.cpp", "#include <gfx/Device.h>\n",
             "object/Thing.cpp:1: #include <gfx/Device.h>: object includes gfx, a peer on its layer"),
            ("library code including test helpers relative to the file", "core/detail/Log.cpp",
             '#include "../../tests/support/LogCapture.h"\n',
             'core/detail/Log.cpp:1: #include "../../tests/support/LogCapture.h": core includes tests/support, a '
             "higher layer"),
            ("script code reaching the engine relative to the file", "scripting/script/Api.cpp",
             '#include "../../kits/ravlex/Runtime.h"\n#include "../../core/Log.h"\n',
             'scripting/script/Api.cpp:2: #include "../../core/Log.h": script code (scripting/script) includes only '
             "kits/ravlex, scripting/script"),
            ("folder without a layer", "newthing/Thing.h", "#pragma once\n",
             "newthing/Thing.h: its folder has no layer; place it in LAYERS of scripts/check_layers.py"),
            ("include of a folder without a layer", "object/Uses.cpp", '#include "newthing/Thing.h"\n',
             'object/Uses.cpp:1: #include "newthing/Thing.h": the included folder has no layer'),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name):
                files = dict(CLEAN)
                files[path] = text
                if name == "include of a folder without a layer":
                    files["newthing/Thing.h"] = "#pragma once\n"
                code, lines = run_check(files)
                self.assertEqual(code, 1, lines)
                self.assertIn(expected, lines)

    def test_commented_out_and_system_includes_are_not_read(self):
        files = dict(CLEAN)
        files["core/Other.cpp"] = ('// #include "object/Object.h"\n#include <gtest/gtest.h>\n#include <vector>\n'
                                   '#include "../../outside/Thing.h"\n')
        code, lines = run_check(files)
        self.assertEqual(code, 0, lines)

    def test_relative_and_angled_includes_within_the_layers_pass(self):
        files = dict(CLEAN)
        files["object/tests/ObjectTests.cpp"] = ('#include "../Object.h"\n#include <serialize/Transfer.h>\n'
                                                 '#include "../../tests/support/LogCapture.h"\n')
        files["object/Object.cpp"] = '#include "./Object.h"\n#include <core/Log.h>\n'
        code, lines = run_check(files)
        self.assertEqual(code, 0, lines)


class LinkTests(unittest.TestCase):
    LIBRARIES = [
        ("tavix_core", "core", ["Threads::Threads"]),
        ("tavix_serialize", "serialize", ["tavix_core", "Threads::Threads"]),
        ("tavix_object", "object", ["tavix_core", "tavix_serialize"]),
        ("object_tests", "object",
         ["tavix_object", "tavix_test_support", "tavix_test_main", "$<LINK_LIBRARY:WHOLE_ARCHIVE,tavix_script_core>"],
         ["object/tests/ObjectTests.cpp"]),
        ("tavix_script_core", "scripting/script", ["tavix_ravlex"]),
        ("tavix_ravlex", "kits/ravlex", []),
        # Test programs below the shared test helpers still link them.
        ("ravlex_tests", "kits/ravlex", ["tavix_ravlex", "tavix_test_main"], ["kits/ravlex/tests/RuntimeTests.cpp"]),
        # The shared test helpers are defined by the top folder; their sources place them.
        ("tavix_test_main", ".", ["GTest::gtest"], ["tests/support/TestMain.cpp"]),
        ("tavix_test_support", ".", ["tavix_core", "GTest::gtest"], ["tests/support/LogCapture.cpp"]),
    ]

    def test_layered_links_pass(self):
        code, lines = run_check(CLEAN, self.LIBRARIES)
        self.assertEqual(code, 0, lines)

    def test_a_link_cycle_is_reported_around_the_cycle(self):
        libraries = list(self.LIBRARIES)
        libraries[1] = ("tavix_serialize", "serialize", ["tavix_core", "tavix_object"])
        code, lines = run_check(CLEAN, libraries)
        self.assertEqual(code, 1, lines)
        self.assertIn("link cycle: tavix_object -> tavix_serialize -> tavix_object", lines)
        self.assertIn("tavix_serialize (serialize) links tavix_object (object), a higher layer", lines)

    def test_a_longer_cycle_and_a_self_link_are_each_reported_once(self):
        libraries = [
            ("tavix_a", "core", ["tavix_b"]),
            ("tavix_b", "core", ["tavix_c"]),
            ("tavix_c", "core", ["tavix_a", "tavix_b"]),
            ("tavix_d", "object", ["tavix_d"]),
        ]
        code, lines = run_check(CLEAN, libraries)
        self.assertEqual(code, 1, lines)
        cycles = [line for line in lines if line.startswith("link cycle:")]
        self.assertEqual(cycles, ["link cycle: tavix_a -> tavix_b -> tavix_c -> tavix_a",
                                  "link cycle: tavix_d -> tavix_d"])

    def test_each_upward_or_peer_link_is_reported(self):
        cases = [
            ("shared test helpers linking a higher layer",
             ("tavix_test_support", ".", ["tavix_core", "tavix_object"], ["tests/support/LogCapture.cpp"]),
             "tavix_test_support (tests/support) links tavix_object (object), a higher layer"),
            ("a library linking the shared test helpers",
             ("tavix_core", "core", ["tavix_test_support"], ["core/Log.cpp"]),
             "tavix_core (core) links tavix_test_support (tests/support), a higher layer"),
            ("library code beside tests linking the shared test helpers",
             ("tavix_mixed", "core", ["tavix_test_main"], ["core/Log.cpp", "core/tests/LogTests.cpp"]),
             "tavix_mixed (core) links tavix_test_main (tests/support), a higher layer"),
            ("a library linking a peer",
             ("tavix_gfx", "gfx", ["tavix_core", "tavix_object"], ["gfx/Device.cpp"]),
             "tavix_gfx (gfx) links tavix_object (object), a peer on its layer"),
            ("a library linking a higher layer through a link feature",
             ("tavix_core", "core", ["$<LINK_LIBRARY:WHOLE_ARCHIVE,tavix_serialize>"], ["core/Log.cpp"]),
             "tavix_core (core) links tavix_serialize (serialize), a higher layer"),
            ("a test program linking a higher layer",
             ("serialize_tests", "serialize", ["tavix_serialize", "tavix_object", "tavix_test_main"],
              ["serialize/tests/ReaderTests.cpp"]),
             "serialize_tests (serialize) links tavix_object (object), a higher layer"),
            ("a top folder target whose sources have no one layer",
             ("tavix_loose", ".", ["tavix_core"], ["tests/support/A.cpp", "object/B.cpp"]),
             "tavix_loose (top folder): its sources have no one layer; give them one folder of LAYERS"),
        ]
        for name, changed, expected in cases:
            with self.subTest(name):
                libraries = [entry for entry in self.LIBRARIES if entry[0] != changed[0]] + [changed]
                code, lines = run_check(CLEAN, libraries)
                self.assertEqual(code, 1, lines)
                self.assertIn(expected, lines)

    def test_script_code_linking_the_engine_is_reported(self):
        libraries = list(self.LIBRARIES)
        libraries[4] = ("tavix_script_core", "scripting/script", ["tavix_ravlex", "tavix_core"])
        code, lines = run_check(CLEAN, libraries)
        self.assertEqual(code, 1, lines)
        self.assertIn("tavix_script_core (scripting/script) links tavix_core (core): script code links only the "
                      "runtime kit and script code", lines)

class GameFolderTests(unittest.TestCase):
    """The game's script folders, bottom to top: names; sdk and tween; sprites; services; fight; menus."""

    GAME = dict(CLEAN, **{
        "game/names/MenuNames.h": "#pragma once\n",
        "game/sprites/Sprite.h": '#pragma once\n#include "game/names/MenuNames.h"\n#include "scripting/script/Api.h"\n',
        "game/services/Service.h": '#pragma once\n#include "game/sprites/Sprite.h"\n#include "kits/ravlex/Runtime.h"\n',
        "game/fight/Fight.h": '#pragma once\n#include "game/services/Service.h"\n',
        "game/menus/Menu.h": '#pragma once\n#include "game/fight/Fight.h"\n#include "game/names/MenuNames.h"\n',
    })

    def test_game_folders_in_their_order_pass(self):
        code, lines = run_check(self.GAME)
        self.assertEqual(code, 0, lines)

    def test_each_wrong_include_of_a_game_folder_is_reported(self):
        cases = [
            ("services reaching up to the menus", "game/services/Popup.cpp", '#include "game/menus/Menu.h"\n',
             'game/services/Popup.cpp:1: #include "game/menus/Menu.h": game/services includes game/menus, a higher '
             "layer"),
            ("sprites reaching up to the fight", "game/sprites/Item.cpp",
             '#include "game/names/MenuNames.h"\n#include "game/fight/Fight.h"\n',
             'game/sprites/Item.cpp:2: #include "game/fight/Fight.h": game/sprites includes game/fight, a higher '
             "layer"),
            ("services reaching the engine", "game/services/Root.cpp", '#include "core/Log.h"\n',
             'game/services/Root.cpp:1: #include "core/Log.h": script code (game/services) includes only '
             "kits/ravlex, scripting/script, game/names, game/sdk, game/tween, game/sprites, game/services, "
             "game/fight, game/menus, game"),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name):
                files = dict(self.GAME)
                files[path] = text
                code, lines = run_check(files)
                self.assertEqual(code, 1, lines)
                self.assertIn(expected, lines)

    def test_services_linking_the_fight_is_reported(self):
        libraries = [
            ("tavix_ravlex", "kits/ravlex", []),
            ("tavix_sprite_scripts", "game/sprites", ["tavix_ravlex"]),
            ("tavix_services_scripts", "game/services", ["tavix_ravlex", "tavix_sprite_scripts",
                                                         "tavix_fight_scripts"]),
            ("tavix_fight_scripts", "game/fight", ["tavix_ravlex"]),
        ]
        code, lines = run_check(self.GAME, libraries)
        self.assertEqual(code, 1, lines)
        self.assertIn("tavix_services_scripts (game/services) links tavix_fight_scripts (game/fight), a higher layer",
                      lines)


if __name__ == "__main__":
    unittest.main()
