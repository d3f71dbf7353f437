#!/usr/bin/env bash
# tavix-player keeps the linked GPU programs of its device under the host's caches folder: the first run writes
# one binary per program (the driver's format word, then the binary), a second run loads them and leaves the
# files as they are, a file that is not a binary of this driver is reported, compiled over and rewritten (no GL
# error of the refused load left for the shell's checks), and a folder where a file belongs is reported once and
# the program still compiles.
# Played on the default scene's Data folder, in a bundle of its own.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
work="$(mktemp -d)"
bundle="$(make_bundle "$player" "$data")"
trap 'rm -rf "$work" "$bundle"' EXIT
export XDG_DATA_HOME="$work/home"
cache="$XDG_DATA_HOME/tavix/tavix-player/Library/Caches/TavixShaderCache"

run_player() {
    output="$(cd "$bundle" && timeout 60 ./tavix-player --headless --frames 3 --virtual-time --frame-clock 0.0333333 2>&1)"
    status=$?
    echo "$output"
    expect_status "$status" 0 "tavix-player ($1)"
    expect_clean_log
    grep -q -- "-------- GLSL error" <<<"$output" && fail "$1: a built-in program did not compile"
    grep -qF "Warning: Creation of shader" <<<"$output" && fail "$1: a built-in program was not created"
    grep -q "^OpenGLES error" <<<"$output" && fail "$1: a GL error was left pending"
    return 0
}

run_player "first run"
[ -d "$cache" ] || fail "the device prepared no program cache folder at $cache"
# One per program: the five built-in ones graphics start-up loads (the solid colour, the blit copy, the error
# shader's two passes and the default sprite material's shader), then those the default scene's lit ground draws
# with.
mapfile -t files < <(find "$cache" -type f | sort)
[ "${#files[@]}" -gt 5 ] || fail "expected the five built-in program binaries and the scene's after the first run, found ${#files[@]}: ${files[*]}"
file="${files[0]}"
size="$(stat -c %s "$file")"
[ "$size" -gt 4 ] || fail "$file holds $size bytes, less than a format word and a binary"
before="$(sha256sum "$file")"
stamp="$(stat -c %Y.%y "$file")"

sleep 1
run_player "second run"
[ "$(find "$cache" -type f | wc -l)" -eq "${#files[@]}" ] || fail "the second run added files"
[ "$(sha256sum "$file")" = "$before" ] || fail "the second run changed the stored binary"
[ "$(stat -c %Y.%y "$file")" = "$stamp" ] || fail "the second run rewrote the stored binary"
grep -qF "Program binary cache: ignoring" <<<"$output" && fail "the second run refused its own binary"

# A foreign file in its place: reported, compiled over and replaced by this driver's binary.
head -c 4 "$file" >"$work/format"
{ cat "$work/format"; head -c 200 /dev/zero | tr '\0' 'x'; } >"$file"
run_player "foreign file"
grep -qF "Program binary cache: ignoring \"$file\" (the driver does not load it)" <<<"$output" ||
    fail "the foreign file was not reported"
[ "$(stat -c %s "$file")" -eq "$size" ] || fail "the foreign file was not replaced by the driver's binary"
cmp -s -n 4 "$file" "$work/format" || fail "the rewritten file does not start with the driver's format word"

# A folder in the file's place: said once, the program compiled, the folder left alone.
rm "$file" && mkdir "$file" || fail "cannot put a folder in place of $file"
run_player "folder in place of a file"
[ "$(grep -cF "Program binary cache: \"$file\" is a folder, not a program binary; the program is compiled and not kept." <<<"$output")" -eq 1 ] ||
    fail "the folder was not reported once"
[ -d "$file" ] || fail "the folder was replaced"
echo "PASS"
