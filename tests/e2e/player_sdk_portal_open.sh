#!/usr/bin/env bash
# The portal on screen in tavix-player on virtual time, against the stand-in, on a 480 x 320 screen of scale 1: the
# web-view manager's first tick (20 s) loads the hidden panel, whose page script says "initialized" and answers each
# "panel-opened" with a "native-text-field" message (shown at (20, 10, 200, 30) of the page, white with a blue round
# border, at most 5 characters, the send button). The facade probe opens the portal to "profile" at its 500th update
# (25 s) and confirms the opening event, so the engine pauses.
#   open:   a tap on the field at 26 s, "abcdefg" typed at 26.5 s and return at 27 s; the screenshot at the end (28 s)
#           shows the portal's frame; the transcript the wake move, "panel-opened", the field's reports up to "abcde",
#           the keyboard's "resize" and "keyboard-size", and the submit.
#   close:  a tap on the toolbar's close button at 27.5 s: "panel-closed", the sleep move, the closed event at the
#           probe and its updates going on.
#   hidden, button: the native button on at (100, 100), shown once the SDK is ready: gone while the portal is open,
#           its image before the opening and back after the close.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed_source="$5"
settings="$6"
sdk_bundle="$7"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
group="TEAM42.com.pelladrome.shared"
clock="2027-03-01T12:00:00Z"

grep -q '"m_UserOnEvents": true}' "$description" || fail "the probe's description is not the expected one"
sed 's/"m_UserOnEvents": true}/"m_UserOnEvents": false, "m_PortalFrame": 500}/' "$description" >"$work/open.json"
sed 's/"m_UserOnEvents": true}/"m_UserOnEvents": false, "m_PortalFrame": 500, "m_NativeButton": true}/' \
    "$description" >"$work/button.json"
bundle="$(level_bundle "$player" "$tool" "$work/open.json")" || fail "no bundle"
button_bundle="$(level_bundle "$player" "$tool" "$work/button.json")" || fail "no bundle with the native button"
trap 'rm -rf "$work" "$bundle" "$button_bundle"' EXIT
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle" "$button_bundle"
for app in "$bundle" "$button_bundle"; do
    cp "$(dirname "$0")/../../content/sdk_pages/blank.html" "$(dirname "$0")/../../content/sdk_pages/error.html" \
        "$sdk_bundle"/*.png "$app/PelladromeSDK.bundle/" || fail "no SDK pages or images"
done
python3 - "$work/seed.json" <<'PY' || fail "no seed with the panel's messages"
import json, sys
seed = json.load(open(sys.argv[1]))
field = {"visible": True, "bounds": {"x": 20, "y": 10, "w": 200, "h": 30}, "max_length": 5,
         "native_send_button": True,
         "style": {"border_style": "round", "border_color": 0x0000FF, "background_color": 0xFFFFFF}}
seed["publisher"]["bridge_messages"] = [
    {"name": "initialized", "value": "{}"},
    {"name": "native-text-field", "value": json.dumps(field), "on": "panel-opened"},
]
json.dump(seed, open(sys.argv[1], "w"))
PY
# The field lies at the content's (4, 44) plus its bounds: (24, 54, 200, 30) in the window. The close button is the
# generated 44 x 44 image at the toolbar's right end: (436, 0, 44, 44).
printf '26 began 0 124 69\n26.1 ended 0 124 69\n26.5 type abcdefg\n27 return\n' >"$work/open-touches.txt"
printf '27.5 began 0 458 22\n27.6 ended 0 458 22\n' >"$work/close-touches.txt"

# run NAME BUNDLE TOUCHES QUIT [ARGS...]: one run against a fresh stand-in and data home.
run() {
    local name="$1" app="$2" touches="$3" quit="$4"
    shift 4
    rm -rf "$XDG_DATA_HOME"
    mkdir -p "$work/$name"
    start_backend "$work/$name" --seed "$work/seed.json" --clock "$clock"
    run_bundle "$app" 400 --virtual-time --frame-clock 0.05 --screen 480x320@1 --quit-at "$quit" \
        --backend "$BACKEND_URL" --touch-script "$touches" --web-transcript "$work/$name.json" \
        --screenshot "$work/$name.png" "$@" >"$work/$name.out"
    expect_status "$status" 0 "tavix-player ($name)"
    stop_backend
    cp "$BACKEND_LOG" "$work/$name.log"
    probe="$(grep '^SDK facade: ' <<<"$output")"
    echo "$probe" >"$work/$name.probe"
}

run open "$bundle" "$work/open-touches.txt" 28
PYTHONPATH="$(dirname "$0")" python3 - "$work/open.json" "$work/open.log" "$work/open.probe" "$BACKEND_URL" "$work/open.png" <<'PY' || fail "the open portal is not the expected one"
import json, re, sys
import png_rows
transcript = json.load(open(sys.argv[1]))
requests = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
probe = open(sys.argv[3]).read().splitlines()
origin = sys.argv[4]
entry = origin + "/mobile_api?api=1.3.0.0#/"
W, H, TOOLBAR, KEYBOARD = 480, 320, 44, 216

# The probe: the opening event is confirmed in the update after the open, and the updates stop there.
opened = [int(m.group(1)) for m in (re.match(r"SDK facade: frame (\d+) event PELK_API_EVENT_OPENING_PELLADROME ", l) for l in probe) if m]
assert opened and "SDK facade: frame 500 open portal" in probe, probe[-10:]
updates = [int(m.group(1)) for m in (re.match(r"SDK facade: update (\d+)$", l) for l in probe) if m]
assert max(updates) <= opened[0], (opened, updates[-3:])

# The panel's view: the wake move to "profile" is a move inside the document, which no request brings.
view = [t for t in transcript if t["view"] == transcript[0]["view"]]
wake = entry + "wake?target=profile"
assert any(t["text"] == wake for t in view), [t["text"] for t in view if "wake" in t["text"]]
assert not any("profile" in json.dumps(r) for r in requests), [r["path"] for r in requests]
evaluated = [t["text"] for t in view if t["kind"] == "evaluate"]
def messages(name):
    head, tail = "try{iosOmbrast('%s', " % name, ");}catch(e){}"
    return [json.loads(t[len(head):-len(tail)]) for t in evaluated if t.startswith(head)]
assert messages("panel-opened") == [{"foreground": True, "panel-open": True, "user-changed": False}], messages("panel-opened")
fields = messages("native-text-field")
values = [f["value"] + (" submit" if f.get("submit") else "") for f in fields]
assert values == ["", "a", "ab", "abc", "abcd", "abcde", "abcde submit"], values
assert fields[-1] == {"value": "abcde", "visible": 1, "selection_start": 5, "selection_length": 0, "submit": True}, fields[-1]
content = H - TOOLBAR - KEYBOARD
assert messages("resize") == [{"x": 0.0, "y": 0.0, "width": W - 8.0, "height": float(content), "rotated": False}], messages("resize")
assert messages("keyboard-size") == [{"width": float(W), "height": float(KEYBOARD)}], messages("keyboard-size")

# The screenshot: the portal's frame over the game, at the frames computed from the screen, the toolbar images and
# the field's bounds (the content shrunk above the keyboard).
def read_png(path):
    width, height, rows = png_rows.load(path)
    return width, height, lambda x, y: tuple(rows[y][x * 4:x * 4 + 3])
width, height, pixel = read_png(sys.argv[5])
assert (width, height) == (W, H), (width, height)
grey, red = (229, 229, 229), (166, 0, 0)
expected = {
    "toolbar background": ((100, 10), (0x1d, 0x2b, 0x53)),
    "toolbar background's line": ((100, 42), (0xff, 0xcc, 0x00)),
    "logo": ((198, 34), (0xf2, 0x8c, 0x28)),
    "logo's circle": ((208, 22), (255, 255, 255)),
    "close": ((440, 40), (0xc9, 0x2a, 0x2a)),
    "close's cross": ((458, 22), (255, 255, 255)),
    "menu, disabled": ((2, 2), (0x86, 0x8e, 0x96)),
    "left border": ((1, 200), red),
    "right border": ((W - 2, 200), red),
    "bottom border": ((240, TOOLBAR + content - 2), red),
    "content": ((240, 150), grey),
    "below the content": ((240, 300), grey),
    "the field's border": ((24, 60), (0, 0, 255)),
    "the field": ((124, 69), (255, 255, 255)),
    "right of the field": ((230, 69), grey),
}
for name, ((x, y), colour) in expected.items():
    got = pixel(x, y)
    assert all(abs(g - e) <= 2 for g, e in zip(got, colour)), (name, (x, y), got, colour)
PY

run close "$bundle" "$work/close-touches.txt" 30
python3 - "$work/close.json" "$work/close.probe" "$BACKEND_URL" <<'PY' || fail "the closed portal is not the expected one"
import json, re, sys
transcript = json.load(open(sys.argv[1]))
probe = open(sys.argv[2]).read().splitlines()
sleep = sys.argv[3] + "/mobile_api?api=1.3.0.0#/sleep"
view = [t for t in transcript if t["view"] == transcript[0]["view"]]
evaluated = [t["text"] for t in view if t["kind"] == "evaluate"]
opened = next(i for i, t in enumerate(evaluated) if t.startswith("try{iosOmbrast('panel-opened'"))
closed = next(i for i, t in enumerate(evaluated) if t.startswith("try{iosOmbrast('panel-closed'"))
assert opened < closed, evaluated[-5:]
closing = next(i for i, t in enumerate(view) if t["kind"] == "evaluate" and t["text"].startswith("try{iosOmbrast('panel-closed'"))
assert any(t["text"] == sleep for t in view[closing - 5:]), [t["text"] for t in view[closing - 5:]]
events = [(int(m.group(1)), m.group(2)) for m in (re.match(r"SDK facade: frame (\d+) event (\S+) ", l) for l in probe) if m]
names = [e for _, e in events]
assert "PELK_API_EVENT_CLOSED_PELLADROME" in names, names
at = dict((e, f) for f, e in events)["PELK_API_EVENT_CLOSED_PELLADROME"]
updates = [int(m.group(1)) for m in (re.match(r"SDK facade: update (\d+)$", l) for l in probe) if m]
assert max(updates) > at + 20, (at, updates[-3:])
PY

run hidden "$button_bundle" "$work/open-touches.txt" 28
run button "$button_bundle" "$work/close-touches.txt" 30 --screenshot-at 440:"$work/before.png"
grep -qxF "SDK facade: native button texture 32 32" "$work/button.probe" || fail "the button's texture is not its image's size"
PYTHONPATH="$(dirname "$0")" python3 - "$work/before.png" "$work/button.png" "$work/hidden.png" <<'PY' || fail "the native button is not where it should be"
import sys
import png_rows
def read_png(path):
    width, height, rows = png_rows.load(path)
    return lambda x, y: tuple(rows[y][x * 4:x * 4 + 3])
# (100, 100) in reference units of 768 x 1024 on 480 x 320: (62, 31); pelk32 is violet with a white ring.
x, y = 480 * 100 // 768, 320 * 100 // 1024
violet = (0x70, 0x48, 0xe8)
# Before the opening and after the closing it shows; while the portal is open the toolbar's background is there.
hidden = read_png(sys.argv[3])
assert hidden(x + 1, y + 1) != violet and hidden(x + 16, y + 16) != violet, (hidden(x + 1, y + 1), hidden(x + 16, y + 16))
for path in sys.argv[1:3]:
    pixel = read_png(path)
    for point, colour in (((x + 1, y + 1), violet), ((x + 16, y + 5), (255, 255, 255)), ((x + 16, y + 16), violet)):
        got = pixel(*point)
        assert all(abs(g - e) <= 2 for g, e in zip(got, colour)), (path, point, got, colour)
PY
echo "PASS"
