"""The pixels a text mesh draws with a font the content build baked: the font's glyph table and sheet read from a
`tavix-data dump` of the built assets file (the sheet's pixels from its streamed side file), laid out by the text
mesh's rules for one line (the advances and kerning pairs, the anchor's offsets snapped down to the font's snap unit)
and sampled from the sheet as the point-filtered font material does. A screenshot's region is compared with the
expected text's coverage: no covered pixel is darker than the text over black, and between two screenshots over the same
background the pixels differ exactly where the two texts' coverages do, so texts whose glyphs hold as much ink
("01:30" and "01:29") still differ."""
import json
import math
import os


class BakedFont:
    """The font of the sp2dFontData component on the game object NAME in the dump DUMP of the assets file in DATA."""

    def __init__(self, dump, data, name):
        objects = json.load(open(dump))["objects"]
        by_id = {o["pathID"]: o for o in objects}
        found = [o["fields"] for o in objects if "glyphs" in o.get("fields", {})
                 and by_id[o["fields"]["m_GameObject"]["pathID"]]["fields"]["m_Name"] == name]
        assert len(found) == 1, (name, len(found))
        font = found[0]
        self.glyphs, self.line_height, self.version = font["glyphs"], font["lineHeight"], font["version"]
        self.snap = font["snapUnit"]
        self.kerning = {(k["first"], k["second"]): k["amount"] for k in reversed(font["kerningPairs"])}
        material = by_id[font["material"]["pathID"]]["fields"]
        texture = next(e["second"]["m_Texture"] for e in material["m_SavedProperties"]["m_TexEnvs"]
                       if e["first"]["name"] == "_MainTex")
        sheet = by_id[texture["pathID"]]["fields"]
        # RGBA32, point filtered, rows from v = 0 up.
        assert sheet["m_TextureFormat"] == 4 and sheet["m_TextureSettings"]["m_FilterMode"] == 0, sheet["m_Name"]
        self.width, self.height = sheet["m_Width"], sheet["m_Height"]
        image = sheet["image data"]
        with open(os.path.join(data, image["file"]), "rb") as side:
            side.seek(image["offset"])
            self.pixels = side.read(image["size"])
        assert len(self.pixels) == 4 * self.width * self.height, sheet["m_Name"]

    def glyph(self, ch):
        return self.glyphs[ord(ch)] if ord(ch) < len(self.glyphs) else self.glyphs[0]

    def kern(self, text, i):
        return self.kerning.get((ord(text[i]), ord(text[i + 1])), 0) if i < len(text) - 1 else 0

    def coverage(self, text, x, y, scale=(1, 1), per_unit=2):
        """{(px, py): alpha} of the screen pixels (per_unit a design unit, y up) the middle-centre anchored line
        TEXT at design point (x, y) covers, and the line's box (x0, y0, x1, y1) in pixels."""
        sx, sy = scale
        line = sum(self.glyph(c)["advance"] * sx + self.kern(text, i) * sx for i, c in enumerate(text))
        left, base = -0.5 * line, -0.5 * -self.line_height * sy - self.line_height * sy
        if self.version >= 2:
            left = self.snap["x"] * sx * math.floor(left / (self.snap["x"] * sx)) if self.snap["x"] else left
            base = self.snap["y"] * sy * math.floor(base / (self.snap["y"] * sy)) if self.snap["y"] else base
        left, base = x + left, y + base
        out, pen, top, bottom = {}, 0.0, base, base
        for i, c in enumerate(text):
            g = self.glyph(c)
            c0, c1, a, b = g["quadCorner0"], g["quadCorner1"], g["uvCorner0"], g["uvCorner1"]
            assert not g["uvRotated"], c
            x0, x1 = left + pen + c0["x"] * sx, left + pen + c1["x"] * sx
            y0, y1 = base + c1["y"] * sy, base + c0["y"] * sy
            top, bottom = max(top, y1), min(bottom, y0)
            for py in range(math.floor(per_unit * y0), math.ceil(per_unit * y1)):
                for px in range(math.floor(per_unit * x0), math.ceil(per_unit * x1)):
                    # The pixel's centre sampled from the sheet by its place in the quad.
                    u = a["x"] + ((px + 0.5) / per_unit - x0) / (x1 - x0) * (b["x"] - a["x"])
                    v = b["y"] + ((py + 0.5) / per_unit - y0) / (y1 - y0) * (a["y"] - b["y"])
                    column = min(self.width - 1, max(0, int(u * self.width)))
                    row = min(self.height - 1, max(0, int(v * self.height)))
                    alpha = self.pixels[4 * (row * self.width + column) + 3]
                    out[(px, py)] = max(out.get((px, py), 0), alpha)
            pen += g["advance"] * sx + self.kern(text, i) * sx
        box = (math.floor(per_unit * left), math.floor(per_unit * bottom), math.ceil(per_unit * (left + line)),
               math.ceil(per_unit * top))
        return out, box

    def ink_missing(self, at, text, x, y, colour=(255, 255, 255), per_unit=2, tolerance=12):
        """The pixels the line TEXT covers that are darker than COLOUR at their coverage over black, in the
        screenshot (AT(px, py), y up): the text is drawn over a background the check does not know, and no
        background makes a covered pixel darker than that."""
        cover, _ = self.coverage(text, x, y, per_unit=per_unit)
        return [p for p, a in cover.items() if any(g < c * a / 255.0 - tolerance for g, c in zip(at(*p), colour))]

    def change_misfits(self, at_before, at_after, before, after, x, y, colour=(255, 255, 255), per_unit=2,
                       tolerance=12):
        """The pixels of the line's box where two screenshots over the same background do not differ as the line
        BEFORE drawn in the first and AFTER in the second do: where the two coverages agree the pixels are the same;
        where one leaves the pixel clear, that shot shows the background and the other the text over it."""
        first, (x0, y0, x1, y1) = self.coverage(before, x, y, per_unit=per_unit)
        second, box = self.coverage(after, x, y, per_unit=per_unit)
        x0, y0, x1, y1 = min(x0, box[0]), min(y0, box[1]), max(x1, box[2]), max(y1, box[3])
        near = lambda p, q: all(abs(a - b) <= tolerance for a, b in zip(p, q))  # noqa: E731
        over = lambda back, a: [b + (c - b) * a / 255.0 for b, c in zip(back, colour)]  # noqa: E731
        misfits = []
        for py in range(y0 - 1, y1 + 1):
            for px in range(x0 - 1, x1 + 1):
                a, b = first.get((px, py), 0), second.get((px, py), 0)
                g, h = at_before(px, py), at_after(px, py)
                if a == b:
                    fits = near(g, h)
                elif b == 0:
                    fits = near(g, over(h, a))
                elif a == 0:
                    fits = near(h, over(g, b))
                elif a == 255 or b == 255:
                    fits = (a != 255 or near(g, colour)) and (b != 255 or near(h, colour))
                else:
                    # Both partly covered: the background solved from the shot of the thinner cover (the other's
                    # division would magnify the shot's rounding), the other shot its text over that background.
                    (p, u), (q, v) = sorted(((g, a), (h, b)), key=lambda shot: shot[1])
                    back = [min(255.0, max(0.0, (e - c * u / 255.0) / (1 - u / 255.0))) for e, c in zip(p, colour)]
                    fits = all(abs(e - w) <= 2 * tolerance for e, w in zip(q, over(back, v)))
                if not fits:
                    misfits.append((px, py))
        return misfits
