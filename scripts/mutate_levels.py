#!/usr/bin/env python3
"""Mutated levels through the product: every level the end-to-end fixtures describe is built with tavix-data, its
files are mutated (seeded, so a run repeats) and each mutant is played by tavix-player for a few frames on virtual
time and dumped by tavix-data. Prints a table of what happened; every finding (a signal, a sanitizer report, a run
over the time limit, a run over its processor-time budget) keeps its mutant, its log and a command that repeats it.
The exit status is 1 when anything was found, 2 on a usage or set-up error.

Run through scripts/mutate-levels.sh; see --help."""

import argparse
import collections
import json
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
METADATA = os.path.join("Managed", "Metadata", "global-metadata.dat")
RESOURCES = "tavix default resources"
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                   "runtime error:", "ERROR: UndefinedBehaviorSanitizer")
KINDS = ("bits", "run", "truncate", "header", "count", "embedded")
# 32-bit values a count or size field is set to, and the 64-bit one.
EXTREMES_32 = (0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000)
EXTREME_64 = 0xFFFFFFFF


def fail(message):
    print(f"mutate-levels: {message}", file=sys.stderr)
    sys.exit(2)


# [SECTION] Levels

# Fixture levels that only play beside a service their e2e test starts, by name with the reason. The web requests
# level is not one: without its server its requests fail, and those still in flight are released at the quit.
NEEDS_ITS_TEST = {}


def level_descriptions(names):
    """(level name, [(output file name, description path)]) for every fixture folder holding a mainData.json."""
    levels = []
    for name in sorted(os.listdir(FIXTURES)):
        folder = os.path.join(FIXTURES, name)
        if not os.path.isfile(os.path.join(folder, "mainData.json")) or (names and name not in names):
            continue
        if name in NEEDS_ITS_TEST and name not in names:
            print(f"  {name}: left out, {NEEDS_ITS_TEST[name]} (name it with --level to mutate it anyway)")
            continue
        files = [("mainData", os.path.join(folder, "mainData.json"))]
        for entry in sorted(os.listdir(folder)):
            stem = entry[:-len(".json")]
            if entry.endswith(".json") and entry != "mainData.json" and (
                    stem.startswith("level") or stem.endswith(".assets")):
                files.append((stem, os.path.join(folder, entry)))
        levels.append((name, files))
    return levels


# Where the files some descriptions name but do not hold (their tests copy them in) are looked for.
SUPPLY_ROOTS = (os.path.join(ROOT, "builtin"), os.path.join(ROOT, "shaders"), "/usr/share/fonts")
MISSING_FILE = re.compile(r"""["']([^"']+)["'] is not a file inside the description's folder""")


# The audio levels' e2e tests write their sounds before building: a sine of the same kind stands in for them.
SINE_WAV = os.path.join(ROOT, "tests", "e2e")


def generated(missing, into, level):
    """A sound the description names, written as the audio tests write theirs (a second of 440 Hz mono 16-bit
    PCM at 44.1 kHz) in into, under a name of the level's own (levels are built at once); None for anything but a
    .wav name."""
    if not missing.endswith(".wav"):
        return None
    sys.path.insert(0, SINE_WAV)
    try:
        import sine_wav
    finally:
        sys.path.remove(SINE_WAV)
    path = os.path.join(into, f"generated-{level}-" + os.path.basename(missing))
    sine_wav.write(path, 44100, 44100, 1, 440, 0.5)
    return path


def supplied(missing):
    """A file of the project or the system whose path ends with the missing relative path, or None."""
    for root in SUPPLY_ROOTS:
        for folder, _, entries in os.walk(root):
            if os.path.basename(missing) in entries:
                path = os.path.join(folder, os.path.basename(missing))
                if path.endswith(os.sep + missing):
                    return path
    return None


def write_metadata(tools, into):
    """Each player's script metadata file, written once (every level built for that player gets a link to it), the
    script classes tavix-data lists from it, and one copy of the built-in resources the levels' bundles link to."""
    tools.metadata = {}
    tools.script_classes = {}
    for index, player in enumerate(tools.players):
        path = os.path.join(into, f"metadata.{index}", METADATA)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([player, "--write-script-metadata", path], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        tools.metadata[player] = path
        listed = subprocess.run([tools.data, "classes", "--metadata", path], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, errors="replace")
        tools.script_classes[player] = listed_script_classes(listed.stdout) if listed.returncode == 0 else None
    # The campaign's own copy: a run that wrote into its bundle could not reach the build's Data folder.
    tools.level_resources = os.path.join(into, "resources", RESOURCES)
    os.makedirs(os.path.dirname(tools.level_resources), exist_ok=True)
    for suffix in ("", ".resS"):
        if os.path.isfile(tools.resources + suffix):
            shutil.copyfile(tools.resources + suffix, tools.level_resources + suffix)


def listed_script_classes(text):
    """The script classes `tavix-data classes` lists (the lines under its script classes' heading), or None."""
    lines = text.splitlines()
    heading = next((at for at, line in enumerate(lines) if line.startswith("Script classes")), None)
    if heading is None:
        return None
    return {line.strip() for line in lines[heading + 1:] if line.startswith("  ")}


MISSING_CLASS = re.compile(r'script class "([^"]+)" is not in the metadata')


def lacks(tools, player, needed):
    """Whether the player's metadata surely lacks a script class a level names: one of them is a component class
    another player lists and this one does not. Such a player's build would only fail on it."""
    listed = tools.script_classes.get(player)
    if listed is None:
        return False
    return any(name not in listed and any(name in (other or ()) for other in tools.script_classes.values())
               for name in needed)


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)


def build_level(tools, name, files, into):
    """(bundle folder, player) for the level, built for the first player whose script classes it finds; the line
    that says why, when tavix-data refuses it for every player. A player whose metadata lacks a script class an
    earlier try was refused for is passed over untried, as its build could only be refused too. A file the
    description names but does not hold is copied in from the project or the system when one of that name exists
    there; a missing sound is generated."""
    reasons = []
    needed = set()
    source = os.path.dirname(files[0][1])
    for index, player in enumerate(tools.players):
        if lacks(tools, player, needed):
            continue
        bundle = os.path.join(into, f"{name}.{index}")
        data = os.path.join(bundle, "Data")
        os.makedirs(os.path.dirname(os.path.join(data, METADATA)), exist_ok=True)
        link_or_copy(tools.metadata[player], os.path.join(data, METADATA))
        # The built-in resources and their resource file, as the build's Data folder holds them.
        for suffix in ("", ".resS"):
            if os.path.isfile(tools.level_resources + suffix):
                link_or_copy(tools.level_resources + suffix, os.path.join(data, RESOURCES + suffix))
        built = None
        for out, description in files:
            while True:
                description = os.path.join(source, os.path.basename(description))
                built = subprocess.run([tools.data, "build", description, os.path.join(data, out)],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
                missing = MISSING_FILE.search(built.stdout) if built.returncode != 0 else None
                found = (supplied(missing.group(1)) or generated(missing.group(1), into, name)) if missing else None
                if found is None:
                    break
                if source == os.path.dirname(files[0][1]):
                    # A copy of the fixture folder takes the supplied files; the fixture stays as it is.
                    copy = os.path.join(into, f"{name}.source")
                    shutil.copytree(source, copy, dirs_exist_ok=True)
                    source = copy
                os.makedirs(os.path.dirname(os.path.join(source, missing.group(1))), exist_ok=True)
                shutil.copyfile(found, os.path.join(source, missing.group(1)))
            if built.returncode != 0:
                reasons.append(built.stdout.strip())
                break
        else:
            return bundle, player
        shutil.rmtree(bundle)
        # Only a script class the player lacks makes another player worth a try.
        if "is not in the metadata" not in reasons[-1]:
            break
        needed.update(MISSING_CLASS.findall(reasons[-1]))
    return f"  {name}: left out, tavix-data did not build it: {reasons[-1]}"


def mutant_targets(count, files):
    """The file (by its place among the files) each of count mutants mutates: with at least as many mutants as files,
    every file in turn; with fewer, a spread from the first file to the last, no file twice."""
    if count >= files:
        return [index % files for index in range(count)]
    return [index * files // count for index in range(count)]


def mutable_files(bundle):
    """The level's own files in the bundle (what tavix-data made), by path relative to Data."""
    data = os.path.join(bundle, "Data")
    found = []
    for folder, _, entries in os.walk(data):
        for entry in entries:
            relative = os.path.relpath(os.path.join(folder, entry), data)
            if relative != METADATA and not relative.startswith(RESOURCES):
                found.append(relative)
    return sorted(found)


# [SECTION] Structure: the size, count and offset fields of the blobs embedded in an asset file

# Field types stored as a count and raw bytes, or (ResourceBytes) as bytes of the resource file beside the asset.
BLOB_TYPES = ("char[]", "UInt8[]", "TypelessData", "ResourceBytes")
RESOURCE_SUFFIX = ".resS"
# An integer of the asset file ("") or of its resource file (".resS") that sizes, counts or places something; room
# is the bytes of its blob (or file) left after it, so a value one past it is the smallest one that does not fit.
SizeField = collections.namedtuple("SizeField", "where offset width order name room")


def object_table(data):
    """{path ID: (byte start, byte size, class ID)} from the header and metadata of a version-9 asset file with
    little-endian metadata (what tavix-data writes); None when they do not parse."""
    try:
        metadata_size, _, version, data_offset = struct.unpack_from(">IIII", data, 0)
        if version != 9 or data[16] != 0:
            return None
        end = min(len(data), 20 + metadata_size)
        position = data.index(b"\0", 20, end) + 1  # past the engine version text
        _, _, wide_ids, count = struct.unpack_from("<iIIi", data, position)
        position += 16
        row = (8 if wide_ids else 4) + 16
        if count < 0 or position + count * row > end:
            return None
        table = {}
        for _ in range(count):
            path_id = struct.unpack_from("<q" if wide_ids else "<i", data, position)[0]
            position += row - 16
            start, size, _, class_id, destroyed = struct.unpack_from("<IIihH", data, position)
            position += 16
            if destroyed == 0 and data_offset + start + size <= len(data):
                table[path_id] = (data_offset + start, size, class_id)
        return table
    except (struct.error, ValueError):
        return None


def parse_layout(text):
    """The field tree `tavix-data fields CLASS` prints (two spaces a level): [(name, type, children)]."""
    root = []
    stack = [(-1, root)]
    for line in text.splitlines()[1:]:
        stripped = line.lstrip(" ")
        name, separator, kind = stripped.rpartition(": ")
        if not separator:
            continue
        depth = (len(line) - len(stripped)) // 2
        node = (name, kind, [])
        while stack[-1][0] >= depth:
            stack.pop()
        stack[-1][1].append(node)
        stack.append((depth, node[2]))
    return root


def blob_values(fields, layout, path=""):
    """(field path, dumped value) of every blob field the layout gives, in structures and their lists too."""
    if not isinstance(fields, dict):
        return
    for name, kind, children in layout:
        if name not in fields:
            continue
        value = fields[name]
        if kind in BLOB_TYPES:
            yield path + name, value
        elif kind.endswith("[]") and children and isinstance(value, list):
            for index, element in enumerate(value[:64]):
                yield from blob_values(element, children, f"{path}{name}[{index}].")
        elif children:
            yield from blob_values(value, children, f"{path}{name}.")


def placing_fields(asset, start, end, offset, length, resource_size):
    """The fields of an object (stored between start and end) that place a range of the resource file: a size and
    an offset, 32 or 64 bits each, in either order. Their room makes one past it end the range a byte past the
    file."""
    for width, size_first in ((4, True), (4, False), (8, True), (8, False)):
        pair = (length, offset) if size_first else (offset, length)
        found = asset.find(struct.pack("<QQ" if width == 8 else "<II", *pair), start, end)
        if found >= 0:
            size_at, offset_at = (found, found + width) if size_first else (found + width, found)
            return [SizeField("", size_at, width, "<", "resource size", max(0, resource_size - offset)),
                    SizeField("", offset_at, width, "<", "resource offset", max(0, resource_size - length))]
    return []


def locate_blob(asset, resource, start, size, value):
    """(where, offset, length, the object's fields that size or place it) of a blob field's bytes, or None: in the
    object's stored range a count and the bytes; otherwise the bytes in the resource file, placed by the object."""
    end = start + size
    if isinstance(value, dict) and isinstance(value.get("offset"), int) and isinstance(value.get("size"), int):
        placed = placing_fields(asset, start, end, value["offset"], value["size"], len(resource))
        return (RESOURCE_SUFFIX, value["offset"], value["size"], placed) if placed and value["size"] > 0 else None
    if isinstance(value, dict):
        value = value.get("bytes")
    # A char[] dumps its bytes signed.
    if not isinstance(value, list) or not value or not all(isinstance(b, int) and -128 <= b < 256 for b in value):
        return None
    data = bytes(b & 0xFF for b in value)
    key = struct.pack("<I", len(data)) + data[:64]
    found = asset.find(key, start, end)
    while found >= 0:
        if asset[found + 4:found + 4 + len(data)] == data:
            return "", found + 4, len(data), [SizeField("", found, 4, "<", "length", len(asset) - found - 4)]
        found = asset.find(key, found + 1, end)
    found = resource.find(data[:64]) if resource else -1
    for _ in range(16):
        if found < 0:
            break
        if resource[found:found + len(data)] == data:
            placed = placing_fields(asset, start, end, found, len(data), len(resource))
            if placed:
                return RESOURCE_SUFFIX, found, len(data), placed
        found = resource.find(data[:64], found + 1)
    return None


def unpack(order, width, data, offset):
    return int.from_bytes(data[offset:offset + width], "little" if order == "<" else "big")


def chunk_fields(blob, out, order, form, bodies):
    """A file of chunks (RIFF little-endian, IFF big-endian): the form's size, each chunk's size and the fields of
    the chunk bodies named in bodies ({tag: ((offset in the body, width, name), ...)}) that its size holds."""
    out.append((4, 4, order, f"{form} size"))
    position = 12
    while position + 8 <= len(blob) and len(out) < 64:
        tag = blob[position:position + 4].decode("latin-1")
        size = unpack(order, 4, blob, position + 4)
        out.append((position + 4, 4, order, f"'{tag}' chunk size"))
        out += [(position + 8 + offset, width, order, name) for offset, width, name in bodies.get(tag, ())
                if offset + width <= size]
        position += 8 + size + (size & 1)


WAV_CHUNKS = {"fmt ": ((0, 2, "format tag"), (2, 2, "channels"), (4, 4, "sample rate"), (8, 4, "byte rate"),
                       (12, 2, "block align"), (14, 2, "bits a sample"), (16, 2, "extension size"))}
AIFF_CHUNKS = {"COMM": ((0, 2, "channels"), (2, 4, "sample frames"), (6, 2, "sample size"),
                        (8, 2, "sample rate exponent")),
               "SSND": ((0, 4, "data offset"), (4, 4, "block size"))}


def riff_fields(blob, out):
    """A WAV file: the RIFF size, each chunk's size and the format chunk's fields."""
    chunk_fields(blob, out, "<", "RIFF", WAV_CHUNKS)


def aiff_fields(blob, out):
    """An AIFF or AIFF-C file: the FORM size, each chunk's size, the COMM chunk's fields and the SSND offsets."""
    chunk_fields(blob, out, ">", "FORM", AIFF_CHUNKS)


SFNT_TAGS = (b"\0\1\0\0", b"OTTO", b"true", b"typ1")


def sfnt_fields(blob, out, base=0, collection=True):
    """A TrueType or OpenType font (or a collection of them): the table directory and the counts, sizes and
    offsets of the tables a renderer reads first."""
    if collection and blob[base:base + 4] == b"ttcf":
        out.append((base + 8, 4, ">", "collection font count"))
        for index in range(min(unpack(">", 4, blob, base + 8), 4)):
            at = base + 12 + 4 * index
            out.append((at, 4, ">", f"collection font {index} offset"))
            sfnt_fields(blob, out, unpack(">", 4, blob, at), False)
        return
    if blob[base:base + 4] not in SFNT_TAGS:
        return
    out += [(base + 4, 2, ">", "table count"), (base + 6, 2, ">", "search range"),
            (base + 8, 2, ">", "entry selector"), (base + 10, 2, ">", "range shift")]
    tables = {}
    for index in range(min(unpack(">", 2, blob, base + 4), 64)):
        record = base + 12 + 16 * index
        if record + 16 > len(blob):
            break
        tag = blob[record:record + 4].decode("latin-1").strip()
        tables[tag] = unpack(">", 4, blob, record + 8)
        out += [(record + 8, 4, ">", f"'{tag}' offset"), (record + 12, 4, ">", f"'{tag}' length")]

    def field(tag, offset, width, what):
        if tag in tables:
            out.append((tables[tag] + offset, width, ">", f"'{tag}' {what}"))
            return unpack(">", width, blob, tables[tag] + offset)
        return 0

    field("head", 18, 2, "units per em")
    long_locations = field("head", 50, 2, "location format")
    field("maxp", 4, 2, "glyph count")
    field("hhea", 34, 2, "horizontal metric count")
    field("vhea", 34, 2, "vertical metric count")
    field("post", 32, 2, "glyph count")
    for index in range(min(field("name", 2, 2, "record count"), 8)):
        field("name", 6 + 12 * index + 8, 2, f"record {index} length")
        field("name", 6 + 12 * index + 10, 2, f"record {index} offset")
    field("name", 4, 2, "string offset")
    for index in range(min(field("cmap", 2, 2, "subtable count"), 4)):
        subtable = field("cmap", 4 + 8 * index + 4, 4, f"subtable {index} offset")
        kind = unpack(">", 2, blob, tables["cmap"] + subtable) if "cmap" in tables else 0
        if kind in (0, 2, 4, 6):
            field("cmap", subtable + 2, 2, f"subtable {index} length")
        if kind == 4:
            field("cmap", subtable + 6, 2, f"subtable {index} segment count x 2")
        elif kind == 6:
            field("cmap", subtable + 8, 2, f"subtable {index} entry count")
        elif kind in (12, 13):
            field("cmap", subtable + 4, 4, f"subtable {index} length")
            field("cmap", subtable + 12, 4, f"subtable {index} group count")
    if field("kern", 2, 2, "subtable count"):
        field("kern", 6, 2, "subtable 0 length")
        field("kern", 10, 2, "subtable 0 pair count")
    for index in range(2):
        width = 4 if long_locations else 2
        first = field("loca", index * width, width, f"glyph {index} location")
        field("glyf", first * (1 if long_locations else 2), 2, f"glyph {index} contour count")
    for tag, names in (("GSUB", ("script", "feature", "lookup")), ("GPOS", ("script", "feature", "lookup")),
                       ("GDEF", ("class definition", "attachment", "ligature caret", "mark class"))):
        for index, name in enumerate(names):
            field(tag, 4 + 2 * index, 2, f"{name} list offset")


def package_fields(blob, out):
    """A package or linked data of the procedural-texture kit: the header's counts, each input's kind and each
    output's size, generator, format, mip count and parameter bindings."""
    linked = blob[:4] == b"TXSL"
    out += [(4, 4, "<", "version"), (8, 4, "<", "input count"), (12, 4, "<", "output count")]
    inputs, outputs = unpack("<", 4, blob, 8), unpack("<", 4, blob, 12)
    position = 16
    for index in range(min(inputs, 256)):
        if position + 32 > len(blob):
            return
        out.append((position + 4, 4, "<", f"input {index} kind"))
        position += 32
    for index in range(min(outputs, 256)):
        if position + (160 if linked else 92) > len(blob):
            return
        out += [(position + 4, 2, "<", f"output {index} width"), (position + 6, 2, "<", f"output {index} height"),
                (position + 8, 1, "<", f"output {index} generator"), (position + 9, 1, "<", f"output {index} format"),
                (position + 10, 1, "<", f"output {index} mip count")]
        out += [(position + 12 + 20 * k, 4, "<", f"output {index} parameter {k} binding") for k in range(4)]
        position += 160 if linked else 92


BLOB_FORMATS = ((b"RIFF", riff_fields), (b"FORM", aiff_fields), (b"TXSP", package_fields),
                (b"TXSL", package_fields), (b"ttcf", sfnt_fields)) + tuple((tag, sfnt_fields) for tag in SFNT_TAGS)


def inner_fields(blob):
    """(offset, width, byte order, name) of the size and count fields of a sound, font or package blob: as many as
    parse before the blob's own bytes stop making sense."""
    out = []
    for magic, parse in BLOB_FORMATS:
        if blob.startswith(magic):
            try:
                parse(blob, out)
            except (IndexError, KeyError, ValueError):
                pass
            break
    return [field for field in out if 0 <= field[0] and field[0] + field[1] <= len(blob)]


def structure_fields(asset, resource, objects, layouts):
    """The size, count and offset fields of the blobs of an asset file and of its resource file: its object table
    places each object, the class layouts name its blob fields, the dumped objects (tavix-data dump) give their
    bytes, found in the object's stored range after their count, or in the resource file at a size and an offset
    the object holds. A blob that is a sound, a font or a procedural package adds the fields of its own format."""
    table = object_table(asset)
    if table is None:
        return []
    found = {}
    for entry in objects:
        stored = table.get(entry.get("pathID"))
        layout = layouts.get(entry.get("class"))
        if stored is None or not layout:
            continue
        start, size, _ = stored
        for path, value in blob_values(entry.get("fields"), layout):
            located = locate_blob(asset, resource, start, size, value)
            if located is None:
                continue
            where, offset, length, sizing = located
            label = f"{entry['class']} {entry['pathID']} {path}"
            for field in sizing:
                found.setdefault((field.where, field.offset), field._replace(name=f"{label} {field.name}"))
            blob = (resource if where else asset)[offset:offset + length]
            for relative, width, order, what in inner_fields(blob):
                found.setdefault((where, offset + relative), SizeField(
                    where, offset + relative, width, order, f"{label}: {what}", length - relative - width))
    return sorted(found.values())


def extreme_values(field, old):
    """The values a size field is set to: zero, the largest, the signed extremes and one past the bytes left."""
    top = (1 << (8 * field.width)) - 1
    values = {0, top, top >> 1, (top >> 1) + 1, min(field.room + 1, top)}
    values.discard(old)
    return sorted(values) or [top - old]


def mutate_field(original, field, rng):
    """The bytes with one size field set to an extreme, and a line that says which and how."""
    data = bytearray(original)
    old = unpack(field.order, field.width, data, field.offset)
    new = rng.choice(extreme_values(field, old))
    data[field.offset:field.offset + field.width] = new.to_bytes(field.width,
                                                                 "little" if field.order == "<" else "big")
    return bytes(data), f"{field.name} at {field.offset}: {old} -> {new}"


# [SECTION] Mutations

def mutate(original, kind, rng, fields=()):
    """The mutant bytes and a one-line description of the change; fields are the file's size fields (SizeField)
    the embedded kind picks from."""
    data = bytearray(original)
    size = len(data)
    if size == 0:
        return bytes(data), "empty file left empty"
    if kind == "embedded" and fields:
        return mutate_field(original, rng.choice(fields), rng)
    if kind == "bits":
        flips = rng.randint(1, 8)
        offsets = sorted(rng.randrange(size) for _ in range(flips))
        for offset in offsets:
            data[offset] ^= 1 << rng.randrange(8)
        return bytes(data), f"{flips} bit(s) flipped at {offsets}"
    if kind == "run":
        length = min(rng.randint(1, 64), size)
        offset = rng.randrange(size - length + 1)
        fill = rng.choice(("random", "zero", "ones"))
        for i in range(offset, offset + length):
            data[i] = rng.randrange(256) if fill == "random" else (0 if fill == "zero" else 0xFF)
        return bytes(data), f"{length} byte(s) at {offset} set to {fill}"
    if kind == "truncate":
        length = rng.randrange(size)
        return bytes(data[:length]), f"cut to {length} of {size} bytes"
    if kind == "header":
        # The header's fields: sizes, offsets and the version in the first 48 bytes, big-endian in the asset files.
        fields = max(1, min(48, size) // 4)
        offset = 4 * rng.randrange(fields)
        if offset + 4 > size:
            return bytes(data[:offset]), f"cut to {offset} bytes in the header"
        old = struct.unpack_from(">I", data, offset)[0]
        new = rng.choice(EXTREMES_32 + ((old + 1) & 0xFFFFFFFF, (old - 1) & 0xFFFFFFFF, (old * 2) & 0xFFFFFFFF))
        struct.pack_into(">I", data, offset, new)
        return bytes(data), f"header field at {offset}: {old:#x} -> {new:#x}"
    # count: an aligned little-endian field that holds a small number (most likely a count, a size or an index)
    # set to an extreme; 8-byte fields now and then.
    candidates = [o for o in range(0, size - 3, 4) if 0 < struct.unpack_from("<I", data, o)[0] <= 0x10000]
    if not candidates:
        candidates = list(range(0, size - 3, 4)) or [0]
    offset = rng.choice(candidates)
    if offset + 8 <= size and rng.random() < 0.2:
        struct.pack_into("<Q", data, offset, EXTREME_64)
        return bytes(data), f"64-bit field at {offset} set to {EXTREME_64:#x}"
    if offset + 4 > size:
        return bytes(data[:offset]), f"cut to {offset} bytes"
    old = struct.unpack_from("<I", data, offset)[0]
    new = rng.choice(EXTREMES_32)
    struct.pack_into("<I", data, offset, new)
    return bytes(data), f"field at {offset}: {old} -> {new:#x}"


# [SECTION] Runs

class Run:
    def __init__(self, status, seconds, cpu_seconds, peak_kb, log, timed_out):
        self.status = status          # exit status, or -N for signal N
        self.seconds = seconds
        self.cpu_seconds = cpu_seconds
        self.peak_kb = peak_kb
        self.log = log
        self.timed_out = timed_out
        self.first_attempt = None     # the run killed at the wall limit, when this one is its rerun

    def sanitizer_report(self):
        return any(mark in self.log for mark in SANITIZER_MARKS)


def run_program(command, limit, home):
    """Runs command with its own home, at most limit seconds of wall time; its log, status and resources."""
    environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
    environment.setdefault("ASAN_OPTIONS", "intercept_tls_get_addr=0")
    with tempfile.TemporaryFile() as log:
        started = time.monotonic()
        process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=environment,
                                   start_new_session=True)
        # A blocking wait, and a timer that kills the run's group at the limit: no polling while it runs.
        killed = threading.Event()
        lock = threading.Lock()
        reaped = False

        def kill():
            with lock:
                if not reaped:
                    killed.set()
                    try:
                        os.killpg(process.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass

        timer = threading.Timer(limit, kill)
        timer.start()
        try:
            _, wait_status, usage = os.wait4(process.pid, 0)
        finally:
            with lock:
                reaped = True
            timer.cancel()
        timed_out = killed.is_set()
        process.returncode = 0  # reaped here; keeps Popen from waiting again
        seconds = time.monotonic() - started
        status = -os.WTERMSIG(wait_status) if os.WIFSIGNALED(wait_status) else os.WEXITSTATUS(wait_status)
        log.seek(0)
        text = log.read().decode("utf-8", "replace")
    return Run(status, seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, text, timed_out)


def link_bundle(base, into):
    """A bundle whose files are hard links to the base bundle's (copies where links cannot be made)."""
    for folder, _, entries in os.walk(base):
        target = os.path.join(into, os.path.relpath(folder, base))
        os.makedirs(target, exist_ok=True)
        for entry in entries:
            try:
                os.link(os.path.join(folder, entry), os.path.join(target, entry))
            except OSError:
                shutil.copyfile(os.path.join(folder, entry), os.path.join(target, entry))


def player_command(player, frames, bundle):
    return [player, "--headless", "--frames", str(frames), "--virtual-time", "--bundle", bundle]


def dump_command(tools, path):
    return [tools.data, "dump", path]


# [SECTION] Main

def parse_arguments():
    parser = argparse.ArgumentParser(prog="scripts/mutate-levels.sh", description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--count", type=int, default=200, help="mutants in all, spread evenly over the files")
    parser.add_argument("--build", default="default",
                        help="the preset whose build to run (default, asan, tsan) or a build folder")
    parser.add_argument("--seed", type=int, default=1, help="the run's seed (the same seed, the same mutants)")
    parser.add_argument("--limit", type=float, default=10.0, help="wall seconds a run may take before it is killed")
    parser.add_argument("--budget", type=float, default=2.0,
                        help="processor seconds a mutant may take beyond its unmutated level's run")
    parser.add_argument("--memory", type=float, default=2048,
                        help="megabytes of peak resident memory a run may reach (the sanitizers' own included)")
    parser.add_argument("--frames", type=int, default=30, help="frames the player runs")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2), help="runs at once")
    parser.add_argument("--out", help="the folder for findings (default: <build>/mutate-levels)")
    parser.add_argument("--level", action="append", default=[], help="only this fixture level (repeatable)")
    parser.add_argument("--kind", action="append", default=[], choices=KINDS,
                        help="only this kind of mutation (repeatable; all kinds without it)")
    parser.add_argument("--list-fields", action="store_true",
                        help="print the size fields of embedded blobs the embedded kind mutates, and stop")
    arguments = parser.parse_args()
    if arguments.count < 0 or arguments.jobs < 1 or arguments.limit <= 0 or arguments.frames < 1:
        fail("--count must be at least 0, --jobs and --frames at least 1, --limit above 0")
    presets = {"default": "build", "asan": "build-asan", "tsan": "build-tsan"}
    build = presets.get(arguments.build, arguments.build)
    arguments.build_dir = os.path.abspath(os.path.join(ROOT, build) if arguments.build in presets else build)
    return arguments


class Tools:
    def __init__(self, arguments):
        # The game's player first, then the test players that carry probe scripts some levels name.
        self.players = [os.path.join(arguments.build_dir, "tavix-player")]
        tests = os.path.join(arguments.build_dir, "tests")
        if os.path.isdir(tests):
            self.players += sorted(os.path.join(tests, entry) for entry in os.listdir(tests)
                                   if entry.startswith("tavix-player-") and
                                   os.access(os.path.join(tests, entry), os.X_OK))
        self.data = os.path.join(arguments.build_dir, "tools", "tavix-data")
        self.resources = os.path.join(arguments.build_dir, "Data", RESOURCES)
        for program in (self.players[0], self.data):
            if not os.access(program, os.X_OK):
                fail(f"{program} is not built")


class ClassLayouts:
    """Each engine class's field tree, asked of tavix-data once."""

    def __init__(self, tools):
        self.tools = tools
        self.trees = {}

    def get(self, name):
        if name not in self.trees:
            listed = subprocess.run([self.tools.data, "fields", name], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True, errors="replace")
            self.trees[name] = parse_layout(listed.stdout) if listed.returncode == 0 else []
        return self.trees[name]


def file_structure(tools, layouts, bundle, relative, limit):
    """{(level file, relative path): [SizeField]} for an asset file of the bundle and its resource file, read from
    the file's dump; empty when tavix-data does not dump it."""
    path = os.path.join(bundle, "Data", relative)
    try:
        dumped = subprocess.run(dump_command(tools, path), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                timeout=10 * limit)
        objects = json.loads(dumped.stdout)["objects"] if dumped.returncode == 0 else []
    except (subprocess.TimeoutExpired, ValueError, KeyError, TypeError):
        objects = []
    with open(path, "rb") as file:
        asset = file.read()
    resource = b""
    if os.path.isfile(path + RESOURCE_SUFFIX):
        with open(path + RESOURCE_SUFFIX, "rb") as file:
            resource = file.read()
    found = structure_fields(asset, resource, objects, layouts)
    name = os.path.basename(bundle).rsplit(".", 1)[0]
    return {(name, relative + where): ([field for field in found if field.where == where], held_classes(objects))
            for where in ("", RESOURCE_SUFFIX)}


def held_classes(objects):
    """The classes of a file's dumped objects, with "script NAME" for each script class its script assets name
    and "AnimationClip (events)" for a clip that fires events."""
    held = set()
    for entry in objects:
        fields = entry.get("fields") if isinstance(entry.get("fields"), dict) else {}
        held.add(entry.get("class"))
        if entry.get("class") == "MonoScript" and isinstance(fields.get("m_ClassName"), str):
            held.add("script " + fields["m_ClassName"])
        if entry.get("class") == "AnimationClip" and fields.get("m_Events"):
            held.add("AnimationClip (events)")
    return held


# The classes the campaign must reach, counted by the mutants of files that hold them.
COVERED_CLASSES = ("Font", "TextMesh", "GUIText", "AnimationClip (events)", "Animation", "AudioClip", "AudioSource",
                   "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "WheelCollider",
                   "HingeJoint", "FixedJoint", "SpringJoint", "CharacterJoint", "ConfigurableJoint",
                   "InteractiveCloth", "SkinnedCloth", "script TweenEngine", "NetworkView", "ProceduralMaterial",
                   "SubstanceArchive", "AssetBundle")


def classify(run, base, arguments):
    """The finding a run is, or None."""
    if run.timed_out:
        return "over-limit"
    if run.status < 0:
        return f"signal-{-run.status}"
    if run.sanitizer_report():
        return "sanitizer"
    if base is not None and run.cpu_seconds > base.cpu_seconds + arguments.budget:
        return "over-budget"
    if run.peak_kb > arguments.memory * 1024:
        return "over-memory"
    return None


def keep_finding(out, label, kind, description, run, command, bundle):
    """The finding's folder: its log, the bundle it ran (the mutant in place) and the command that repeats it."""
    folder = os.path.join(out, "findings", label)
    os.makedirs(folder, exist_ok=True)
    kept = os.path.join(folder, "bundle")
    shutil.copytree(bundle, kept, dirs_exist_ok=True)
    with open(os.path.join(folder, "log.txt"), "w") as file:
        file.write(f"finding: {kind}\nmutation: {description}\nstatus: {run.status}\n"
                   f"seconds: {run.seconds:.2f} (processor {run.cpu_seconds:.2f})\n\n{run.log}")
    with open(os.path.join(folder, "command.txt"), "w") as file:
        file.write(" ".join("'" + part.replace(bundle, kept) + "'" for part in command) + "\n")
    return folder


def main():
    arguments = parse_arguments()
    tools = Tools(arguments)
    out = os.path.abspath(arguments.out or os.path.join(arguments.build_dir, "mutate-levels"))
    shutil.rmtree(os.path.join(out, "findings"), ignore_errors=True)
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="mutate-levels-")
    try:
        return campaign(arguments, tools, out, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def campaign(arguments, tools, out, work):
    started = time.monotonic()
    levels = level_descriptions(set(arguments.level))
    if not levels:
        fail("no level found")
    bundles = {}
    players = {}
    into = os.path.join(work, "levels")
    write_metadata(tools, into)
    # The levels are built as many at once as runs go at once; what is printed keeps the levels' order.
    with ThreadPoolExecutor(arguments.jobs) as pool:
        built_levels = list(pool.map(lambda level: (level[0], build_level(tools, level[0], level[1], into)), levels))
    for name, built in built_levels:
        if isinstance(built, str):
            print(built)
        else:
            bundles[name], players[name] = built
    play = {name: (lambda bundle, name=name: player_command(players[name], arguments.frames, bundle))
            for name in bundles}
    every_target = [(name, relative) for name in sorted(bundles) for relative in mutable_files(bundles[name])]
    if not every_target:
        fail("no level file to mutate")
    # Only the levels some mutant reaches are played and read for their structure: with fewer mutants than files
    # that is a spread of the levels, not all of them. No mutants (or a listing) takes every level.
    chosen = [every_target[position] for position in mutant_targets(arguments.count, len(every_target))]
    reached = {name for name, _ in chosen} if chosen and not arguments.list_fields else set(bundles)
    targets = [target for target in every_target if target[0] in reached]
    print(f"levels played unmutated and mutated: {len(reached)} of {len(bundles)}")
    # Unmutated runs: each level must play cleanly, and its processor time is the mutants' baseline.
    bases = {}
    findings = []
    with ThreadPoolExecutor(arguments.jobs) as pool:
        homes = {name: tempfile.mkdtemp(dir=work) for name in reached}
        runs = pool.map(lambda name: (name, run_program(play[name](bundles[name]), arguments.limit,
                                                        homes[name])), sorted(reached))
        for name, run in runs:
            bases[name] = run
            kind = classify(run, None, arguments)
            if kind is not None:
                findings.append((keep_finding(out, f"{name}-unmutated-{kind}", kind, "none", run,
                                              play[name](bundles[name]), bundles[name]), kind,
                                 finding_class(run, kind), "player"))

    kinds = tuple(arguments.kind) or KINDS
    fields = {}
    held = {}
    layouts = ClassLayouts(tools)
    with ThreadPoolExecutor(arguments.jobs) as pool:
        for found in pool.map(lambda target: file_structure(tools, layouts, bundles[target[0]], target[1],
                                                            arguments.limit),
                              [target for target in targets if not target[1].endswith(RESOURCE_SUFFIX)]):
            for target, (size_fields, classes) in found.items():
                fields[target] = size_fields if "embedded" in kinds else []
                held[target] = classes
    # The embedded kind mutates the files that hold such fields; a mutant of another file it takes from them.
    embedded_targets = [target for target in targets if fields.get(target)]
    print(f"size fields of embedded blobs: {sum(len(found) for found in fields.values())} in "
          f"{len(embedded_targets)} files")
    if arguments.list_fields:
        for (name, relative), found in sorted(fields.items()):
            for field in found:
                print(f"  {name}/{relative} {field.offset} ({field.width} bytes): {field.name}")
        return 0

    def one_mutant(index):
        name, relative = chosen[index]
        rng = random.Random(f"{arguments.seed}:{index}")
        kind = kinds[rng.randrange(len(kinds))]
        if kind == "embedded" and not fields.get((name, relative)):
            if embedded_targets:
                name, relative = embedded_targets[index % len(embedded_targets)]
            else:
                kind = "count"
        with open(os.path.join(bundles[name], "Data", relative), "rb") as file:
            original = file.read()
        mutant, description = mutate(original, kind, rng, fields.get((name, relative), ()))
        folder = tempfile.mkdtemp(dir=work)
        bundle = os.path.join(folder, "bundle")
        link_bundle(bundles[name], bundle)
        target = os.path.join(bundle, "Data", relative)
        os.unlink(target)
        with open(target, "wb") as file:
            file.write(mutant)
        # A resource file is read through the asset file that owns it.
        dumped = target[:-len(".resS")] if target.endswith(".resS") else target
        results = []
        for program, command, base in (("player", play[name](bundle), bases[name]),
                                       ("dump", dump_command(tools, dumped), None)):
            run = run_program(command, arguments.limit, os.path.join(folder, "home"))
            finding = classify(run, base, arguments)
            if finding == "over-limit":
                # Hang or crawl: the same run again with five times the time.
                again = run_program(command, 5 * arguments.limit, os.path.join(folder, "home"))
                finding = "hang" if again.timed_out else "slow"
                again.first_attempt = run
                run = again
            kept = None
            if finding is not None:
                label = f"{name}-{relative.replace(os.sep, '_')}-{index}-{program}-{finding}"
                kept = keep_finding(out, label, finding, f"{kind}: {description}: {relative}", run, command, bundle)
            results.append((program, run, finding, kept))
        shutil.rmtree(folder, ignore_errors=True)
        return index, name, relative, kind, description, results

    table = {}
    levels = {}
    covered = collections.Counter()
    with ThreadPoolExecutor(arguments.jobs) as pool:
        for index, name, relative, kind, description, results in pool.map(one_mutant, range(arguments.count)):
            level = levels.setdefault(name, {"kinds": collections.Counter(), "player": collections.Counter(),
                                             "dump": collections.Counter(), "signals": 0, "sanitizer": 0,
                                             "limits": 0, "peak": 0})
            level["kinds"][kind] += 1
            covered.update(held.get((name, relative), ()))
            for program, run, finding, kept in results:
                row = table.setdefault((f"{name}/{relative}", program),
                                       {"runs": 0, "statuses": {}, "findings": 0, "seconds": 0.0, "peak": 0})
                row["runs"] += 1
                row["statuses"][run.status] = row["statuses"].get(run.status, 0) + 1
                row["seconds"] = max(row["seconds"], run.cpu_seconds)
                row["peak"] = max(row["peak"], run.peak_kb)
                level[program][run.status] += 1
                level["peak"] = max(level["peak"], run.peak_kb)
                if run.status < 0 and not run.timed_out:
                    level["signals"] += 1
                level["sanitizer"] += run.sanitizer_report()
                level["limits"] += finding in LIMIT_FINDINGS
                if finding is not None:
                    row["findings"] += 1
                    findings.append((kept, finding, finding_class(run, finding), program))
    with open(os.path.join(out, "files.txt"), "w") as file:
        print_files(table, arguments, file)
    print_table(levels, kinds, bases, findings, arguments, time.monotonic() - started)
    print("mutants of files holding: " + ", ".join(f"{name} {covered[name]}" for name in COVERED_CLASSES))
    print(f"by file and program: {os.path.join(out, 'files.txt')}")
    return 1 if findings else 0


LIMIT_FINDINGS = ("over-limit", "hang", "slow", "over-budget", "over-memory")


def status_text(status):
    """An exit status, or the name of the signal that ended the run."""
    if status >= 0:
        return str(status)
    try:
        return signal.Signals(-status).name
    except ValueError:
        return f"signal {-status}"


def sanitizer_kind(log):
    """The first sanitizer report of a log in a few words (its kind, and where for undefined behaviour)."""
    report = re.search(r"(?:ERROR|WARNING): (\w+Sanitizer): ([\w-]+)", log)
    undefined = re.search(r"([\w./-]+:\d+):\d+: runtime error: ([^\n]{0,80})", log)
    if report and (undefined is None or report.start() < undefined.start()):
        return f"{report.group(1)} {report.group(2)}"
    if undefined:
        return f"undefined behaviour at {os.path.basename(undefined.group(1))}: {undefined.group(2)}"
    return None


def finding_class(run, finding):
    """What a finding is: which time limit it hit, or which signal ended it and why, or which report it made."""
    if finding in ("hang", "slow"):
        first = run.first_attempt
        # The processor time of the killed run tells a crawl (it computed all along) from a wait or a stalled host.
        attempts = (f"; killed after {first.seconds:.1f} s with {first.cpu_seconds:.1f} s of processor time, "
                    f"the rerun {'killed' if run.timed_out else 'done'} after {run.seconds:.1f} s with "
                    f"{run.cpu_seconds:.1f} s") if first is not None else ""
        if finding == "hang":
            return f"time limit: still running at five times the wall limit (a hang){attempts}"
        return f"time limit: past the wall limit, done within five times it (slow){attempts}"
    if finding == "over-budget":
        return "time limit: processor time past the unmutated level's plus the budget"
    if finding == "over-limit":
        return "time limit: past the wall limit"
    if finding == "over-memory":
        return f"memory limit: peak resident memory {run.peak_kb / 1024:.0f} MB"
    report = sanitizer_kind(run.log)
    if finding == "sanitizer":
        return f"sanitizer report: {report}"
    name = status_text(run.status)
    if report:
        return f"{name}: after a sanitizer report ({report})"
    if -run.status == signal.SIGKILL:
        return f"{name}: killed from outside, not at the time limit (out of memory?)"
    if -run.status == signal.SIGABRT:
        reason = re.search(r"^.*(?:Assertion|terminate called|abort)[^\n]{0,100}", run.log, re.MULTILINE)
        return f"{name}: {reason.group(0).strip() if reason else 'abort without a reason in the log'}"
    if -run.status in (signal.SIGSEGV, signal.SIGBUS):
        return f"{name}: memory fault without a sanitizer report"
    if -run.status == signal.SIGFPE:
        return f"{name}: arithmetic fault"
    return f"{name}: no report in the log"


def print_files(table, arguments, file):
    print(f"mutated levels: {arguments.count} mutants, seed {arguments.seed}, build {arguments.build_dir}", file=file)
    print(f"{'file':44} {'program':7} {'runs':>5} {'max cpu s':>9} {'peak MB':>8} {'found':>5}  exit statuses",
          file=file)
    for (name, program), row in sorted(table.items()):
        statuses = " ".join(f"{status_text(status)}:{count}" for status, count in sorted(row["statuses"].items()))
        print(f"{name:44} {program:7} {row['runs']:5} {row['seconds']:9.2f} {row['peak'] / 1024:8.1f} "
              f"{row['findings']:5}  {statuses}", file=file)


def print_table(levels, kinds, bases, findings, arguments, seconds):
    """Mutants by level and kind, the exit statuses of the player and the dump, signals, sanitizer reports, time
    limits hit and peak memory; then every finding by class, and each one's folder."""
    print(f"mutated levels: {arguments.count} mutants, seed {arguments.seed}, {arguments.frames} frames, "
          f"build {arguments.build_dir}")
    header = " ".join(f"{kind[:5]:>5}" for kind in kinds)
    print(f"{'level':26} {'all':>4} {header} {'sig':>3} {'san':>3} {'lim':>3} {'peak MB':>7}  "
          f"player exits | dump exits")
    total = {"kinds": collections.Counter(), "player": collections.Counter(), "dump": collections.Counter(),
             "signals": 0, "sanitizer": 0, "limits": 0, "peak": 0}
    for name, level in sorted(levels.items()):
        for key in ("kinds", "player", "dump"):
            total[key].update(level[key])
        for key in ("signals", "sanitizer", "limits"):
            total[key] += level[key]
        total["peak"] = max(total["peak"], level["peak"])
        print_level(name, level, kinds)
    print_level("all", total, kinds)
    print(f"unmutated levels: {len(bases)}, processor seconds up to "
          f"{max((run.cpu_seconds for run in bases.values()), default=0):.2f}")
    classes = collections.Counter((program, text) for _, _, text, program in findings)
    signals = sum(1 for _, finding, _, _ in findings if finding.startswith("signal"))
    sanitizer = sum(1 for _, finding, _, _ in findings if finding == "sanitizer")
    limits = sum(1 for _, finding, _, _ in findings if finding in LIMIT_FINDINGS)
    print(f"findings: {len(findings)} (sanitizer reports {sanitizer}, signals {signals}, time and memory limits {limits}) "
          f"in {seconds:.0f} s")
    for (program, text), count in sorted(classes.items()):
        print(f"  {count:5} {program:6} {text}")
    for folder, finding, text, program in findings:
        print(f"  {finding}: {folder}")


def print_level(name, level, kinds):
    counts = " ".join(f"{level['kinds'][kind]:5}" for kind in kinds)
    exits = {program: " ".join(f"{status_text(status)}:{count}" for status, count in sorted(level[program].items()))
             for program in ("player", "dump")}
    print(f"{name:26} {sum(level['kinds'].values()):4} {counts} {level['signals']:3} {level['sanitizer']:3} "
          f"{level['limits']:3} {level['peak'] / 1024:7.1f}  {exits['player']} | {exits['dump']}")


if __name__ == "__main__":
    sys.exit(main())
