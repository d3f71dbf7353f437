#!/usr/bin/env bash
# Toolkit text meshes in the player: tests/fixtures/toolkit_text_level holds a toolkit camera (design size 320 x 240,
# so on a 320x240 screen one world unit is one pixel with the origin at the lower-left corner), a block font whose
# glyphs are solid blocks of distinct widths, its packed twin and its gradient twin, and six texts: upper left with a
# colour code under a tint, middle centre with kerning and a top-to-bottom colour pair, lower right wrapped onto two
# lines, lower left in the packed font, one in the gradient font whose code picks the second gradient, and one that a
# tap shortens. Every glyph's block is recomputed here from the description by the layout rules (measure, the
# anchor's baseline and line offsets, pen advances, kerning, the wrap) and must hold the colour the tint, the codes
# and the gradient give, with the background on the pixels around it.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

frames=(--screen 320x240@1 --frames 4 --virtual-time --frame-clock 0.05)
run_bundle "$bundle" 120 "${frames[@]}" --screenshot "$bundle/still.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "sp2d" <<<"$output" && fail "a toolkit error line"
grep -q "TextTap" <<<"$output" && fail "a text changed without a tap"

# Points from the top-left: a tap anywhere gives the last text its shorter one, whose colour code turns its second
# glyph red under the text's yellow tint as soon as the text is rebuilt.
cat >"$bundle/tap.txt" <<'TOUCHES'
f1 began 0 300 200
f2 ended 0 300 200
TOUCHES
run_bundle "$bundle" 120 "${frames[@]}" --touch-script "$bundle/tap.txt" --screenshot "$bundle/tapped.png"
expect_status "$status" 0 "tavix-player (a tap)"
expect_clean_log
expect_line "TextTap: D^cf00fC drawn 2" "the tap"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the texts are not where the layout rules put them"
import json, math, os, re, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle = sys.argv[1:3]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
camera = objects["camC"]["fields"]
background = [round(camera["m_BackGroundColor"][c] * 255) for c in "rgb"]
toolkit = objects["camS"]["fields"]
assert (toolkit["nativeWidth"], toolkit["nativeHeight"]) == (320, 240)
W, H = 320, 240

class Font:
    def __init__(self, fields):
        self.f = fields
        if fields.get("useDictionary"):
            self.table = dict(zip(fields["glyphKeys"], fields["glyphValues"]))
        else:
            self.table = dict(enumerate(fields["glyphs"]))
    def code(self, c):
        return c if c in self.table else 0
    def glyph(self, c):
        return self.table[self.code(c)]

fonts = {"@font": Font(objects["font"]["fields"]), "@packed": Font(objects["packed"]["fields"]),
         "@gradientFont": Font(objects["gradientFont"]["fields"])}
gradient_w, _, gradient_rows = load(os.path.join(fixture, objects["gradientSheet"]["image"]))
STYLE = {"c": 5, "C": 9, "g": 9, "G": 17}

def byte(v): return 0 if v <= 0 else 255 if v >= 1 else int(v * 255)
def color32(c): return [byte(c[k]) for k in "rgba"]

def wrap(s, text, font):
    unit = font.f["snapUnit"]
    if not s["formatting"] or s["wordWrapWidth"] == 0:
        return text
    limit, sx = unit["x"] * s["wordWrapWidth"], s["scale"]["x"]
    out, line, brk_w, brk_out, brk_src, i = [], 0.0, 0.0, -1, -1, 0
    while i < len(text):
        ch = ord(text[i])
        g = font.glyph(ch)
        t = ch if ch == ord("^") else font.code(ch)
        if t == 32:
            line += g["advance"] * sx; brk_out, brk_w, brk_src = len(out), line, i; out.append(chr(t))
        elif t == 10:
            brk_out, line, brk_w, brk_src = len(out), 0.0, 0.0, i; out.append(chr(t))
        elif line + g["quadCorner1"]["x"] * sx > limit:
            if brk_w > 0:
                del out[brk_out + 1:]; out.append("\n"); brk_w = line = 0.0; i = brk_src
            else:
                out.append("\n"); line = g["advance"] * sx; out.append(chr(t))
        else:
            line += g["advance"] * sx; out.append(chr(t))
        i += 1
    return "".join(out)

def layout(text_id):
    """World blocks (x0, y0, x1, y1, top colour, bottom colour) of the text's drawn glyphs."""
    s = objects[text_id + "S"]["fields"]["settings"]
    pos = objects[text_id + "T"]["fields"]["m_LocalPosition"]
    font = fonts[s["font"]]
    text = wrap(s, s["text"], font)
    styled, sx, sy = s["inlineStyling"], s["scale"]["x"], s["scale"]["y"]
    lh = (font.f["lineHeight"] + s["lineSpacing"]) * sy
    pairs = {(p["first"], p["second"]): p["amount"] for p in reversed(font.f["kerningPairs"])} if s["kerning"] else {}
    def kern(i): return pairs.get((ord(text[i]), ord(text[i + 1])), 0) * sx if i + 1 < len(text) else 0
    def advance(c): return (font.glyph(c)["advance"] + s["spacing"]) * sx
    # Measure: raw line feeds break; codes take no width.
    widths, width, i = [], 0.0, 0
    while i < len(text):
        c = text[i]
        if c == "\n":
            widths.append(width); width = 0.0; i += 1; continue
        if styled and c == "^" and i + 1 < len(text):
            i += 1 + STYLE.get(text[i + 1], 0); continue
        width += advance(ord(c)) + kern(i); i += 1
    widths.append(width)
    height = -lh * len(widths)
    anchor, snap = s["anchor"], font.f["version"] >= 2
    unit = font.f["snapUnit"]
    if anchor in (6, 7, 8): y0 = -height - lh
    elif anchor in (3, 4, 5):
        y0 = -0.5 * height - lh
        if snap: y0 = unit["y"] * sy * math.floor(y0 / (unit["y"] * sy))
    else: y0 = -lh
    def offset(w):
        if anchor % 3 == 2: return -w
        if anchor % 3 == 1:
            x = -0.5 * w
            return unit["x"] * sx * math.floor(x / (unit["x"] * sx)) if snap else x
        return 0.0
    tint_top = color32(s["color"]); tint_bottom = color32(s["color2"] if s["useGradient"] else s["color"])
    top = bottom = [255, 255, 255, 255]
    slot = s["textureGradient"]
    blocks, line, pen, i = [], 0, 0.0, 0
    while i < len(text):
        c = text[i]
        if font.code(ord(c)) == 10:
            line += 1; pen = 0.0; i += 1; continue
        if styled and c == "^":
            code = text[i + 1]
            if code.isdigit():
                slot = int(code); i += 2; continue
            assert code == "c", "the fixture uses one-colour codes and gradient slots only"
            top = bottom = [int(d, 16) * 17 for d in text[i + 2:i + 6]]
            i += 6; continue
        g = font.glyph(ord(c))
        x = pos["x"] + pen + offset(widths[line])
        y = pos["y"] + y0 - line * lh
        if g["quadCorner1"]["x"] > g["quadCorner0"]["x"]:
            if font.f.get("isPacked"):
                shown = [[255, 255, 255], [255, 255, 255]]
            elif font.f.get("gradientTextures"):
                # The gradient texel under the glyph's second uvs, moved by the slot; the four are alike here.
                u = g["gradientUvs"][0]["x"] + slot / max(font.f["gradientCount"], 1)
                texel = list(gradient_rows[0][4 * int(u * gradient_w):4 * int(u * gradient_w) + 3])
                shown = [[t * k // 255 for t, k in zip(texel, tint_top)], [t * k // 255 for t, k in zip(texel, tint_bottom)]]
            else:
                shown = [[u * k // 255 for u, k in zip(top, tint_top)][:3], [u * k // 255 for u, k in zip(bottom, tint_bottom)][:3]]
            blocks.append((x + g["quadCorner0"]["x"] * sx, y + g["quadCorner1"]["y"] * sy,
                           x + g["quadCorner1"]["x"] * sx, y + g["quadCorner0"]["y"] * sy, shown[0], shown[1], c))
        pen += advance(ord(c)) + kern(i); i += 1
    return blocks

def check(shot, texts, absent=()):
    w, h, rows = load(os.path.join(bundle, shot))
    assert (w, h) == (W, H), (shot, w, h)
    def at(x, y): return list(rows[y][4 * x:4 * x + 3])
    def near(a, b, tol): return all(abs(p - q) <= tol for p, q in zip(a, b))
    count = 0
    for text_id in texts:
        for (x0, y0, x1, y1, top, bottom, c) in layout(text_id):
            assert all(v == int(v) for v in (x0, y0, x1, y1)), (text_id, c, "blocks on whole pixels")
            x0, y0, x1, y1 = int(x0), int(y0), int(x1), int(y1)
            for row in range(H - y1, H - y0):
                # The vertex colours run from the top edge to the bottom edge; a pixel takes them at its centre.
                t = (row + 0.5 - (H - y1)) / (y1 - y0)
                want = [a + (b - a) * t for a, b in zip(top, bottom)]
                for col in range(x0, x1):
                    assert near(at(col, row), want, 3), (shot, text_id, c, col, row, at(col, row), want)
            for col in range(x0 - 1, x1 + 1):
                for row in (H - y1 - 1, H - y0):
                    assert near(at(col, row), background, 2), (shot, text_id, c, "outside", col, row, at(col, row))
            for row in range(H - y1, H - y0):
                for col in (x0 - 1, x1):
                    assert near(at(col, row), background, 2), (shot, text_id, c, "outside", col, row, at(col, row))
            count += 1
    for (x0, y0, x1, y1) in absent:
        for row in range(H - y1, H - y0):
            for col in range(x0, x1):
                assert near(at(col, row), background, 2), (shot, "gone", col, row, at(col, row))
    return count

texts = ["upperLeft", "middle", "lowerRight", "packedText", "tap", "gradientText"]
drawn = check("still.png", texts)
assert drawn == 4 + 3 + 4 + 2 + 4 + 2, drawn
assert [b[4] for b in layout("gradientText")] == [[255, 0, 0], [0, 255, 0]], "the slot code picks the second gradient"
# The tap: the text's new glyphs drawn in the new code's colours, the old text's last two gone.
old = [b[:4] for b in layout("tap")][2:]
objects["tapS"]["fields"]["settings"]["text"] = objects["probe"]["fields"]["m_NewText"]
check("tapped.png", texts, absent=[tuple(int(v) for v in b) for b in old])
print("checked", drawn, "glyph blocks, and the tapped text")
PY
echo "PASS"
