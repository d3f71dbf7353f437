#!/usr/bin/env bash
# tavix-player's --settings FILE on the game's build/Data against tavix-backend: a fresh home given the development
# settings of content/settings/ and the stand-in's address makes its automatic account and reaches the menu; the
# player prints only the settings' count (none of the keys, passwords and sign-in texts reaches the output), and
# once the run ends the home's defaults hold none of them. The publisher's SDK takes the stand-in's host and port for
# its domain (the document's own names no host): its start line says so, every address it requests is the
# stand-in's, and the stand-in's request log holds its registering call under the settings' game id and its portal's
# load. The same fresh home without the option reads no publisher
# texts: no automatic account is allowed. Bad documents (no JSON, no object, a number, a flag, a nested object, a nameless member, a
# missing file) are refused with status 2 and a reason that names the member but never a value.
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
source_dir="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'rm -rf "$bundle" "$work"' EXIT
export TZ=UTC
date_text=2030-01-01T00:00:00Z
settings="$source_dir/content/settings/development.json"
seed="$source_dir/content/settings/backend_seed.json"
names="$source_dir/game/names/MenuNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names"; }

# run NAME [OPTION...]: a fresh home and a fresh stand-in, 300 frames at 480x320@2 on virtual time.
run() {
    local name="$1"
    shift
    mkdir -p "$work/$name/home"
    start_backend "$work/$name" --seed "$seed" --settings "$settings" --clock "$date_text"
    output="$(cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
        --virtual-time --frame-clock 0.0166667 --date "$date_text" --frames 300 --backend "$BACKEND_URL" "$@" 2>&1)"
    status=$?
    stop_backend
    echo "$output" >"$work/$name.log"
    expect_status "$status" 0 "tavix-player ($name)"
}

run given --settings "$settings"
count="$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$settings")"
grep -qxF "tavix-player: $count settings" "$work/given.log" || fail "no count of $count settings"
grep -qxF "$(text_of AutoAccountFlagLogPrefix)True" "$work/given.log" || fail "the automatic account is not allowed"
grep -qxF "$(text_of AccountCreatedLog)" "$work/given.log" || fail "no account was made"
grep -qxF "$(text_of MenuStartedLog)" "$work/given.log" || fail "the menu was not reached"
python3 - "$settings" "$work/given.log" "$(app_home "$work/given/home")/Library/Preferences/tavix-player.plist" <<'PY' ||
import json, plistlib, sys
settings = json.load(open(sys.argv[1]))
log = open(sys.argv[2]).read()
# The secrets among them (keys, passwords, the sign-in texts); the publisher's plain texts (its domain, product
# and token names) are the SDK's to log.
secrets = {n: v for n, v in settings.items() if any(w in n for w in ("key", "password", "secret", "sign_in"))}
assert len(secrets) >= 5, secrets.keys()
shown = [name for name, value in secrets.items() if value in log]
assert not shown, ("values in the output", shown)
kept = plistlib.load(open(sys.argv[3], "rb"))
left = sorted(set(settings) & set(kept))
assert not left, ("settings left in the home", left)
PY
    fail "the settings were shown or kept"

# The SDK's domain: --backend's host and port over the document's.
sdk_text() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$source_dir/publisher_sdk/PelkTexts.h"; }
hostport="${BACKEND_URL#http://}"
game_id="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["services.publisher.game_id"])' "$settings")"
document_domain="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["services.publisher.text_a"])' "$settings")"
[ -n "$document_domain" ] && [ "$document_domain" != "$hostport" ] || fail "the document's domain is the stand-in's"
starting="$(sdk_text kApiStartLog)"
grep -qE "^PELK DEBUG <[^>]*> ${starting%%%s*}[0-9.]+, gameId: $game_id, domain: $hostport\$" "$work/given.log" ||
    fail "the SDK did not start on the stand-in's domain $hostport"
grep -qF "$document_domain" "$work/given.log" && fail "the document's domain reached the SDK"
requesting="$(sdk_text kRequestingUrlLog)"
requested="$(sed -n "s/^PELK DEBUG <[^>]*> ${requesting%%%s}//p" "$work/given.log")"
[ -n "$requested" ] || fail "the SDK requested nothing"
grep -vqF "$BACKEND_URL/" <<<"$requested" && fail "the SDK requested an address not the stand-in's: $requested"
python3 - "$work/given/backend.log" "$(sdk_text kGameResourcePath)$game_id" "$(sdk_text kRegisterGameplayQuery)" \
    "$(sdk_text kPortalEntryPath)" <<'PY' || fail "the stand-in did not take the SDK's calls"
import json, sys
log, resource, query, portal = sys.argv[1:]
requests = [json.loads(line) for line in open(log) if line.strip()]
calls = [(r["method"], r["path"], r["values"].get("query")) for r in requests]
assert ("GET", resource, query) in calls, calls
assert ("GET", portal, None) in calls, calls
PY

run without
grep -qxF "$(text_of AutoAccountFlagLogPrefix)False" "$work/without.log" ||
    fail "without the settings an automatic account was allowed"
grep -qxF "$(text_of AccountCreatedLog)" "$work/without.log" && fail "without the settings an account was made"

# Bad documents: each refused before anything runs, naming the member, never the value.
printf '%s' '{"a": "x"' >"$work/cut.json"
printf '%s' '["hidden-value-1"]' >"$work/list.json"
printf '%s' '{"a": "hidden-value-1", "count": 12}' >"$work/number.json"
printf '%s' '{"flag": true, "b": "hidden-value-1"}' >"$work/flag.json"
printf '%s' '{"nested": {"k": "hidden-value-1"}}' >"$work/nested.json"
printf '%s' '{"": "hidden-value-1"}' >"$work/nameless.json"
for entry in "cut:no JSON" "list:no JSON object" "number:\"count\"" "flag:\"flag\"" "nested:\"nested\"" \
    "nameless:without a name" "missing:cannot be read"; do
    file="$work/${entry%%:*}.json" named="${entry#*:}"
    output="$(cd "$bundle" && HOME="$work/bad-home" timeout 60 ./tavix-player --headless --frames 1 --settings "$file" 2>&1)"
    expect_status $? 2 "tavix-player with ${entry%%:*} settings"
    grep -qF -- "--settings \"$file\"" <<<"$output" || fail "the refusal of $file does not name it: $output"
    grep -qF -- "$named" <<<"$output" || fail "the refusal of $file does not say $named: $output"
    grep -qF "hidden-value-1" <<<"$output" && fail "the refusal of $file shows a value"
done
echo "PASS"
