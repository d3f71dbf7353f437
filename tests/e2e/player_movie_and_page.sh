#!/usr/bin/env bash
# The full-screen movie (--movie) and the web page (--web-page) over the game, with the test script component
# E2E.PauseProbe logging each Update and OnApplicationPause with the realtime clock (the host's virtual clock here).
#
# Movie: a lossless formula movie of 16 frames at 8 per second (2 s; the kit reports the last frame's time, 1.875 s,
# as its length). The engine pauses when it starts, no Update runs while it plays, and the engine resumes at its
# end: the first Update after that is on the first display-link firing (every 1/30 s) after the end. A run quit
# mid-movie shows the formula frame of that moment; with ",cancel" a tap ends the movie at the frame the tap ends.
# Bad movies end at once with one error line. Web page: the page from the test server is loaded (its load line:
# URL, bytes, title) between the probe's pause and resume, and Close resumes the engine; a refused port shows the
# error page instead.
set -uo pipefail
player="$1"
data="$2"
writer="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
"$writer" "$bundle/movie.mkv" 160 120 16 8 || fail "the fixture movie could not be written"
frames_per_second=8
movie_frames=16
period=$(python3 -c 'print(1 / 30)')

movie_run() {
    run_bundle "$bundle" 120 --screen 160x120@1 --virtual-time "$@" >/dev/null
    expect_status "$status" 0 "tavix-player $*"
    expect_graphics_api
}

# The host clock of a line of the log matching the sed pattern's one group.
clock_of() {
    sed -n "$1" <<<"$output" | head -1
}

# --- The movie plays to its end --------------------------------------------------------------------------------
movie_run --frames 40 --movie "$bundle/movie.mkv"
echo "$output" | grep -E "^(PauseProbe|MoviePlayerContext|tavix-player):" | head -12
start="$(clock_of 's/^tavix-player: movie playing from host clock \([0-9.]*\) s, duration \([0-9.]*\) s$/\1/p')"
duration="$(clock_of 's/^tavix-player: movie playing from host clock [0-9.]* s, duration \([0-9.]*\) s$/\1/p')"
end="$(clock_of 's/^MoviePlayerContext: movie ended at host clock \([0-9.]*\) s$/\1/p')"
[ -n "$start" ] && [ -n "$end" ] || fail "the movie did not play and end"
python3 - "$output" "$start" "$duration" "$end" "$frames_per_second" "$movie_frames" "$period" <<'PY' || fail "the engine's pause around the movie"
import math, re, sys
log, start, duration, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
fps, frames, period = int(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7])
# The kit's length of a movie is its last frame's time.
assert abs(duration - (frames - 1) / fps) < 1e-6, duration
assert abs(end - (start + duration)) < 1e-6, (start, duration, end)
events = re.findall(r"^PauseProbe: (Update (\d+)|OnApplicationPause\((True|False)\) after (\d+) updates) at realtime ([0-9.]+)$",
                    log, re.M)
kinds = [("pause" if e[2] == "True" else "resume") if e[2] else "update" for e in events]
first_pause = kinds.index("pause")
first_resume = kinds.index("resume")
assert first_pause < first_resume, kinds
# Nothing but the pause and resume between them: no Update while the movie plays.
assert first_resume == first_pause + 1, kinds[first_pause:first_resume + 1]
paused_after = int(events[first_pause][3])
assert int(events[first_resume][3]) == paused_after
assert abs(float(events[first_resume][4]) - end) < 1e-4, events[first_resume]
# Updates go on from the next one, on the first display-link firing after the end.
nxt = events[first_resume + 1]
assert kinds[first_resume + 1] == "update" and int(nxt[1]) == paused_after + 1, nxt
expected = (math.floor(end / period + 1e-6) + 1) * period
assert abs(float(nxt[4]) - expected) < 1e-4, (nxt, expected)
print(f"movie {start:.6f}..{end:.6f} s: paused after {paused_after} updates, update {paused_after + 1} at {expected:.6f} s")
PY

# --- A run quit mid-movie shows the movie's frame of that moment ------------------------------------------------
movie_run --frames 40 --quit-at 1.2 --screenshot "$bundle/mid.png" --movie "$bundle/movie.mkv"
start="$(clock_of 's/^tavix-player: movie playing from host clock \([0-9.]*\) s, .*$/\1/p')"
stop="$(clock_of 's/^tavix-player: .* frames ran, game time .*, host clock \([0-9.]*\) s$/\1/p')"
grep -q "^MoviePlayerContext: movie ended" <<<"$output" && fail "the movie ended before the run was quit"
python3 - "$here" "$bundle/mid.png" "$start" "$stop" "$frames_per_second" <<'PY' || fail "the screenshot is not the movie's frame"
import math, sys
sys.path.insert(0, sys.argv[1])
import formula_movie
# The last frame whose time (k / fps) is not after the movie's time; the movie fills the 160 x 120 screen exactly.
t = float(sys.argv[4]) - float(sys.argv[3])
k = int(math.floor(t * int(sys.argv[5]) + 1e-6))
width, height, worst = formula_movie.largest_difference(sys.argv[2], k)
assert (width, height) == (160, 120), (width, height)
print(f"movie time {t:.6f} s: frame {k}, largest difference {worst}")
sys.exit(0 if worst <= 2 else 1)
PY

# --- A tap ends the movie only with ",cancel", at the frame the touch ends --------------------------------------
# Touch frames count display-link firings from 1, the first at host time 0.
printf '# a tap on the movie\nf12 began 0 50 40\nf15 ended 0 50 40\n' >"$bundle/tap.txt"
movie_run --frames 40 --movie "$bundle/movie.mkv,cancel" --touch-script "$bundle/tap.txt"
end="$(clock_of 's/^MoviePlayerContext: movie ended at host clock \([0-9.]*\) s$/\1/p')"
python3 -c "import sys; sys.exit(0 if abs(float('$end') - (15 - 1) * $period) < 1e-4 else 1)" ||
    fail "the cancelled movie ended at $end s, not at the tap's end"
grep -q "^PauseProbe: OnApplicationPause(False) after 2 updates at realtime $end" <<<"$output" ||
    fail "the engine did not resume when the tap ended the movie"
movie_run --frames 40 --movie "$bundle/movie.mkv" --touch-script "$bundle/tap.txt"
end="$(clock_of 's/^MoviePlayerContext: movie ended at host clock \([0-9.]*\) s$/\1/p')"
[ "$end" = "1.875000" ] || fail "a tap ended a movie without cancel (ended at $end s)"

# --- Bad movies end at once, with one error line naming the file, and the engine runs on -------------------------
printf 'plain words' >"$bundle/words.mkv"
for bad in "$bundle/missing.mkv" "$bundle/words.mkv"; do
    movie_run --frames 20 --movie "$bad"
    errors="$(grep -c "^\[actuallyStartTheMovie\]Error: the movie \"$bad\" cannot be played: " <<<"$output")"
    [ "$errors" -eq 1 ] || fail "$bad: $errors error lines naming the file, expected 1"
    grep -q "^PauseProbe: OnApplicationPause(False)" <<<"$output" || fail "$bad: the engine stayed paused"
    grep -q "^PauseProbe: Update 20 " <<<"$output" || fail "$bad: the game did not run on"
done

# --- The web page: loaded between pause and resume, Close resumes --------------------------------------------------
printf '<html><head><title>Probe  page &amp; more</title></head><body>hello</body></html>' >"$bundle/page.html"
page_bytes="$(stat -c %s "$bundle/page.html")"
start_http_server --files "$bundle"
# The Close button lies at y 448 to 480 points: the screen is the 320 x 480 one the layout was made for.
printf '1.0 began 0 160 464\n1.1 ended 0 160 464\n' >"$bundle/close.txt"
page="http://127.0.0.1:$http_server_port/typed/page.html"
run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 40 --web-page "$page,0.5" \
    --touch-script "$bundle/close.txt" >/dev/null
expect_status "$status" 0 "tavix-player --web-page"
expect_line "WebView: loaded $page ($page_bytes bytes, title \"Probe page & more\")" "the page's load line"
grep -q "^PauseProbe: OnApplicationPause(True) after [0-9]* updates at realtime 0.5000" <<<"$output" ||
    fail "the page did not pause the engine when it opened"
grep -q "^PauseProbe: OnApplicationPause(False) after [0-9]* updates at realtime 1.1000" <<<"$output" ||
    fail "Close did not resume the engine"
grep -q "^PauseProbe: Update 40 " <<<"$output" || fail "the game did not run on after Close"

# A port nobody listens on: the error page's load line, and Close still resumes.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
run_bundle "$bundle" 120 --screen 320x480@1 --virtual-time --frames 40 --web-page "http://127.0.0.1:$port/page.html" \
    --touch-script "$bundle/close.txt" >/dev/null
expect_status "$status" 0 "tavix-player --web-page on a refused port"
error_page="<html><center><font size=+5 color='red'>An error occurred:<br>The server refused the connection.</font></center></html>"
expect_line "WebView: failed http://127.0.0.1:$port/page.html (The server refused the connection.)" "the failure's line"
expect_line "WebView: loaded about:blank (${#error_page} bytes, title \"\")" "the error page's load line"
grep -q "^WebView: loaded http" <<<"$output" && fail "a page was loaded from a refused port"
grep -q "^PauseProbe: OnApplicationPause(False) after 2 updates at realtime 1.1000" <<<"$output" ||
    fail "Close did not resume the engine after the error page"
echo "PASS"
