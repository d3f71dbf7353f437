#!/usr/bin/env bash
# A touch UI form in the player: tests/fixtures/ui_form_level holds, under the toolkit camera (one world unit a
# pixel on a 320x240 screen, the origin at the lower left), a text field with a placeholder, a password field and a
# drop-down menu of three entries cloned from an inactive template, all drawn in the block font of the toolkit text
# level (with a '*' glyph added), and a probe that logs the fields' TextChangedHandlers, the menu's selection and the
# fields' editing states. On a touch script at a fixed frame clock: a tap on the name field shows its active object
# and its cursor; a type step on the on-screen keyboard and key steps on the hardware keyboard (a backspace among
# them) type its text; a tap elsewhere ends the editing; the password field shows mask glyphs; a tap on the menu
# unfolds its entries and a tap on the second selects it; the name field emptied by backspaces and ended by a return
# shows its placeholder. Every glyph block (typed text, mask, placeholder, states, cursor, entries, label) is
# recomputed here from the description: the labels' positions, the font's glyphs and advances, and the cursor's
# place from the label's bounds as the field puts it. A replay draws the same bytes.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

# Points from the top left: world (x, 240 - y). The name field's centre (90, 200), the password field's (90, 150),
# the menu's (240, 200), its second entry's (240, 150); (160, 120) hits nothing.
cat >"$bundle/form.txt" <<'TOUCHES'
f3 began 0 90 40
f4 ended 0 90 40
f6 type AB
f8 key D
f9 key backspace
f10 key C
f14 began 0 160 120
f15 ended 0 160 120
f17 began 0 90 90
f18 ended 0 90 90
f19 key A
f20 type BD
f23 began 0 240 40
f24 ended 0 240 40
f27 began 0 240 90
f28 ended 0 240 90
f31 began 0 90 40
f32 ended 0 90 40
f33 key backspace
f34 key backspace
f35 key backspace
f36 return
TOUCHES
shots=()
for frame in 2 12 16 22 25 30 38; do
    shots+=(--screenshot-at "$frame:$bundle/f$frame.png")
done
run_bundle "$bundle" 180 --screen 320x240@1 --frames 40 --virtual-time --frame-clock 0.05 \
    --touch-script "$bundle/form.txt" "${shots[@]}"
expect_status "$status" 0 "tavix-player"
expect_clean_log
# The probe's log lines carry stack frames through the toolkit's handlers; any other line naming it is an error.
grep -v -E '^[^ ]+ \(.*\)$' <<<"$output" | grep -q "sp2d" && fail "a toolkit error line"

# The probe's lines without their frames, in order.
heard="$(grep -E '^UIForm: [0-9]+ ' <<<"$output" | sed -E 's/^UIForm: [0-9]+ //')"
expected="$(cat <<'HEARD'
selected 0 AB
name text 
name editing
name text AB
name text ABD
name text AB
name text ABC
name idle
pass text 
pass editing
pass text A
pass text ABD
pass idle
selected 1 BAD
name editing
name text AB
name text A
name text 
name idle
HEARD
)"
[ "$heard" = "$expected" ] || fail "the probe heard:
$heard
expected:
$expected"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the form is not drawn where its fields put it"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle = sys.argv[1:3]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
background = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
W, H = 320, 240
font = objects["font"]["fields"]
glyphs = dict(zip(font["glyphKeys"], font["glyphValues"]))
def glyph(c): return glyphs.get(ord(c), glyphs[0])

def local(id):
    p = objects[id + "T"]["fields"]["m_LocalPosition"]
    return [p["x"], p["y"], p["z"]]
def world(id):
    """The object's position: its local position plus its fathers'."""
    x, y, z = local(id)
    father = objects[id + "T"]["fields"].get("m_Father")
    while father:
        p = objects[father[1:]]["fields"]["m_LocalPosition"]
        x, y = x + p["x"], y + p["y"]
        father = objects[father[1:]]["fields"].get("m_Father")
    return x, y

def colour_of(id):
    c = objects[id + "S"]["fields"]["settings"]["color"]
    return [0 if c[k] <= 0 else 255 if c[k] >= 1 else int(c[k] * 255) for k in "rgb"]

def blocks(text, x, y, colour):
    """Lower-left anchored glyph blocks (x0, y0, x1, y1, colour) of the text from the pen at (x, y)."""
    out, pen = [], 0.0
    for c in text:
        g = glyph(c)
        if g["quadCorner1"]["x"] > g["quadCorner0"]["x"]:
            out.append((x + pen + g["quadCorner0"]["x"], y + g["quadCorner1"]["y"], x + pen + g["quadCorner1"]["x"],
                        y + g["quadCorner0"]["y"], colour))
        pen += g["advance"]
    return out

def label(id, text, at=None):
    x, y = world(id) if at is None else at
    return blocks(text, x, y, colour_of(id))

def extent(text):
    """Half the x span of a label's bounds: its drawn quads and its undrawn ones at the label's origin."""
    right, pen = 0.0, 0.0
    for c in text:
        g = glyph(c)
        right = max(right, pen + g["quadCorner1"]["x"])
        pen += g["advance"]
    return right / 2

def cursor(field, shown):
    """The cursor's block: at the label's local x plus 2 x (0.002 + extent) for a lower-left label."""
    assert objects[field + "TextS"]["fields"]["settings"]["anchor"] % 3 == 0
    fx, fy = world(field + "Field")
    lx = local(field + "Text")[0]
    x = fx + lx + 2 * (0.002 + extent(shown))
    return label(field + "Cursor", "C", (x, fy + local(field + "Cursor")[1]))

def state(field, name):
    return label(field + name, objects[field + name + "S"]["fields"]["settings"]["text"])

def entries(menu_texts):
    menu = objects["menuD"]["fields"]
    mx, my = world("menu")
    out = []
    for i, t in enumerate(menu_texts):
        # Entry i at local y = -buttonHeight - i x itemHeight, its x and z those of the template.
        ex = mx + local("entry")[0]
        ey = my - menu["buttonHeight"] - i * objects["entryD"]["fields"]["itemHeight"]
        tx, ty = local("entryText")[:2]
        out += blocks(t, ex + tx, ey + ty, colour_of("entryText"))
    return out

def lit(i):
    menu = objects["menuD"]["fields"]
    mx, my = world("menu")
    ey = my - menu["buttonHeight"] - i * objects["entryD"]["fields"]["itemHeight"]
    lx, ly = local("entryLit")[:2]
    return blocks("C", mx + local("entry")[0] + lx, ey + ly, colour_of("entryLit"))

def check(shot, shown, absent):
    w, h, rows = load(os.path.join(bundle, shot))
    assert (w, h) == (W, H), (shot, w, h)
    def at(x, y): return list(rows[y][4 * x:4 * x + 3])
    def near(a, b, tol): return all(abs(p - q) <= tol for p, q in zip(a, b))
    covered = set()
    for (x0, y0, x1, y1, colour) in shown:
        # A pixel is drawn when its centre lies inside the block.
        c0, c1, r0, r1 = round(x0), round(x1), H - round(y1), H - round(y0)
        for row in range(r0, r1):
            for col in range(c0, c1):
                covered.add((col, row))
                assert near(at(col, row), colour, 3), (shot, "block", x0, y0, col, row, at(col, row), colour)
    for (x0, y0, x1, y1, _) in absent:
        for row in range(H - round(y1), H - round(y0)):
            for col in range(round(x0), round(x1)):
                if (col, row) not in covered:
                    assert near(at(col, row), background, 2), (shot, "not drawn", x0, y0, col, row, at(col, row))

menu_texts = objects["menuD"]["fields"]["initialEntries"]
idle_form = state("name", "Idle") + state("pass", "Idle")
# Before any tap: both placeholders, both idle objects, the first entry's text on the menu, no entries.
check("f2.png", label("nameHint", "DAD") + label("passHint", "CC") + idle_form + label("menuLabel", menu_texts[0]),
      state("name", "Active") + cursor("name", "") + entries(menu_texts))
# Editing the name: its typed text, the active object and the cursor after the text; the placeholder gone.
check("f12.png", label("nameText", "ABC") + state("name", "Active") + cursor("name", "ABC") + state("pass", "Idle"),
      state("name", "Idle") + label("nameHint", "DAD"))
# Ended by a tap elsewhere: the text stays, the cursor and the active object go.
check("f16.png", label("nameText", "ABC") + idle_form, state("name", "Active") + cursor("name", "ABC"))
# The password field shows a mask glyph per character, not the typed ones.
check("f22.png", label("passText", "***") + state("pass", "Active") + cursor("pass", "***"),
      label("passText", "ABD") + state("pass", "Idle") + label("passHint", "CC"))
# The menu's press unfolded the column below it with the selected entry lit; the password field's editing ended.
check("f25.png", entries(menu_texts) + lit(0) + label("passText", "***") + idle_form, lit(1) + lit(2) +
      state("pass", "Active") + cursor("pass", "***"))
# The second entry's tap selected it and folded the column.
check("f30.png", label("menuLabel", menu_texts[1]), entries(menu_texts) + lit(0) + lit(1))
# Emptied by backspaces and ended by the keyboard's return: the placeholder is back.
check("f38.png", label("nameHint", "DAD") + idle_form, state("name", "Active") + cursor("name", "") +
      label("nameText", "ABC"))
PY

# Replayed on the same virtual time, the form draws the same bytes.
first_output="$output"
replay=()
for frame in 2 12 16 22 25 30 38; do
    replay+=(--screenshot-at "$frame:$bundle/again$frame.png")
done
run_bundle "$bundle" 180 --screen 320x240@1 --frames 40 --virtual-time --frame-clock 0.05 \
    --touch-script "$bundle/form.txt" "${replay[@]}" >/dev/null
expect_status "$status" 0 "tavix-player (replay)"
for frame in 2 12 16 22 25 30 38; do
    cmp -s "$bundle/f$frame.png" "$bundle/again$frame.png" || fail "frame $frame differs on the replay"
done
[ "$(grep -E '^UIForm: ' <<<"$output")" = "$(grep -E '^UIForm: ' <<<"$first_output")" ] ||
    fail "the replay's probe heard otherwise"
