#!/usr/bin/env bash
# A movie over the game, in either of the player's ways to show one: `view` (tavix-player --video: a lossless
# formula movie the test encodes is shown in a view over the whole screen, the screenshot equals the frame on show
# at the run's last moment) or `texture` (--video-texture: the movie plays in texture mode and its frame texture is
# drawn over the screen; the screenshot equals the first sample after the movie's time). Either way a run past the
# movie's end shows the game's own frame again, and a file that is no movie is reported while the game runs on.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
writer="$3"
mode="${4:-view}"
here="$(cd "$(dirname "$0")" && pwd)"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
cp -r "$data" "$bundle/Data"
api_main_data "$bundle" || exit 1

case "$mode" in
    view) option=--video; label="video"; after=0 ;;
    texture) option=--video-texture; label="video texture"; after=1 ;;
    *) fail "unknown mode $mode" ;;
esac

# 60 frames at 10 per second: 6 s of movie.
"$writer" "$bundle/movie.mkv" 160 120 60 10 || fail "the fixture movie could not be written"

run() {
    local frames="$1" shot="$2"; shift 2
    (cd "$bundle" && timeout 120 ./tavix-player --headless --screen 160x120@1 --virtual-time --frames "$frames" \
        --screenshot "$shot" "$@" 2>&1)
}

# shows_movie_frame OUTPUT SHOT: the run whose log is OUTPUT started the movie and SHOT equals the formula frame of
# the movie's time at the run's end.
shows_movie_frame() {
    local output="$1" shot="$2" start end
    echo "$output" | grep "tavix-player:"
    start="$(sed -n "s/^tavix-player: $label started at host clock \([0-9.]*\) s$/\1/p" <<<"$output")"
    end="$(sed -n 's/^tavix-player: .* frames ran, game time .*, host clock \([0-9.]*\) s$/\1/p' <<<"$output")"
    [ -n "$start" ] || fail "the $label did not start"
    [ -n "$end" ] || fail "no run summary"
    grep -q "$label ended" <<<"$output" && fail "the movie ended before the run did"
    grep -q "Error" <<<"$output" && fail "an error was reported"
    python3 - "$here" "$shot" "$start" "$end" "$after" <<'PY' || fail "the screenshot is not the movie's frame"
import math, sys
sys.path.insert(0, sys.argv[1])
import formula_movie
# A view shows the last frame whose time (k / 10 s) is not after the movie's time; texture mode the first after it.
t = float(sys.argv[4]) - float(sys.argv[3])
k = int(math.floor(t * 10 + 1e-6)) + int(sys.argv[5])
assert k <= 59, k
width, height, worst = formula_movie.largest_difference(sys.argv[2], k)
assert (width, height) == (160, 120), (width, height)
print(f"movie time {t:.6f} s: frame {k}, largest difference {worst}")
sys.exit(0 if worst <= 2 else 1)
PY
}

output="$(run 40 "$bundle/during.png" "$option" "$bundle/movie.mkv")"
status=$?
expect_status "$status" 0 "tavix-player $option"
expect_graphics_api
shows_movie_frame "$output" "$bundle/during.png"

# Past the end the movie is gone: the screenshot is the game's own frame of the same moment without a movie.
output="$(run 300 "$bundle/after.png" "$option" "$bundle/movie.mkv")"
status=$?
expect_status "$status" 0 "tavix-player $option past the end"
grep -q "^tavix-player: $label ended at host clock" <<<"$output" || fail "the movie's end was not reached"
output="$(run 300 "$bundle/game.png")"
expect_status "$?" 0 "tavix-player without a video"
cmp -s "$bundle/after.png" "$bundle/game.png" || fail "past the movie's end the screen is not the game's frame"

# A file that is no movie is reported and the game runs on.
printf 'plain words' >"$bundle/words.mkv"
output="$(run 20 "$bundle/words.png" "$option" "$bundle/words.mkv")"
expect_status "$?" 0 "tavix-player $option on a non-movie"
grep -qxF "[prepareAsset]Error: Item cannot be played" <<<"$output" || fail "no report for a file that is no movie"

# A view plays a movie read over HTTP from the test server as it plays the file.
if [ "$mode" = view ]; then
    start_http_server --files "$bundle"
    output="$(run 40 "$bundle/network.png" "$option" "http://127.0.0.1:$http_server_port/files/movie.mkv")"
    expect_status "$?" 0 "tavix-player $option on an http URL"
    shows_movie_frame "$output" "$bundle/network.png"
fi

# Texture mode refuses a network URL with its own text, and draws nothing.
if [ "$mode" = texture ]; then
    output="$(run 20 "$bundle/url.png" "$option" "http://127.0.0.1:9/movie.mkv")"
    expect_status "$?" 0 "tavix-player $option on a network URL"
    grep -qxF "[videoTexture]Error: non-file url. no video to texture." <<<"$output" || fail "no report for a network URL"
    cmp -s "$bundle/url.png" "$bundle/words.png" || fail "a refused movie changed the game's frame"
fi
echo "PASS"
