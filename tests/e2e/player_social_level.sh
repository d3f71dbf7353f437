#!/usr/bin/env bash
# The social network's client in the player: tests/fixtures/social_level holds a probe that makes every ready-made
# call of the client one after another and the two event loggers; --backend points the client's API and image
# addresses at the test server, whose social routes answer from the fixture's answers folder and record each
# request; the fixture's message file delivers a token and one callback of each kind to the two managers. Checked
# here, each from the fixture's files and the registry: every recorded request's method, path, query and form in
# order (the user's token on requests for the API only, the exchanged token on the later ones), every completion
# the probe logs, the loggers' lines in order (none for the first token event, credentials masked in the JSON
# payloads), the image failures' lines, and no token or secret anywhere in the log.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"
names="$(cd "$(dirname "$0")/../.." && pwd)/game/names/ServiceNames.h"

bundle="$(make_bundle "$player" "$data")" || exit 1
files="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$bundle" "$files"' EXIT
copy_builtin_resources "$bundle" "$resources"
start_http_server --files "$files" --social "$fixture/answers"

run_bundle "$bundle" 120 --screen 320x240@1 --virtual-time --frame-clock 0.05 --frames 400 \
    --date 2030-01-01T00:00:00Z --backend "http://127.0.0.1:$http_server_port" \
    --script-messages "$fixture/messages.txt" --screenshot "$files/last.png" >/dev/null
expect_status "$status" 0 "tavix-player"
expect_clean_log
printf '%s\n' "$output" >"$files/player.log"

python3 - "$fixture" "$names" "$files/social.log" "$files/player.log" <<'PY' || fail "the social client differs from its description"
import datetime, json, os, re, sys, urllib.parse

fixture, names_header, record_path, log_path = sys.argv[1:5]
texts = dict(re.findall(r'TEXT\((\w+),\s*"((?:[^"\\]|\\.)*)"', open(names_header).read()))
def T(name): return texts[name].encode().decode("unicode_escape")
def answer(name): return open(os.path.join(fixture, "answers", name)).read()
messages = [line.split("\t") for line in open(os.path.join(fixture, "messages.txt")).read().splitlines()
            if line and not line.startswith("#")]
probe = next(o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"] if o.get("id") == "probeB")
client_id, secret = probe["fields"]["m_ClientId"], probe["fields"]["m_ClientSecret"]
user_token = messages[0][4]
assert messages[0][2] == T("SessionCallbackToken")
exchanged = dict(urllib.parse.parse_qsl(answer("token_exchange.txt")))
new_token = exchanged[T("AccessTokenKey")]
records = [json.loads(line) for line in open(record_path)]
log = open(log_path, encoding="utf-8", errors="replace").read()
lines = log.splitlines()

# The requests in the probe's order; the token goes along on requests for the API, never to the foreign host's.
tok = T("AccessTokenKey")
def api(path): return "/" + path
def q(*pairs): return [list(p) for p in pairs]
posts = [T("PostKeyA"), T("PostKeyB"), T("PostKeyC"), T("PostKeyD"), T("PostKeyE")]
expected = [
    ("POST", api(T("PostPath")), [], q((posts[0], "one"), (tok, user_token))),
    ("POST", api(T("PostPath")), [], q((posts[0], "a b"), (posts[1], "c&d"), (posts[2], "e=f"), (tok, user_token))),
    ("POST", api(T("PostPath")), [], q(*zip(posts, "12345"), (tok, user_token))),
    ("POST", api(T("TwoTextPostPath")), [], q((posts[3], "friend-7"), (posts[0], "hello"), (tok, user_token))),
    ("POST", "/elsewhere/notes", [], q((posts[3], "friend-8"), (posts[0], "away"))),
    ("GET", api(T("SessionRecordPath")), q((tok, user_token)), []),
    ("GET", api(T("SecondRecordPath")), q((tok, user_token)), []),
    ("GET", api(T("TokenPath")), q((T("ClientIdKey"), client_id), (T("ClientSecretKey"), secret),
                                   (T("GrantTypeKey"), T("TokenExchangeGrant")), (T("TokenExchangeGrant"), user_token),
                                   (tok, user_token)), []),
    ("GET", api(T("SessionRecordPath")), q((tok, new_token)), []),
    ("GET", api(T("GrantsPath")), q((tok, new_token)), []),
    ("GET", api(T("TokenPath")), q((T("ClientIdKey"), client_id), (T("ClientSecretKey"), secret),
                                   (T("GrantTypeKey"), T("ClientCredentialsGrant")), (tok, new_token)), []),
    ("POST", api(T("NumberPostPath")), [], q((T("NumberKey"), "1234567890123"), (tok, new_token))),
    ("POST", "/", [], q((T("BatchKey"), json.dumps([{T("MethodKey"): "GET", T("RelativeUrlKey"): "me"},
                                                    {T("MethodKey"): "POST", T("RelativeUrlKey"): "me/posts",
                                                     T("BodyKey"): "message=x&link=y%26z"}],
                                                   separators=(",", ":"))), (tok, new_token))),
    ("GET", api(T("SessionRecordPath") + T("PathSuffix")), q((tok, new_token)), []),
    # The identifier stays one path segment: its '/', '?' and '#' are escaped.
    ("GET", "/user%2F..%2F7%3Fx%23y" + T("ImageAddressSuffix"), [], []),
    ("GET", "/missing" + T("ImageAddressSuffix"), [], []),
]
got = [(r["method"], r["path"], r["query"], r["form"]) for r in records]
assert got[:len(expected)] == expected, "\n".join(map(str, got))
# The last two downloads run at once, in either order.
assert sorted(g[1] for g in got[len(expected):]) == ["/missing" + T("ImageAddressSuffix"),
                                                       "/plain" + T("ImageAddressSuffix")], got[len(expected):]

# The probe's completions, in order.
me, circle, grants = (json.loads(answer(n)) for n in ("me.json", "circle.json", "grants.json"))
posted = json.dumps(json.loads(answer("posted.json")), separators=(",", ":"))
seconds = float(exchanged[T("ExpiresKey")])
granted = [k for k, v in grants[T("GrantsListKey")][0].items() if v == T("GrantedMarkerText")]
heard = [l[len("SocialProbe: "):] for l in lines if l.startswith("SocialProbe: ")]
want = ["PostText: error=null json " + posted, "PostText3: error=null json " + posted,
        "PostText5: error=null json " + posted, "PostTwoTexts: error=null json " + posted,
        "PostTwoTextsTo: error=null json " + posted,
        "FetchSessionRecord: error=null session %s %s %d" % (me["id"], me["name"], me["expires_at"]),
        "FetchSecondRecord: error=null circle " + circle["id"] + "".join(
            " %s=%d" % (m["name"], m["value"]) for m in circle["members"])]
# The expiry is the device's date plus the answer's seconds, read at a moment of the run's game time (below 10 s).
start = datetime.datetime(2030, 1, 1) + datetime.timedelta(seconds=seconds)
expiry = datetime.datetime.strptime(heard[7].split(": ", 1)[1], "%Y-%m-%dT%H:%M:%S")
assert start <= expiry <= start + datetime.timedelta(seconds=10), heard[7]
want.append(heard[7])
want += ["CheckSessionOnServer: true", "FetchGrantedNames: error=null " + " ".join(granted),
         "FetchAppAccessToken: received",
         "PostNumber: " + ("true" if answer("score.txt").lower() == T("TrueText") else "false"),
         "SendBatch: error=null json " + posted,
         "GetWithSuffix: error=null json " + json.dumps(me, separators=(",", ":")),
         "FetchImageById: texture", "FetchImageByIdMissing: null", "done"]
assert heard == want, "\n".join(heard)
# Two downloads of a missing image, one with a callback and one without.
assert sum(l.startswith(T("ImageErrorPrefix")) for l in lines) == 2, "one line per failed download"

# The loggers: one line per delivered callback but the token's first event, in the messages' order.
def error_text(text):
    if not text.startswith(T("ObjectOpen")):
        return text
    try:
        value = json.loads(text)
    except ValueError:
        return T("ErrorNotObjectMessage")
    if not isinstance(value, dict):
        return T("ErrorNotObjectMessage")
    out = value.get(T("PostKeyA"), "")
    if T("ErrorTypeKey") in value: out += " (%s)" % value[T("ErrorTypeKey")]
    if T("ErrorCodeKey") in value: out += " [%d]" % value[T("ErrorCodeKey")]
    return out
def masked(value):
    if isinstance(value, dict):
        return {k: ("***" if k in (T("AccessTokenKey"), T("ClientSecretKey"), T("TokenExchangeGrant")) else masked(v))
                for k, v in value.items()}
    return [masked(v) for v in value] if isinstance(value, list) else value
def tree_text(value, indent=""):
    # The value tree's indented text: every leaf a quoted text, an array opened by "[ ".
    inner = indent + "  "
    if isinstance(value, dict):
        return "{\n" + ",\n".join('%s"%s": %s' % (inner, k, tree_text(v, inner)) for k, v in value.items()) + "\n" + indent + "}"
    if isinstance(value, list):
        return "[ \n" + ",\n".join(inner + tree_text(v, inner) for v in value) + "\n" + indent + "]"
    return '"%s"' % value
session_kinds = {"OnEvent2": "error", "OnEvent3": "text", "OnEvent4": "error", "OnEvent5": "json", "OnEvent6": "error",
                 "OnEvent7": "flag", "OnEvent8": "none", "OnEvent9": "error", "OnEvent10": "object",
                 "OnEvent11": "error"}
aux_kinds = {"OnAuxEvent0": "text", "OnAuxEvent1": "text", "OnAuxEvent2": "json", "OnAuxEvent3": "text",
             "OnAuxEvent4": "flag"}
logged = []
for _, _, method, _, text in messages:
    if method == T("SessionCallbackToken"):
        logged.append(T("SessionLogText0"))
        continue
    aux = method.startswith("OnAux")
    number = method[len("OnAuxEvent"):] if aux else method[len("OnEvent"):]
    head = T(("AuxLogText" if aux else "SessionLogText") + number)
    kind = (aux_kinds if aux else session_kinds)[method]
    if kind == "none": logged.append(head)
    elif kind == "text": logged.append(head + text)
    elif kind == "error": logged.append(head + error_text(text))
    elif kind == "flag": logged.append(head + ("True" if text == T("GrantedMarkerText") else "False"))
    else:
        value = json.loads(text)
        if kind == "object" and not isinstance(value, dict):
            value = None
        if value is None and aux:
            continue
        logged.append(head)
        logged.extend(tree_text(masked(value)).split("\n") if value is not None else [""])
prefixes = ("Social session event", "Social aux event")
start_lines = [i for i, l in enumerate(lines) if l.startswith(prefixes)]
got_logged = []
for i in start_lines:
    got_logged.append(lines[i])
    if lines[i] in (T("SessionLogText5"), T("SessionLogText10"), T("AuxLogText2")):
        j = i + 1
        while lines[j] and not lines[j].startswith("TavixEngine."):
            j += 1
        # The payload's own lines follow the fixed text's trace.
        k = j
        while not lines[k].startswith("(Filename"):
            k += 1
        k += 2
        end = k
        while not lines[end].startswith("TavixEngine.Debug:Log"):
            end += 1
        got_logged.extend(lines[k:end] if end > k else [""])
assert got_logged == logged, "\n".join(got_logged) + "\n----\n" + "\n".join(logged)

# No token or secret reaches the log.
for secret_text in (user_token, new_token, answer("token_app.txt")[len(T("TokenAnswerPrefix")):], secret):
    assert secret_text not in log, "the log holds a credential"
PY

# The kit's two on-screen panels (the plug-in's session and aux panels) draw their boxes where the description
# places them (300 x 72 GUI points at scale 1, each at its m_Left and m_Top) over the camera's clear colour, which
# lies everywhere else.
E2E_DIR="$(dirname "$0")" python3 - "$fixture/mainData.json" "$files/last.png" <<'PY' || fail "the panels are not where their numbers put them"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
bg = objects["camC"]["fields"]["m_BackGroundColor"]
clear = tuple(round(255 * bg[c]) for c in "rgb")
panels = []
for name in ("sessionPanel", "auxPanel"):
    f = objects[name]["fields"]
    panels.append((f["m_Left"], f["m_Top"], f["m_Left"] + 300, f["m_Top"] + 72))
w, h, rows = load(sys.argv[2])
assert (w, h) == (320, 240), (w, h)
def pixel(x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])
def close(p, q):
    return max(abs(a - b) for a, b in zip(p, q)) <= 2
bad = []
for x0, y0, x1, y1 in panels:
    # The box's own background near its corners, away from its text.
    for x, y in ((x0 + 3, y1 - 4), (x1 - 4, y1 - 4), (x1 - 4, y0 + 3)):
        if close(pixel(x, y), clear):
            bad.append(("box", x, y, pixel(x, y)))
for y in range(h):
    for x in range(w):
        if not any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in panels) and not close(pixel(x, y), clear):
            bad.append(("clear", x, y, pixel(x, y)))
if bad:
    print("wrong pixels (first 10 of %d):" % len(bad), bad[:10])
    sys.exit(1)
PY
echo "ok: the social client's requests, completions and event lines match their description"
