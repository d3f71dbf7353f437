#!/usr/bin/env bash
# tavix-player --video-texture over the game: a lossless formula movie the test encodes plays in the video
# player's texture mode and its frame texture is drawn over the whole screen; the screenshot equals the frame of
# the first sample after the movie's time at the run's last moment, a run past the movie's end shows the game's own
# frame again, and a file that is no movie or a network URL is reported while the game runs on.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
writer="$3"
here="$(cd "$(dirname "$0")" && pwd)"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
cp "$player" "$bundle/tavix-player"
cp -r "$data" "$bundle/Data"
api_main_data "$bundle" || exit 1

# 60 frames at 10 per second: 6 s of movie.
"$writer" "$bundle/movie.mkv" 160 120 60 10 || fail "the fixture movie could not be written"

run() {
    local frames="$1" shot="$2"; shift 2
    (cd "$bundle" && timeout 120 ./tavix-player --headless --screen 160x120@1 --virtual-time --frames "$frames" \
        --screenshot "$shot" "$@" 2>&1)
}

output="$(run 40 "$bundle/during.png" --video-texture "$bundle/movie.mkv")"
status=$?
echo "$output" | grep "tavix-player:"
expect_status "$status" 0 "tavix-player --video-texture"
expect_graphics_api
start="$(sed -n 's/^tavix-player: video texture started at host clock \([0-9.]*\) s$/\1/p' <<<"$output")"
end="$(sed -n 's/^tavix-player: .* frames ran, game time .*, host clock \([0-9.]*\) s$/\1/p' <<<"$output")"
[ -n "$start" ] || fail "the video texture did not start"
[ -n "$end" ] || fail "no run summary"
grep -q "video texture ended" <<<"$output" && fail "the movie ended before the run did"
grep -q "Error" <<<"$output" && fail "an error was reported"

python3 - "$here" "$bundle/during.png" "$start" "$end" <<'PY' || fail "the screenshot is not the movie's frame texture"
import math, sys
sys.path.insert(0, sys.argv[1])
import png_rows
width, height, rows = png_rows.load(sys.argv[2])
assert (width, height) == (160, 120), (width, height)
# Texture mode shows the first sample whose time (k / 10 s) lies after the movie's time.
t = float(sys.argv[4]) - float(sys.argv[3])
k = int(math.floor(t * 10 + 1e-6)) + 1
assert k <= 59, k
worst = 0
for y in range(height):
    for x in range(width):
        r, g, b = rows[y][x * 4:x * 4 + 3]
        want = ((x * 3 + k * 7) & 255, (y * 5 + k * 11) & 255, (x + 2 * y + k * 13) & 255)
        worst = max(worst, abs(r - want[0]), abs(g - want[1]), abs(b - want[2]))
print(f"movie time {t:.6f} s: frame {k}, largest difference {worst}")
sys.exit(0 if worst <= 2 else 1)
PY

# Past the end nothing is drawn: the screenshot is the game's own frame of the same moment without a movie.
output="$(run 300 "$bundle/after.png" --video-texture "$bundle/movie.mkv")"
expect_status "$?" 0 "tavix-player --video-texture past the end"
grep -q "^tavix-player: video texture ended at host clock" <<<"$output" || fail "the movie's end was not reached"
output="$(run 300 "$bundle/game.png")"
expect_status "$?" 0 "tavix-player without a video"
cmp -s "$bundle/after.png" "$bundle/game.png" || fail "past the movie's end the screen is not the game's frame"

# A file that is no movie, and a network URL, are reported and the game runs on.
printf 'plain words' >"$bundle/words.mkv"
output="$(run 20 "$bundle/words.png" --video-texture "$bundle/words.mkv")"
expect_status "$?" 0 "tavix-player --video-texture on a non-movie"
grep -qxF "[prepareAsset]Error: Item cannot be played" <<<"$output" || fail "no report for a file that is no movie"
output="$(run 20 "$bundle/url.png" --video-texture "http://127.0.0.1:9/movie.mkv")"
expect_status "$?" 0 "tavix-player --video-texture on a network URL"
grep -qxF "[videoTexture]Error: non-file url. no video to texture." <<<"$output" || fail "no report for a network URL"
cmp -s "$bundle/url.png" "$bundle/words.png" || fail "a refused movie changed the game's frame"
echo "PASS"
