#!/usr/bin/env python3
"""Writes the seeds of fuzz_FontReader into corpus/FontReader: stored Font objects (the stream form of the Font
class) whose m_FontData is a tiny TrueType font made here (glyphs for 'A' and 'B', a name table, bold or plain),
a TrueType collection of two of them, and a static font with a glyph table.

  python3 text_gui/fuzz/MakeFontSeeds.py
"""
import os
import struct


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def name_table(family, style):
    records = [(1, family), (2, style), (4, family + " " + style)]
    strings = b""
    entries = b""
    for name_id, text in records:
        encoded = text.encode("utf-16-be")
        entries += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    return struct.pack(">HHH", 0, len(records), 6 + 12 * len(records)) + entries + strings


def square_glyph(x0, y0, x1, y1):
    # One closed contour of four on-curve points, coordinates as words.
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    data = struct.pack(">hhhhh", 1, x0, y0, x1, y1) + struct.pack(">H", 3) + struct.pack(">H", 0)
    data += bytes([1] * 4)
    previous = 0
    for x, _ in points:
        data += struct.pack(">h", x - previous)
        previous = x
    previous = 0
    for _, y in points:
        data += struct.pack(">h", y - previous)
        previous = y
    return data + b"\0" * (-len(data) % 4)


def tiny_font(family, style, bold):
    glyphs = [b"", square_glyph(100, 0, 900, 1400), square_glyph(200, 0, 800, 1000)]
    offsets = [0]
    for glyph in glyphs:
        offsets.append(offsets[-1] + len(glyph))
    tables = {
        b"head": struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 2048, 0, 0,
                             0, 0, 900, 1400, 1 if bold else 0, 8, 2, 1, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 1638, -410, 0, 1000, 0, 0, 900, 1, 0, 0, 0, 0, 0,
                             0, 0, 3),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 3, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        b"hmtx": struct.pack(">HhHhHh", 500, 0, 1000, 100, 900, 200),
        b"loca": struct.pack(">%dI" % len(offsets), *offsets),
        b"glyf": b"".join(glyphs),
        b"name": name_table(family, style),
        b"post": struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0),
        b"OS/2": struct.pack(">HhHHHhhhhhhhhhhh10sIIII4sHHHhhhHH", 1, 500, 700 if bold else 400, 5,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 300, 0, b"\0" * 10, 0, 0, 0, 0, b"TVIX",
                             0x20 if bold else 0x40, 0x41, 0x42, 1638, -410, 0, 1638, 410),
    }
    # cmap format 4: 'A' and 'B' to glyphs 1 and 2.
    segments = [(0x41, 0x42, -0x40), (0xFFFF, 0xFFFF, 1)]
    seg_count = len(segments)
    sub = struct.pack(">HHHHHHH", 4, 0, 0, seg_count * 2, 4, 1, 0)
    sub += b"".join(struct.pack(">H", end) for _, end, _ in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", start) for start, _, _ in segments)
    sub += b"".join(struct.pack(">h", delta) for _, _, delta in segments)
    sub += b"\0\0" * seg_count
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    tags = sorted(tables)
    header = struct.pack(">IHHHH", 0x00010000, len(tags), 128, 7, len(tags) * 16 - 128)
    offset = len(header) + 16 * len(tags)
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return header + directory + body


def collection(fonts):
    # Each font's table offsets are taken from the collection's start.
    header_size = 12 + 4 * len(fonts)
    out = b""
    starts = []
    for font in fonts:
        starts.append(header_size + len(out))
        count = struct.unpack(">H", font[4:6])[0]
        shift = starts[-1]
        directory = bytearray(font[:12 + 16 * count])
        for i in range(count):
            at = 12 + 16 * i + 8
            struct.pack_into(">I", directory, at, struct.unpack(">I", font[at:at + 4])[0] + shift)
        out += bytes(directory) + font[12 + 16 * count:]
    return struct.pack(">4sII", b"ttcf", 0x00010000, len(fonts)) + b"".join(struct.pack(">I", s) for s in starts) + out


def stored_font(name, font_data, convert_case=-2, glyphs=(), names=()):
    def string(text):
        data = text.encode()
        return struct.pack("<i", len(data)) + data + b"\0" * (-len(data) % 4)
    out = string(name)
    out += struct.pack("<iffiii", 0, 1.0, 18.0, 1, 0, convert_case)
    out += struct.pack("<ii", 0, 0)
    out += struct.pack("<i", len(glyphs))
    for index, width in glyphs:
        out += struct.pack("<I4f4ff", index, 0, 0, 0.5, 1, 0, 0, 8, -8, width) + b"\0\0\0\0"
    out += struct.pack("<ii", 0, 0)
    out += struct.pack("<i", 1) + struct.pack("<HHf", 65, 66, -1.0)
    out += struct.pack("<f", 0.1)
    out += struct.pack("<i", len(font_data)) + font_data + b"\0" * (-len(font_data) % 4)
    out += struct.pack("<ffI", 16.0, 12.0, 0)
    out += struct.pack("<i", len(names)) + b"".join(string(n) for n in names)
    out += struct.pack("<i", 0)
    out += struct.pack("<i", 0)
    return out


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "FontReader")
    os.makedirs(folder, exist_ok=True)
    plain = tiny_font("Fuzz Sans", "Regular", False)
    bold = tiny_font("Fuzz Sans", "Bold", True)
    seeds = {
        "dynamic-regular.bin": stored_font("Fuzz", plain, names=["Fuzz Sans"]),
        "dynamic-bold-no-names.bin": stored_font("Fuzz Bold", bold),
        "dynamic-collection.bin": stored_font("Fuzz Pair", collection([plain, bold]), names=["Other"]),
        "static.bin": stored_font("Static", b"", convert_case=1, glyphs=[(65, 9.0), (0xFFFFFFFF, 5.0), (300, 4.0)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
