#!/usr/bin/env bash
# The game on build/Data against tavix-backend, started over a preference file that is no property list: the kit
# moves the file aside under a free name (its bytes kept whole) with one line naming the file, the reason and the
# new name, and the game takes its first-run road as on a fresh home: the automatic account is made, the menu is
# reached, the new preference file holds the account, and the run ends at --frames with status 0. Three homes: bytes
# that are no property list, a property list whose root is a list, and a second bad file beside the first's aside
# copy (the second takes the next free name, the first is left as it was).
set -uo pipefail
player="$1"
data="$2"
export TAVIX_BACKEND="$3"
source_dir="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
work="$(mktemp -d)"
trap 'stop_backend; rm -rf "$bundle" "$work"' EXIT
export TZ=UTC
date_text=2030-01-01T00:00:00Z
settings="$source_dir/content/settings/development.json"
seed="$source_dir/content/settings/backend_seed.json"
names="$source_dir/game/names/MenuNames.h"
text_of() { sed -n "s/.*TEXT($1, \"\([^\"]*\)\".*/\1/p" "$names"; }
prefs_path() { echo "$(app_home "$1")/Library/Preferences/tavix-player.plist"; }

# run NAME: the home NAME (its preference file already written) against a fresh stand-in, 300 frames on virtual time.
run() {
    local name="$1"
    start_backend "$work/$name" --seed "$seed" --settings "$settings" --clock "$date_text"
    output="$(cd "$bundle" && HOME="$work/$name/home" timeout 240 ./tavix-player --headless --screen 480x320@2 \
        --virtual-time --frame-clock 0.0166667 --date "$date_text" --frames 300 --backend "$BACKEND_URL" \
        --settings "$settings" 2>&1)"
    status=$?
    stop_backend
    echo "$output" >"$work/$name.log"
    expect_status "$status" 0 "tavix-player ($name)"
}

# expect_moved NAME REASON ASIDE ORIGINAL: the run's one line for the file, the aside copy's bytes the original's,
# and the first-run road taken with a new, readable preference file holding the account.
expect_moved() {
    local name="$1" reason="$2" aside="$3" original="$4" prefs
    prefs="$(prefs_path "$work/$name/home")"
    local line="Ignoring unreadable user defaults $prefs: $reason; the file was moved to $aside"
    [ "$(grep -cxF -- "$line" "$work/$name.log")" = 1 ] || fail "$name: no single line \"$line\""
    [ "$(grep -c "^Ignoring unreadable user defaults" "$work/$name.log")" = 1 ] || fail "$name: more than one file line"
    cmp -s "$aside" "$original" || fail "$name: the aside copy is not the bad file's bytes"
    grep -qxF "$(text_of AutoAccountFlagLogPrefix)True" "$work/$name.log" || fail "$name: no automatic account allowed"
    grep -qxF "$(text_of AccountCreatedLog)" "$work/$name.log" || fail "$name: no account was made"
    grep -qxF "$(text_of MenuStartedLog)" "$work/$name.log" || fail "$name: the menu was not reached"
    python3 - "$prefs" "$source_dir/game/names/ServiceNames.h" <<'PY' || fail "$name: the new preference file"
import plistlib, re, sys
prefs = plistlib.load(open(sys.argv[1], "rb"))
assert isinstance(prefs, dict), type(prefs)
key = re.search(r'TEXT\(kPrefAccountId, "([^"]*)"', open(sys.argv[2]).read()).group(1)
progress = prefs["prefs.Config"]
found = re.search(r'"%s":("[^"]*"|[^,}]*)' % re.escape(key), progress)
assert found and found.group(1).strip('"') not in ("", "0", "-1"), ("no account id", progress[:300])
PY
}

# 1. Bytes that are no property list (a text with a NUL and a byte no encoding allows).
mkdir -p "$(dirname "$(prefs_path "$work/bytes/home")")"
printf 'this is no property list\n\0\377' >"$work/bytes.original"
cp "$work/bytes.original" "$(prefs_path "$work/bytes/home")"
run bytes
prefs="$(prefs_path "$work/bytes/home")"
line="$(grep "^Ignoring unreadable user defaults $prefs: " "$work/bytes.log")"
reason="${line#Ignoring unreadable user defaults $prefs: }"
reason="${reason%; the file was moved to *}"
[ -n "$reason" ] && [ "$reason" != "$line" ] || fail "bytes: the line names no reason: $line"
expect_moved bytes "$reason" "$prefs.unreadable" "$work/bytes.original"

# 2. A property list whose root is a list, not a dictionary.
mkdir -p "$(dirname "$(prefs_path "$work/list/home")")"
python3 -c 'import plistlib, sys; plistlib.dump(["account_id", 7], open(sys.argv[1], "wb"))' "$work/list.original"
cp "$work/list.original" "$(prefs_path "$work/list/home")"
run list
expect_moved list "not a dictionary" "$(prefs_path "$work/list/home").unreadable" "$work/list.original"

# 3. A second bad file where the first one's aside copy already lies: the next free name, the first copy kept.
mkdir -p "$(dirname "$(prefs_path "$work/again/home")")"
prefs="$(prefs_path "$work/again/home")"
printf 'an earlier bad file\n' >"$work/again.earlier"
cp "$work/again.earlier" "$prefs.unreadable"
cp "$work/list.original" "$prefs"
run again
expect_moved again "not a dictionary" "$prefs.unreadable.1" "$work/list.original"
cmp -s "$prefs.unreadable" "$work/again.earlier" || fail "again: the earlier aside copy changed"
echo "PASS"
