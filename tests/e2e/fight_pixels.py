"""Pictures of the fight's art in a screenshot at the content scale 1 on the 320-point-high design screen, where a
design point (x, y) is the pixel (x, 320 - y)."""


def pixel(rows, x, y):
    px, py = int(x), int(320 - y)
    return list(rows[py][px * 4:px * 4 + 3])


def near(got, colour):
    want = bytes.fromhex(colour.lstrip("#")[:6])
    return all(abs(got[i] - want[i]) <= 2 for i in range(3))


def drawn(rows, image, centre, inset):
    """The picture's background just inside its corners where its centre stands; the misses."""
    misses = []
    for fx, fy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        x = centre[0] + fx * (image["width"] / 2 - inset)
        y = centre[1] + fy * (image["height"] / 2 - inset)
        if not near(pixel(rows, x, y), image["background"]):
            misses.append((image["name"], fx, fy, pixel(rows, x, y)))
    return misses
