#!/usr/bin/env bash
# The social client against hostile answers and callbacks, in the level of player_social_level.sh rebuilt with a
# batch of 10,000 more items: the second record's answer is 16 MB of invalid UTF-8 that begins like JSON, the post answers invalid UTF-8 too, the session
# record is JSON nested 100,000 deep, the grants answer is invalid UTF-8, the token answer has a non-number expiry
# and the app token answer has no expiry at all; every callback text of the message file but the token's is 60 KiB long (the
# file's lines hold at most 64 KiB). The run ends
# normally with every call answered (the token exchange with no value and its logged line), the batch's form holds
# all its items in order, and no script exception or sanitizer report reaches the log.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
resources="$4"
fixture="$5"
source "$(dirname "$0")/lib.sh"
names="$(cd "$(dirname "$0")/../.." && pwd)/game/names/ServiceNames.h"

bundle="$(make_bundle "$player" "$data")" || exit 1
files="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$bundle" "$files"' EXIT
[ -n "${KEEP_SOCIAL:-}" ] && trap 'echo "kept $files" >&2' EXIT
copy_builtin_resources "$bundle" "$resources"
mkdir "$files/answers" "$files/level" || fail "no answer folder"
python3 - "$fixture" "$files" <<'PY' || fail "cannot write the hostile answers"
import json, os, sys
fixture, files = sys.argv[1:3]
answers = os.path.join(files, "answers")
for name in os.listdir(os.path.join(fixture, "answers")):
    with open(os.path.join(fixture, "answers", name), "rb") as source:
        open(os.path.join(answers, name), "wb").write(source.read())
open(os.path.join(answers, "circle.json"), "wb").write(b'{"id":"' + b"\xff\xfe\xc3" * (16 * 1024 * 1024 // 3) + b'"}')
open(os.path.join(answers, "posted.json"), "wb").write(b'{"id":"\xed\xa0\x80\xff"}')
open(os.path.join(answers, "me.json"), "wb").write(b"[" * 100000)
open(os.path.join(answers, "grants.json"), "wb").write(b'{"data":[{"\xff":"granted\xc0"}]}')
open(os.path.join(answers, "token_exchange.txt"), "wb").write(b"access_token=tok-bad&expires_in=soon")
open(os.path.join(answers, "token_app.txt"), "wb").write(b"access_token=app-bad")
description = json.load(open(os.path.join(fixture, "mainData.json")))
for item in description["objects"]:
    if item.get("id") == "probeB":
        item["fields"]["m_BatchSize"] = 10000
json.dump(description, open(os.path.join(files, "level", "mainData.json"), "w"))
with open(os.path.join(files, "messages.txt"), "w") as out:
    for line in open(os.path.join(fixture, "messages.txt")):
        if line.startswith("#"):
            continue
        when, target, method, kind, text = line.rstrip("\n").split("\t")
        # 60 KiB (the message file's lines hold at most 64 KiB) of a text of the same shape: JSON stays JSON
        # (nested past the reader's limit), a plain text stays plain.
        big = "[" * 61440 if text.startswith(("{", "[")) else text + "x" * 61440
        if method == "OnTokenReceived":
            big = text  # the token goes into the requests' addresses, which the server keeps short
        out.write("\t".join((when, target, method, kind, big)) + "\n")
PY
build_level "$tool" "$files/level/mainData.json" "$bundle/Data/mainData" >/dev/null || fail "the level does not build"
start_http_server --files "$files" --social "$files/answers"

run_bundle "$bundle" 170 --screen 320x240@1 --virtual-time --frame-clock 0.05 --frames 600 \
    --date 2030-01-01T00:00:00Z --backend "http://127.0.0.1:$http_server_port" \
    --script-messages "$files/messages.txt" >/dev/null
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "ERROR: AddressSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report"
printf '%s\n' "$output" >"$files/player.log"

python3 - "$names" "$files/social.log" "$files/player.log" <<'PY' || fail "the social client mishandles hostile input"
import json, re, sys
names_header, record_path, log_path = sys.argv[1:4]
texts = dict(re.findall(r'TEXT\((\w+),\s*"((?:[^"\\]|\\.)*)"', open(names_header).read()))
def T(name): return texts[name].encode().decode("unicode_escape")
lines = open(log_path, encoding="utf-8", errors="replace").read().splitlines()
heard = [l[len("SocialProbe: "):] for l in lines if l.startswith("SocialProbe: ")]
calls = [h.split(":", 1)[0] for h in heard]
assert calls == ["PostText", "PostText3", "PostText5", "PostTwoTexts", "PostTwoTextsTo", "FetchSessionRecord",
                 "FetchSecondRecord", "ExchangeAccessToken", "CheckSessionOnServer", "FetchGrantedNames",
                 "FetchAppAccessToken", "PostNumber", "SendBatch", "GetWithSuffix", "FetchImageById",
                 "FetchImageByIdMissing", "done"], calls
# The non-number expiry: logged (the token masked) and no value; the old token stays.
assert heard[7] == "ExchangeAccessToken: null", heard[7]
assert T("TokenAnswerErrorPrefix") + "access_token=***&expires_in=soon" in lines
assert "tok-bad" not in "\n".join(lines)
# A session record nested past the reader's limit is no record: the mapping's error, no value.
assert heard[5].startswith("FetchSessionRecord: error=") and not heard[5].startswith("FetchSessionRecord: error=null"), heard[5]
assert heard[8] == "CheckSessionOnServer: false", heard[8]
records = [json.loads(line) for line in open(record_path)]
batch = next(r for r in records if r["path"] == "/")
items = json.loads(dict(batch["form"])[T("BatchKey")])
assert len(items) == 10002 and items[0][T("RelativeUrlKey")] == "me" and items[1][T("RelativeUrlKey")] == "me/posts"
assert all(i == {T("MethodKey"): "GET", T("RelativeUrlKey"): "me"} for i in items[2:])
# Every long callback reached the loggers: one fixed text per event but the first token event.
assert sum(l.startswith(("Social session event", "Social aux event")) for l in lines) >= 14
PY
echo "ok: the social client survives hostile answers and callbacks"
