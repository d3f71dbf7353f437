#!/usr/bin/env python3
"""The embedded kind of the level mutation campaign on a hand-made asset file: the size, count and offset fields it
finds inside a font, a sound kept in place and a sound in the resource file, and the mutants it makes of them; with
TAVIX_DATA_TOOL naming tavix-data, the same fields of sounds the tool itself stored."""

import os
import random
import struct
import subprocess
import sys
import tempfile
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import mutate_levels  # noqa: E402

FONT_LAYOUT = """Font (engine class 128):
  m_Name: string
  m_LineSpacing: float
  m_CharacterRects: CharacterInfo[]
    index: unsigned int
    width: float
  m_FontData: char[]
  m_FontSize: float
"""
CLIP_LAYOUT = """AudioClip (engine class 83):
  m_Name: string
  m_Format: int
  m_Type: int
  m_3D: bool
  m_UseHardware: bool
  m_Stream: int
  m_AudioData: UInt8[]
"""
# A class whose list of small numbers is no blob: its stored bytes must not be taken for one.
TABLE_LAYOUT = """LookupTable (engine class 49):
  m_Name: string
  m_Entries: int[]
  m_Notes: string
"""


def text(value):
    """A stored string: its length, its bytes, padding to 4."""
    stored = struct.pack("<I", len(value)) + value
    return stored + b"\0" * (-len(stored) % 4)


class Blob:
    """Bytes being written, with the offsets (from the blob's start) of the fields the test expects found."""

    def __init__(self):
        self.data = bytearray()
        self.fields = []

    def put(self, fmt, *values, expect=False):
        if expect:
            self.fields.append((len(self.data), struct.calcsize(fmt)))
        self.data += struct.pack(fmt, *values)


def font_blob():
    """A TrueType font of three tables: head, maxp and hhea (their content beyond the fields is zero)."""
    blob = Blob()
    lengths = {"head": 54, "hhea": 36, "maxp": 6}
    blob.put(">I", 0x00010000)
    blob.put(">H", 3, expect=True)
    for value in (32, 1, 16):
        blob.put(">H", value, expect=True)
    offset = 12 + 16 * 3
    offsets = {}
    for tag in ("head", "hhea", "maxp"):
        blob.put(">4sI", tag.encode(), 0)
        blob.put(">I", offset, expect=True)
        blob.put(">I", lengths[tag], expect=True)
        offsets[tag] = offset
        offset += lengths[tag] + (-lengths[tag] % 4)
    tables = {tag: bytearray(lengths[tag] + (-lengths[tag] % 4)) for tag in lengths}
    struct.pack_into(">H", tables["head"], 18, 2048)
    struct.pack_into(">H", tables["head"], 50, 1)
    struct.pack_into(">H", tables["hhea"], 34, 7)
    struct.pack_into(">H", tables["maxp"], 4, 9)
    for tag, relative in (("head", 18), ("head", 50), ("hhea", 34), ("maxp", 4)):
        blob.fields.append((offsets[tag] + relative, 2))
    for tag in ("head", "hhea", "maxp"):
        blob.data += tables[tag]
    return blob


def wav_blob():
    """A WAV file: 4 frames of 16-bit stereo at 8000 Hz, after a list chunk the reader skips."""
    blob = Blob()
    samples = struct.pack("<8h", 1, -1, 2, -2, 3, -3, 4, -4)
    blob.put("<4s", b"RIFF")
    blob.put("<I", 4 + 8 + 3 + 1 + 8 + 16 + 8 + len(samples), expect=True)
    blob.put("<4s", b"WAVE")
    blob.put("<4s", b"LIST")
    blob.put("<I", 3, expect=True)
    blob.data += b"abc\0"  # odd size, one padding byte
    blob.put("<4s", b"fmt ")
    blob.put("<I", 16, expect=True)
    for fmt, value in (("<H", 1), ("<H", 2), ("<I", 8000), ("<I", 32000), ("<H", 4), ("<H", 16)):
        blob.put(fmt, value, expect=True)
    blob.put("<4s", b"data")
    blob.put("<I", len(samples), expect=True)
    blob.data += samples
    return blob


def aiff_blob():
    """An AIFF file: 3 frames of 8-bit mono."""
    blob = Blob()
    blob.put(">4s", b"FORM")
    blob.put(">I", 4 + 8 + 18 + 8 + 8 + 4, expect=True)
    blob.put(">4s", b"AIFF")
    blob.put(">4s", b"COMM")
    blob.put(">I", 18, expect=True)
    blob.put(">H", 1, expect=True)
    blob.put(">I", 3, expect=True)
    blob.put(">H", 8, expect=True)
    blob.put(">H", 0x400B, expect=True)  # 8000 Hz: the exponent, then the mantissa
    blob.data += struct.pack(">Q", 0xFA00000000000000)
    blob.put(">4s", b"SSND")
    blob.put(">I", 8 + 4, expect=True)
    blob.put(">I", 0, expect=True)
    blob.put(">I", 0, expect=True)
    blob.data += bytes((10, 20, 30, 0))
    return blob


class HandMadeFile:
    """An asset file (version 9, little-endian objects) of a font, a clip with its sound in place, a clip whose
    sound is in the resource file and a table whose list is no blob; the objects are stored out of path-ID order,
    and the table's notes hold a copy of the in-place sound with its count, before the clip."""

    def __init__(self):
        self.font = font_blob()
        self.wav = wav_blob()
        self.aiff = aiff_blob()
        self.resource = b"\x11" * 12 + bytes(self.aiff.data)
        self.aiff_at = 12
        wav = bytes(self.wav.data)
        font = bytes(self.font.data)
        stored = {
            1: (128, text(b"Pixel") + struct.pack("<f", 9) + struct.pack("<I", 1) + struct.pack("<If", 65, 4.5) +
                struct.pack("<I", len(font)) + font + b"\0" * (-len(font) % 4) + struct.pack("<f", 8)),
            4: (49, text(b"Table") + struct.pack("<I", 3) + struct.pack("<3i", 16, 2, 7) +
                text(struct.pack("<I", len(wav)) + wav)),
            2: (83, text(b"Tick") + struct.pack("<ii??xxi", 2, 20, False, False, 0) + struct.pack("<I", len(wav)) +
                wav + b"\0" * (-len(wav) % 4)),
            3: (83, text(b"Bell") + struct.pack("<ii??xxi", 1, 2, True, False, 2) +
                struct.pack("<II", len(self.aiff.data), self.aiff_at)),
        }
        order = (1, 4, 2, 3)
        rows = b""
        objects = b""
        placed = {}
        for path_id in order:
            placed[path_id] = len(objects)
            objects += stored[path_id][1] + b"\0" * (-len(stored[path_id][1]) % 8)
        for path_id in sorted(order):
            class_id, data = stored[path_id]
            rows += struct.pack("<iIIihH", path_id, placed[path_id], len(data), class_id, class_id, 0)
        metadata = (b"1.0.0f1\0" + struct.pack("<iII", 9, 0, 0) + struct.pack("<i", len(order)) + rows +
                    struct.pack("<i", 0) + b"\0")
        data_offset = 20 + len(metadata) + (-(20 + len(metadata)) % 16)
        header = struct.pack(">IIII", len(metadata), data_offset + len(objects), 9, data_offset) + b"\0" * 4
        self.asset = header + metadata + b"\0" * (data_offset - 20 - len(metadata)) + objects
        self.starts = {path_id: data_offset + placed[path_id] for path_id in order}
        self.sizes = {path_id: len(stored[path_id][1]) for path_id in order}
        # Where each object's fields begin: the font's blob after its name, spacing and one glyph.
        self.font_count_at = self.starts[1] + len(text(b"Pixel")) + 4 + 4 + 8
        self.wav_count_at = self.starts[2] + len(text(b"Tick")) + 16
        self.aiff_place_at = self.starts[3] + len(text(b"Bell")) + 16
        self.objects = [
            {"pathID": 1, "class": "Font", "fields": {
                "m_Name": "Pixel", "m_LineSpacing": 9, "m_CharacterRects": [{"index": 65, "width": 4.5}],
                "m_FontData": [b - 256 if b > 127 else b for b in font], "m_FontSize": 8}},
            {"pathID": 2, "class": "AudioClip", "fields": {
                "m_Name": "Tick", "m_Format": 2, "m_Type": 20, "m_3D": False, "m_UseHardware": False,
                "m_Stream": 0, "m_AudioData": list(wav)}},
            {"pathID": 3, "class": "AudioClip", "fields": {
                "m_Name": "Bell", "m_Format": 1, "m_Type": 2, "m_3D": True, "m_UseHardware": False,
                "m_Stream": 2, "m_AudioData": list(self.aiff.data)}},
            {"pathID": 4, "class": "LookupTable", "fields": {
                "m_Name": "Table", "m_Entries": [16, 2, 7], "m_Notes": "..."}},
        ]
        self.layouts = {name: mutate_levels.parse_layout(layout) for name, layout in
                        (("Font", FONT_LAYOUT), ("AudioClip", CLIP_LAYOUT), ("LookupTable", TABLE_LAYOUT))}

    def expected(self):
        """(where, offset, width) of every field the embedded kind must find."""
        fields = {("", self.font_count_at, 4), ("", self.wav_count_at, 4),
                  ("", self.aiff_place_at, 4), ("", self.aiff_place_at + 4, 4)}
        fields |= {("", self.font_count_at + 4 + offset, width) for offset, width in self.font.fields}
        fields |= {("", self.wav_count_at + 4 + offset, width) for offset, width in self.wav.fields}
        fields |= {(".resS", self.aiff_at + offset, width) for offset, width in self.aiff.fields}
        return fields


class EmbeddedKindTest(unittest.TestCase):
    def setUp(self):
        self.file = HandMadeFile()

    def test_object_table_places_each_object(self):
        table = mutate_levels.object_table(self.file.asset)
        self.assertEqual({path_id: (start, size) for path_id, (start, size, _) in table.items()},
                         {path_id: (self.file.starts[path_id], self.file.sizes[path_id]) for path_id in (1, 2, 3, 4)})
        self.assertEqual(table[3][2], 83)
        self.assertEqual(table[1][2], 128)

    def test_layout_tree_keeps_nesting(self):
        tree = self.file.layouts["Font"]
        self.assertEqual([(name, kind) for name, kind, _ in tree],
                         [("m_Name", "string"), ("m_LineSpacing", "float"), ("m_CharacterRects", "CharacterInfo[]"),
                          ("m_FontData", "char[]"), ("m_FontSize", "float")])
        self.assertEqual([(name, kind) for name, kind, _ in tree[2][2]], [("index", "unsigned int"),
                                                                          ("width", "float")])

    def test_finds_the_size_fields_of_the_font_and_both_sounds(self):
        found = mutate_levels.structure_fields(self.file.asset, self.file.resource, self.file.objects,
                                               self.file.layouts)
        self.assertEqual({(field.where, field.offset, field.width) for field in found}, self.file.expected())
        names = {(field.where, field.offset): field.name for field in found}
        self.assertEqual(names[("", self.file.font_count_at)], "Font 1 m_FontData length")
        self.assertEqual(names[("", self.file.aiff_place_at)], "AudioClip 3 m_AudioData resource size")
        self.assertEqual(names[("", self.file.aiff_place_at + 4)], "AudioClip 3 m_AudioData resource offset")
        self.assertEqual(names[(".resS", self.file.aiff_at + 22)], "AudioClip 3 m_AudioData: sample frames")
        self.assertEqual(names[("", self.file.wav_count_at + 4 + 34)], "AudioClip 2 m_AudioData: channels")
        # Every field of a blob lies inside it; the byte order is the format's own.
        orders = {(field.where, field.offset): field.order for field in found}
        self.assertEqual(orders[("", self.file.font_count_at + 4 + 4)], ">")
        self.assertEqual(orders[("", self.file.wav_count_at + 4 + 4)], "<")
        self.assertEqual(orders[(".resS", self.file.aiff_at + 4)], ">")

    def test_an_object_without_its_table_row_or_layout_adds_nothing(self):
        objects = [dict(entry, pathID=entry["pathID"] + 10) if entry["pathID"] == 2 else entry
                   for entry in self.file.objects]
        layouts = dict(self.file.layouts, Font=[])
        found = mutate_levels.structure_fields(self.file.asset, self.file.resource, objects, layouts)
        self.assertEqual({(field.where, field.offset, field.width) for field in found},
                         {("", self.file.aiff_place_at, 4), ("", self.file.aiff_place_at + 4, 4)} |
                         {(".resS", self.file.aiff_at + offset, width) for offset, width in self.file.aiff.fields})

    def test_a_chunk_size_past_the_end_stops_the_walk(self):
        wav = bytearray(self.file.wav.data)
        struct.pack_into("<I", wav, 16, 0x7FFFFFF0)  # the list chunk's size
        found = mutate_levels.inner_fields(bytes(wav))
        self.assertEqual([(offset, width) for offset, width, _, _ in found], [(4, 4), (16, 4)])

    def test_mutants_set_one_field_to_an_extreme(self):
        found = mutate_levels.structure_fields(self.file.asset, self.file.resource, self.file.objects,
                                               self.file.layouts)
        in_asset = [field for field in found if field.where == ""]
        hit = set()
        for seed in range(200):
            mutant, description = mutate_levels.mutate(self.file.asset, "embedded", random.Random(seed), in_asset)
            changed = [offset for offset in range(len(mutant)) if mutant[offset] != self.file.asset[offset]]
            field = next(field for field in in_asset if field.offset <= changed[0] < field.offset + field.width)
            self.assertLess(changed[-1], field.offset + field.width)
            value = int.from_bytes(mutant[field.offset:field.offset + field.width],
                                   "little" if field.order == "<" else "big")
            top = (1 << (8 * field.width)) - 1
            self.assertIn(value, {0, top, top >> 1, (top >> 1) + 1, min(field.room + 1, top)})
            self.assertIn(f"{field.name} at {field.offset}: ", description)
            hit.add(field.offset)
        # Seeds spread over the fields.
        self.assertGreater(len(hit), len(in_asset) // 2)

    def test_lengths_and_ranges_can_be_set_just_past_their_file(self):
        found = mutate_levels.structure_fields(self.file.asset, self.file.resource, self.file.objects,
                                               self.file.layouts)
        length = next(field for field in found if field.offset == self.file.wav_count_at)
        old = len(self.file.wav.data)
        self.assertIn(len(self.file.asset) - self.file.wav_count_at - 4 + 1,
                      mutate_levels.extreme_values(length, old))
        self.assertNotIn(old, mutate_levels.extreme_values(length, old))
        # A resource range's size and offset: one past makes the range end a byte past the resource file.
        size = next(field for field in found if field.offset == self.file.aiff_place_at)
        offset = next(field for field in found if field.offset == self.file.aiff_place_at + 4)
        aiff = len(self.file.aiff.data)
        self.assertIn(len(self.file.resource) - self.file.aiff_at + 1, mutate_levels.extreme_values(size, aiff))
        self.assertIn(len(self.file.resource) - aiff + 1, mutate_levels.extreme_values(offset, self.file.aiff_at))


TOOL = os.environ.get("TAVIX_DATA_TOOL")


@unittest.skipUnless(TOOL, "TAVIX_DATA_TOOL names no tavix-data")
class MutantTargetsTest(unittest.TestCase):
    def test_fewer_mutants_than_files_spread_from_the_first_file_to_the_last(self):
        for count, files in ((40, 152), (3, 10), (1, 7), (9, 10)):
            chosen = mutate_levels.mutant_targets(count, files)
            self.assertEqual(len(chosen), count)
            self.assertEqual(len(set(chosen)), count, (count, files))
            self.assertEqual(chosen[0], 0)
            self.assertEqual(chosen, sorted(chosen))
            # Each mutant lands within one stride of its even share, so the last quarter of the files gets mutants.
            for index, position in enumerate(chosen):
                self.assertLessEqual(abs(position - index * files / count), 1)
            self.assertGreaterEqual(chosen[-1], files - files // count - 1)

    def test_as_many_mutants_as_files_or_more_take_every_file_in_turn(self):
        self.assertEqual(mutate_levels.mutant_targets(5, 5), [0, 1, 2, 3, 4])
        self.assertEqual(mutate_levels.mutant_targets(7, 3), [0, 1, 2, 0, 1, 2, 0])
        self.assertEqual(mutate_levels.mutant_targets(0, 4), [])


class ThroughTheToolTest(unittest.TestCase):
    def test_finds_the_fields_of_sounds_the_tool_stored_in_place_and_in_the_resource_file(self):
        wav = bytes(wav_blob().data)
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "tick.wav"), "wb") as file:
                file.write(wav)
            with open(os.path.join(folder, "level.json"), "w") as file:
                file.write('{"objects": ['
                           '{"class": "AudioClip", "sound": "tick.wav", "fields": {"m_Name": "Tick", "m_Stream": 0}},'
                           '{"class": "AudioClip", "sound": "tick.wav", "fields": {"m_Name": "Tock", "m_Stream": 2}}]}')
            bundle = os.path.join(folder, "sounds.0")
            os.makedirs(os.path.join(bundle, "Data"))
            built = os.path.join(bundle, "Data", "level0")
            subprocess.run([TOOL, "build", os.path.join(folder, "level.json"), built], check=True,
                           stdout=subprocess.DEVNULL)
            tools = types.SimpleNamespace(data=TOOL)
            found = mutate_levels.file_structure(tools, mutate_levels.ClassLayouts(tools), bundle, "level0", 60)
            with open(built, "rb") as file:
                asset = file.read()
            with open(built + ".resS", "rb") as file:
                resource = file.read()
        in_place = asset.find(wav)
        streamed = resource.find(wav)
        self.assertGreater(in_place, 0)
        self.assertGreaterEqual(streamed, 0)
        placed = asset.find(struct.pack("<II", len(wav), streamed))
        self.assertGreater(placed, 0)
        inner = wav_blob().fields
        fields, classes = found[("sounds", "level0")]
        self.assertEqual({(field.offset, field.width) for field in fields},
                         {(in_place - 4, 4), (placed, 4), (placed + 4, 4)} |
                         {(in_place + offset, width) for offset, width in inner})
        resource_fields, _ = found[("sounds", "level0.resS")]
        self.assertEqual({(field.offset, field.width) for field in resource_fields},
                         {(streamed + offset, width) for offset, width in inner})
        self.assertIn("AudioClip", classes)


# A stand-in for tavix-data build: the description lists the script classes it names ("needs"); the build is refused
# for the first one the output's metadata file does not hold, as the tool refuses it. Each call is logged.
FAKE_TOOL = r"""#!/usr/bin/env python3
import json, os, sys
_, command, description, out = sys.argv
metadata = os.path.join(os.path.dirname(out), "Managed", "Metadata", "global-metadata.dat")
held = open(metadata).read()
with open(os.environ["FAKE_TOOL_LOG"], "a") as log:
    log.write(held + "\n")
held = held.split()
for name in json.load(open(description))["needs"]:
    if name not in held:
        print(f'tavix-data: {description}: script class "{name}" is not in the metadata')
        sys.exit(1)
open(out, "w").write("built")
"""


class PlayerChoiceTest(unittest.TestCase):
    """Each level is built for the first player whose metadata holds its script classes; players whose class
    listing surely lacks one an earlier try was refused for are passed over without a build."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.tool = os.path.join(self.folder, "tool")
        with open(self.tool, "w") as file:
            file.write(FAKE_TOOL)
        os.chmod(self.tool, 0o755)
        self.log = os.path.join(self.folder, "calls")
        os.environ["FAKE_TOOL_LOG"] = self.log
        # Held is what each metadata file has; listed what `tavix-data classes` shows of it (D is no component).
        held = {"p0": "A", "p1": "A D", "p2": "C", "p3": "A B"}
        listed = {"p0": {"A"}, "p1": {"A"}, "p2": {"C"}, "p3": {"A", "B"}}
        self.tools = types.SimpleNamespace(players=list(held), data=self.tool, metadata={}, script_classes=listed,
                                           level_resources=os.path.join(self.folder, "no resources"))
        for player, classes in held.items():
            path = os.path.join(self.folder, f"metadata-{player}")
            with open(path, "w") as file:
                file.write(classes)
            self.tools.metadata[player] = path
        self.players_by_metadata = {classes: player for player, classes in held.items()}

    def tearDown(self):
        import shutil
        shutil.rmtree(self.folder, ignore_errors=True)
        del os.environ["FAKE_TOOL_LOG"]

    def build(self, name, needs):
        description = os.path.join(self.folder, f"{name}.json")
        with open(description, "w") as file:
            file.write('{"needs": %s}' % str(needs).replace("'", '"'))
        open(self.log, "w").close()
        built = mutate_levels.build_level(self.tools, name, [("mainData", description)],
                                          os.path.join(self.folder, "levels"))
        with open(self.log) as file:
            tried = [self.players_by_metadata[line.strip()] for line in file]
        return built, tried

    def test_players_that_surely_lack_a_refused_class_are_not_tried(self):
        (bundle, player), tried = self.build("needs_b", ["A", "B"])
        self.assertEqual(player, "p3")
        self.assertEqual(tried, ["p0", "p3"])
        self.assertTrue(bundle.endswith("needs_b.3"))
        with open(os.path.join(bundle, "Data", "mainData")) as file:
            self.assertEqual(file.read(), "built")

    def test_a_class_no_listing_shows_leaves_every_player_to_try(self):
        # No player lists D, so none is passed over for it: the first whose metadata holds it is found.
        (bundle, player), tried = self.build("needs_d", ["D"])
        self.assertEqual(player, "p1")
        self.assertEqual(tried, ["p0", "p1"])

    def test_refused_by_every_player_says_why(self):
        built, tried = self.build("needs_e", ["B", "E"])
        self.assertIn('script class "E" is not in the metadata', built)
        self.assertTrue(built.startswith("  needs_e: left out"))
        # p0, p1 and p2 are refused B (listed by p3 only), p3 then E: p1 and p2 are never built.
        self.assertEqual(tried, ["p0", "p3"])

    def test_listed_script_classes_reads_the_lines_under_the_heading(self):
        text = ("Engine classes (\"class\" of an object; its class ID):\n  GameObject (1)\n"
                "Script classes (a MonoBehaviour whose m_Script names one):\n  Game.Spinner\n  TavixGame.Row\n")
        self.assertEqual(mutate_levels.listed_script_classes(text), {"Game.Spinner", "TavixGame.Row"})
        self.assertIsNone(mutate_levels.listed_script_classes("Engine classes:\n  GameObject (1)\n"))


class RunLimitTest(unittest.TestCase):
    """A run is killed at its wall limit, and one that ends first keeps its own status, without waiting out the
    limit."""

    def test_a_run_past_the_limit_is_killed_and_one_within_it_keeps_its_status(self):
        home = tempfile.mkdtemp()
        killed = mutate_levels.run_program(["sleep", "30"], 0.3, home)
        self.assertTrue(killed.timed_out)
        self.assertEqual(killed.status, -9)
        self.assertLess(killed.seconds, 10)
        ended = mutate_levels.run_program(["sh", "-c", "echo out; exit 3"], 30, home)
        self.assertFalse(ended.timed_out)
        self.assertEqual(ended.status, 3)
        self.assertEqual(ended.log, "out\n")
        self.assertLess(ended.seconds, 10)


if __name__ == "__main__":
    unittest.main()
