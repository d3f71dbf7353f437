"""The rows of an 8-bit RGBA PNG (as the player's screenshots are), top row first, for the e2e pixel checks; and
flat-colour images for the fixtures' sprites."""
import struct
import sys
import zlib


def load(path):
    """(width, height, rows): each row a bytearray of width * 4 channel bytes."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    width = height = 0
    idat, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 6):
                sys.exit(f"{path}: bit depth {depth}, colour type {colour}")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, previous, at = zlib.decompress(idat), width * 4, [], bytearray(width * 4), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def write_flat(path, size, rgba):
    """An 8-bit RGBA PNG of size (width, height) in the one colour rgba."""
    raw = b"".join(b"\0" + bytes(rgba) * size[0] for _ in range(size[1]))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size[0], size[1], 8, 6, 0, 0, 0)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
                           chunk(b"IEND", b""))


def differing(first, second):
    """The (x, y) of every pixel whose four channels differ between two loaded images of one size."""
    width, height, rows = first
    other = second[2]
    return [(x, y) for y in range(height) for x in range(width)
            if rows[y][x * 4:x * 4 + 4] != other[y][x * 4:x * 4 + 4]]


def checker_cases(left, bottom, cell, first, second):
    """Where a 2 x 2 checker drawn with its bottom-left cell at pixel (left, bottom) (bottom the row below the
    cell) must show which colour: first in the cells whose column + row is even, second in the others, sampled
    3 pixels inside every cell edge and in the middle."""
    cases = []
    for column in range(2):
        for row in range(2):
            want = first if (column + row) % 2 == 0 else second
            cell_left, cell_bottom = left + cell * column, bottom - cell * row
            for dx in (3, cell // 2, cell - 4):
                for dy in (3, cell // 2, cell - 4):
                    cases.append(((cell_left + dx, cell_bottom - 1 - dy), want))
    return cases


def check_pixels(rows, cases, tolerance=2):
    """Exits with the first unexpected pixels when a case's colour is off by more than the tolerance."""
    def pixel(x, y):
        return tuple(rows[y][x * 4:x * 4 + 3])
    bad = [(where, pixel(*where), want) for where, want in cases
           if max(abs(p - w) for p, w in zip(pixel(*where), want)) > tolerance]
    if bad:
        print("unexpected pixels (where, got, want):", bad[:8])
        sys.exit(1)


def check_world_pixels(path, cases, pixels_per_unit=15, origin=(80, 60), tolerance=2):
    """Exits with the wrong ones listed unless every ((x, y), (r, g, b)) case holds: the world point (x, y) seen by an
    orthographic camera along +z, pixels_per_unit pixels per unit with world (0, 0) at the origin pixel, is within
    tolerance of the colour in every channel."""
    _, _, rows = load(path)

    def pixel(wx, wy):
        x, y = int(origin[0] + pixels_per_unit * wx), int(origin[1] - pixels_per_unit * wy)
        return tuple(rows[y][x * 4:x * 4 + 3])

    bad = [(where, pixel(*where), want) for where, want in cases
           if max(abs(p - w) for p, w in zip(pixel(*where), want)) > tolerance]
    if bad:
        print("wrong pixels:", bad)
        sys.exit(1)
