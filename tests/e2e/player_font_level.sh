#!/usr/bin/env bash
# tavix-player on a level that tavix-data builds from a hand-written description with two fonts: a static one whose
# glyph table draws from a glyph sheet made from a PNG, and a dynamic one filled from DejaVu Sans copied beside the
# description. Both classes and files load with no error line, and a TextMesh with bold and size tags draws its
# glyphs from the dynamic font's texture; the test script E2E.FontProbe asks both fonts and
# the built-in "Arial.ttf" (DejaVu Sans too) what the Font script API answers and populates a script TextGenerator
# in the built-in font; tavix-data dumps both fonts. The level's camera shows the label; run again with the
# OpenGL ES context emptied after frame 2, the presented frame is the undisturbed one, pixel for pixel: the glyph
# texture, filled by direct device updates, comes back with its glyphs. The camera's GUI layer draws a GUI texture
# over the middle of its image.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
dejavu="$4"
builtin="$5"
textShader="$6"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
cp "$fixture/mainData.json" "$fixture/glyphs.png" "$textShader" "$work/source/" &&
    cp "$dejavu" "$work/source/DejaVuSans.ttf" ||
    fail "cannot copy the description, the glyph sheet, the text shader and the font file"

classes="$("$player" --list-classes)" || fail "tavix-player --list-classes failed"
grep -qx "128 Font" <<<"$classes" || fail "the player does not register Font"
tool_classes="$("$tool" classes --ids)" || fail "tavix-data classes --ids failed"
[ "$classes" = "$tool_classes" ] || fail "the player and tavix-data register different classes"

bundle="$(level_bundle "$player" "$tool" "$work/source/mainData.json")" || exit 1
mv "$bundle" "$work/bundle" && bundle="$work/bundle"
cp "$builtin" "$builtin.resS" "$bundle/Data/" || fail "no built-in resource file at $builtin"

# The dump carries the font file's bytes: it goes to a file, not into an argument.
"$tool" dump "$bundle/Data/mainData" >"$work/dump.json" || fail "tavix-data could not dump the level"
python3 - "$work/dump.json" "$dejavu" <<'PY' || fail "the fonts are not in the level as described"
import json, os, sys
objects = {o["pathID"]: o for o in json.load(open(sys.argv[1]))["objects"]}
pixel = objects[21]
assert pixel["class"] == "Font" and pixel["classID"] == 128, pixel["class"]
fields = pixel["fields"]
assert fields["m_ConvertCase"] == 1 and fields["m_FontSize"] == 8, fields
assert [g["index"] for g in fields["m_CharacterRects"]] == [65, 66], fields["m_CharacterRects"]
assert fields["m_CharacterRects"][1]["flipped"] is True
assert fields["m_Texture"] == {"file": 0, "pathID": 20}, fields["m_Texture"]
assert fields["m_KerningValues"] == [{"first": {"first": 65, "second": 66}, "second": -1.5}], fields["m_KerningValues"]
body = objects[23]["fields"]
assert body["m_ConvertCase"] == -2 and body["m_FontSize"] == 24, body["m_ConvertCase"]
assert len(body["m_FontData"]) == os.path.getsize(sys.argv[2]), len(body["m_FontData"])
assert body["m_FontNames"] == ["DejaVu Sans"], body["m_FontNames"]
assert body["m_CharacterRects"] == [] and body["m_Ascent"] > 0 and body["m_LineSpacing"] > body["m_Ascent"], body
assert body["m_FallbackFonts"] == [{"file": 0, "pathID": 21}], body["m_FallbackFonts"]
sheet = objects[20]["fields"]
assert sheet["m_Width"] == 16 and sheet["m_Height"] == 8 and sheet["m_TextureFormat"] == 1, sheet
PY

run_bundle "$bundle" 60 --screen 160x120@1 --frames 3 --virtual-time
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -qE "\(Filename: [^)]*(text_gui|textures|shaders|render|persistence)/" <<<"$output" &&
    fail "an error line from the engine's font, texture or loading code"
grep -qE "Failed to load font|Font does not contain|Could not initialize FreeType|could not be loaded|Could not produce class" \
    <<<"$output" && fail "a line about the fonts"
# 'a' is 'A' under the static font's upper-case conversion; '{' ('z' + 1) is not converted and is absent.
expect_line "Fonts: static Pixel Glyphs dynamic False size 8 material null 65 True 97 True 66 True 67 False 123 False" \
    "the static font"
expect_line "Fonts: dynamic Body dynamic True size 24 material null 32 True 9 False 65 True" "the dynamic font"
expect_line "Fonts: builtin Arial dynamic True size 16 material Font Material 65 True" "the built-in font"
# "Hi there": 8 characters and the end position, four vertices each, on one line.
text="Hi there"
positions=$(( ${#text} + 1 ))
expect_line "TextGenerator: populated True vertices $(( positions * 4 )) characters $positions lines 1" \
    "the script text generator"
# The same frames with and without a context loss after frame 2.
run_bundle "$bundle" 60 --screen 160x120@1 --frames 4 --virtual-time --frame-clock 0.02 --screenshot "$work/kept.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
run_bundle "$bundle" 60 --screen 160x120@1 --frames 4 --virtual-time --frame-clock 0.02 \
    --lose-context-at-frame 2 --screenshot "$work/lost.png"
expect_status "$status" 0 "tavix-player with the context lost"
expect_clean_log
grep -qE "^tavix-player: the OpenGL ES context lost [0-9]+ objects after frame 2$" <<<"$output" ||
    fail "the context was not emptied after frame 2"
E2E_DIR="$(dirname "$0")" python3 - "$work/kept.png" "$work/lost.png" <<'PY' ||
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import differing, load
kept, lost = load(sys.argv[1]), load(sys.argv[2])
width, height, rows = kept
# White glyphs on black: anti-aliased edges give grey levels between the two.
levels = {row[x * 4] for row in rows for x in range(width)}
if len(levels) < 3 or max(levels) < 200:
    print(f"the undisturbed frame shows no anti-aliased glyphs (red levels {sorted(levels)[:8]})")
    sys.exit(1)
# The GUI texture: 20 x 20 pixels centred on the 160 x 120 screen, its texel (200, 40, 120) times twice the packed
# tint 128 / 255 (the shader's formula), opaque over whatever is behind it.
tint = 2 * 128 / 255
panel = tuple(min(255, round(c * tint)) for c in (200, 40, 120))
def pixel(x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])
wrong = [(x, y, pixel(x, y)) for y in range(51, 69) for x in range(71, 89)
         if max(abs(a - b) for a, b in zip(pixel(x, y), panel)) > 2]
if wrong:
    print(f"the GUI texture's square is not {panel}: {wrong[:4]}")
    sys.exit(1)
outside = [(x, y) for x, y in ((68, 60), (91, 60), (80, 48), (80, 71))
           if max(abs(a - b) for a, b in zip(pixel(x, y), panel)) <= 2]
if outside:
    print(f"the GUI texture reaches beyond its square at {outside}")
    sys.exit(1)
if kept != lost:
    changed = differing(kept, lost)
    print(f"{len(changed)} pixels differ after the context loss, first at {changed[:3]}")
    sys.exit(1)
PY
    fail "the frame after the context loss is not the undisturbed one"
echo "PASS"
