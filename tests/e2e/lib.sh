# Shared checks of the e2e scripts; sourced, not run.

fail() { echo "FAIL: $*"; exit 1; }

# expect_status STATUS WANTED WHAT: a signal (128+N) or a timeout (124) always fails, naming it.
expect_status() {
    local status="$1" wanted="$2" what="$3"
    [ "$status" -eq 124 ] && fail "$what timed out"
    if [ "$status" -gt 128 ]; then
        fail "$what died on signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null || echo '?'))"
    fi
    [ "$status" -eq "$wanted" ] || fail "$what exited with status $status, expected $wanted"
}

# wait_exit PID SECONDS LOG: waits at most SECONDS for the background player PID to end and sets $status to its
# exit status. A player still running then is a hang: its log's last lines and (where gdb exists) every thread's
# stack are printed, it is killed and $status is 124, so the test fails naming it instead of running into the
# test's own time limit with nothing said.
wait_exit() {
    local pid="$1" seconds="$2" log="$3" tenths=0
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$tenths" -ge $((seconds * 10)) ]; then
            echo "-- the player (pid $pid) is still running after ${seconds}s; its last lines:"
            tail -40 "$log"
            if command -v gdb >/dev/null; then
                gdb -batch -p "$pid" -ex "thread apply all bt" 2>&1 | grep -v "^\[New LWP" | tail -200
            fi
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            status=124
            return
        fi
        sleep 0.1
        tenths=$((tenths + 1))
    done
    wait "$pid"
    status=$?
}

# make_bundle PLAYER DATA: a fresh bundle folder holding the player, a copy of the Data folder (the player finds
# its Data beside itself) and of the SDK's PelladromeSDK.bundle beside it when there is one; prints the folder's
# path. The caller removes it. The player is a hard link where the folders share a file system, as in every test
# here: a sanitizer build's player is a quarter of a gigabyte, and a copy per run cost more than many runs.
# `ln -f` replaces the name, so a later player put in its place never writes through the link into the build's own.
make_bundle() {
    local player="$1" data="$2" bundle sdk
    bundle="$(mktemp -d)" || fail "no temporary folder"
    ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player" || fail "cannot copy $player"
    cp -R "$data" "$bundle/Data" || fail "cannot copy $data"
    # The SDK's resource bundle, where the build puts it beside the Data folder.
    sdk="$(dirname "$data")/PelladromeSDK.bundle"
    if [ -d "$sdk" ]; then
        cp -R "$sdk" "$bundle/PelladromeSDK.bundle" || fail "cannot copy $sdk"
    fi
    api_main_data "$bundle" || { rm -rf "$bundle"; return 1; }
    echo "$bundle"
}

# copy_builtin_resources BUNDLE RESOURCES: the built-in resources file into the bundle's Data folder, with its
# resource file when the build made one.
copy_builtin_resources() {
    local bundle="$1" resources="$2"
    cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
    if [ -f "$resources.resS" ]; then
        cp "$resources.resS" "$bundle/Data/" || fail "no built-in resource pixels"
    fi
}

# api_main_data BUNDLE: the bundle's copied mainData is rebuilt for $TAVIX_E2E_API from the description it was
# built from ($TAVIX_E2E_MAIN_DATA, with $TAVIX_E2E_TOOL); nothing happens without them.
api_main_data() {
    [ -n "${TAVIX_E2E_API:-}" ] && [ -n "${TAVIX_E2E_MAIN_DATA:-}" ] || return 0
    build_level "$TAVIX_E2E_TOOL" "$TAVIX_E2E_MAIN_DATA" "$1/Data/mainData" >&2 ||
        { echo "FAIL: tavix-data could not build mainData for $TAVIX_E2E_API" >&2; return 1; }
}

# run_bundle BUNDLE SECONDS ARGS...: runs the bundle's player headless from its folder, at most SECONDS; sets
# $output (stdout and stderr, which carry the log) and $status, and prints the output for the test's record.
run_bundle() {
    local bundle="$1" seconds="$2"
    shift 2
    if [ -n "${TAVIX_E2E_THREADED:-}" ]; then
        run_bundle_threaded "$bundle" "$seconds" "$@"
        return
    fi
    output="$(cd "$bundle" && timeout "$seconds" ./tavix-player --headless "$@" 2>&1)"
    status=$?
    echo "$output"
}

# run_bundle_threaded BUNDLE SECONDS ARGS... ($TAVIX_E2E_THREADED set): the run as run_bundle's, first with the
# direct device, then with --gfx-threaded; the threaded run's $output and $status are the test's. Both write their
# last presented frame (at the run's --screenshot path, or one of their own) and the two PNGs must be the same
# bytes; the threaded run must say it made the client with threading on.
run_bundle_threaded() {
    local bundle="$1" seconds="$2" shot="" previous="" frames=0 direct_shot direct_status
    shift 2
    local args=("$@")
    for arg in "${args[@]}"; do
        [ "$previous" = "--screenshot" ] && shot="$arg"
        [ "$previous" = "--frames" ] && frames="$arg"
        previous="$arg"
    done
    # A run of one frame presents none (the first frame is drawn unpresented): nothing to compare.
    if [ -z "$shot" ] && [ "$frames" -ge 2 ] 2>/dev/null; then
        shot="$bundle/.threaded-compare.png"
        args+=(--screenshot "$shot")
    fi
    case "$shot" in /* | "") ;; *) shot="$bundle/$shot" ;; esac
    direct_shot="$bundle/.direct-$(basename "${shot:-none}")"
    output="$(cd "$bundle" && timeout "$seconds" ./tavix-player --headless "${args[@]}" 2>&1)"
    direct_status=$?
    echo "-- direct device run (status $direct_status)"
    echo "$output"
    [ -n "$shot" ] && [ -f "$shot" ] && mv "$shot" "$direct_shot"
    output="$(cd "$bundle" && timeout "$seconds" ./tavix-player --headless --gfx-threaded "${args[@]}" 2>&1)"
    status=$?
    echo "-- threaded device run (status $status)"
    echo "$output"
    [ "$status" -eq "$direct_status" ] || fail "the threaded run exited with $status, the direct one with $direct_status"
    [ "$status" -eq 0 ] || return 0
    expect_line "GfxDevice: creating device client; threaded=1" "the threaded run"
    [ -n "$shot" ] || return 0
    [ -f "$direct_shot" ] || fail "the direct run wrote no screenshot"
    [ -f "$shot" ] || fail "the threaded run wrote no screenshot"
    cmp -s "$direct_shot" "$shot" || fail "the threaded run's screenshot differs from the direct one's"
    return 0
}

# expect_line TEXT WHAT: the output holds TEXT as a whole line.
expect_line() {
    grep -qxF -- "$1" <<<"$output" || fail "$2: no line '$1'"
}

# expect_clean_log: no script exception, no unset required hook, no device operation that fell to the base's
# stub and no engine error line in the output.
expect_clean_log() {
    grep -q "Exception:\|NullReferenceException\|NotSupportedException" <<<"$output" && fail "a script raised an exception"
    grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"
    expect_no_stub_slot
    return 0
}

# expect_no_stub_slot: no device operation of the run fell to the graphics device's unimplemented base.
expect_no_stub_slot() {
    local line
    line="$(grep -m1 "is not implemented by this device" <<<"$output")" && fail "a device operation is a stub: $line"
    return 0
}

# expect_no_error_from FOLDER...: no error line of $output names a source file of one of these folders of the
# source tree. The file's path is taken relative to this checkout first, so the folders the checkout itself lies in
# (a checkout under ".../render/...") never count.
expect_no_error_from() {
    local top line
    top="$(dirname "${BASH_SOURCE[0]}")/../.."
    # The checkout as named and with its links resolved: the compiler may have seen either.
    line="$(python3 -c '
import re, sys
roots = [r.rstrip("/") + "/" for r in sys.argv[1:3]]
folders = set(sys.argv[3:])
for line in sys.stdin:
    for path in re.findall(r"\(Filename: (.*?) Line: -?\d+\)", line):
        for root in roots:
            if path.startswith(root):
                path = path[len(root):]
                break
        if path.split("/")[0] in folders:
            print(line.strip())
            sys.exit(0)
' "$(cd "$top" && pwd -L)" "$(cd "$top" && pwd -P)" "$@" <<<"$output")"
    [ -n "$line" ] && fail "an error line from the $* code: $line"
    return 0
}

# The graphics API a test runs on: $TAVIX_E2E_API, "es2" or "es3", set by the harness's tavix_e2e_api_test for
# each of its two runs; unset, the level's own settings choose. Levels get it through their PlayerSettings'
# targetIOSGraphics, the setting the shell chooses the rendering API by.

# api_description DESCRIPTION OUT: OUT is the description with PlayerSettings.targetIOSGraphics set for
# $TAVIX_E2E_API (2 admits OpenGL ES 2.0 only, 3 also 3.0), a PlayerSettings object added when it has none.
api_description() {
    local description="$1" out="$2" target=""
    case "${TAVIX_E2E_API:-}" in
        es2) target=2 ;;
        es3) target=3 ;;
        "") cp "$description" "$out" && return 0; return 1 ;;
        *) echo "FAIL: unknown TAVIX_E2E_API '$TAVIX_E2E_API' (es2 or es3)" >&2; return 1 ;;
    esac
    python3 - "$description" "$out" "$target" <<'PY'
import json, sys
source, out, target = sys.argv[1], sys.argv[2], int(sys.argv[3])
description = json.load(open(source))
settings = [o for o in description["objects"] if o.get("class") == "PlayerSettings"]
if not settings:
    settings = [{"class": "PlayerSettings", "fields": {}}]
    description["objects"].append(settings[0])
for o in settings:
    o.setdefault("fields", {})["targetIOSGraphics"] = target
json.dump(description, open(out, "w"), indent=1)
PY
}

# build_level TOOL DESCRIPTION OUT: tavix-data builds OUT from the description, a mainData for $TAVIX_E2E_API. The description
# is written beside itself under another name, so files it names by relative path are still found.
build_level() {
    local tool="$1" description="$2" out="$3" api_copy
    api_copy="$(dirname "$description")/.api-$$-$(basename "$description")"
    # Only mainData holds the player settings.
    if [ -z "${TAVIX_E2E_API:-}" ] || [ "$(basename "$out")" != "mainData" ]; then
        "$tool" build "$description" "$out"
        return
    fi
    api_description "$description" "$api_copy" || return 1
    "$tool" build "$api_copy" "$out"
    local built=$?
    rm -f "$api_copy"
    return $built
}

# expect_graphics_api: the player made the device of $TAVIX_E2E_API (nothing to check when it is unset).
expect_graphics_api() {
    case "${TAVIX_E2E_API:-}" in
        es2) expect_line "Creating OpenGLES2.0 graphics device" "the OpenGL ES 2.0 run" ;;
        es3) expect_line "Creating OpenGL ES 3.0 graphics device" "the OpenGL ES 3.0 run" ;;
    esac
    return 0
}

# run_screenshot BUNDLE FRAMES: tavix-player in the bundle on a 160 x 120 screen for FRAMES frames of virtual time,
# its last presented frame written to BUNDLE/last.png and its log in $output (printed); fails on a non-zero exit, an
# unclean log, an error line from the physics or render code or the physics kit, or another graphics API than the
# run's.
run_screenshot() {
    local bundle="$1" frames="$2" status
    output="$(cd "$bundle" && timeout 120 ./tavix-player --screen 160x120@1 --frames "$frames" --virtual-time \
              --screenshot "$bundle/last.png" 2>&1)"
    status=$?
    echo "$output"
    [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
    expect_clean_log
    grep -qE "\(Filename: [^)]*(physics|render)/" <<<"$output" &&
        fail "an error line from the physics or render code or the physics kit"
    expect_graphics_api
}

# level_bundle PLAYER TOOL DESCRIPTION [RESOURCES]: a fresh bundle folder holding the player (linked as in
# make_bundle), the script metadata it writes and a "mainData" that tavix-data builds from the description, and with
# RESOURCES (the built-in resources file) that file and its pixels in the Data folder; prints the folder's path. The
# caller removes it. On failure it says why (on stderr, as its output is the path) and returns 1.
level_bundle() {
    local player="$1" tool="$2" description="$3" resources="${4:-}" bundle why=""
    bundle="$(mktemp -d)" || { echo "FAIL: no temporary folder" >&2; return 1; }
    if ! { ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"; } ||
        ! mkdir -p "$bundle/Data"; then
        why="cannot copy $player"
    elif [ -n "$resources" ] && ! cp "$resources" "$bundle/Data/tavix default resources"; then
        why="no built-in resources"
    elif [ -n "$resources" ] && ! cp "$resources.resS" "$bundle/Data/tavix default resources.resS"; then
        why="no built-in resource pixels"
    elif ! "$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" >&2; then
        why="metadata not written"
    elif ! build_level "$tool" "$description" "$bundle/Data/mainData" >&2; then
        why="tavix-data could not build the level"
    fi
    if [ -n "$why" ]; then
        rm -rf "$bundle"
        echo "FAIL: $why" >&2
        return 1
    fi
    echo "$bundle"
}

# free_udp_port: prints a UDP port of 127.0.0.1 that is free at this moment.
free_udp_port() {
    python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

# wait_for_line LOG LINE PID WHAT: waits until LOG holds LINE as a whole line while the player PID runs, 30 s at
# most; fails (printing LOG) when the player ends first or the time runs out.
wait_for_line() {
    local tenths=0
    until grep -qxF -- "$2" "$1" 2>/dev/null; do
        kill -0 "$3" 2>/dev/null || { cat "$1"; fail "$4 ended before '$2'"; }
        [ "$tenths" -ge 300 ] && { cat "$1"; fail "no '$2' from $4 within 30 s"; }
        sleep 0.1
        tenths=$((tenths + 1))
    done
}

# wait_for_lines LOG PATTERN COUNT PID WHAT SECONDS: waits until LOG holds COUNT lines matching the extended regular
# expression PATTERN while the player PID runs, SECONDS at most; fails (printing LOG's last lines) when the player
# ends first or the time runs out.
wait_for_lines() {
    local tenths=0 have
    while have=$(grep -cE -- "$2" "$1" 2>/dev/null); [ "${have:-0}" -lt "$3" ]; do
        kill -0 "$4" 2>/dev/null || { tail -40 "$1"; fail "$5 ended with $have lines '$2', before $3"; }
        [ "$tenths" -ge $(($6 * 10)) ] && { tail -40 "$1"; fail "$5 logged $have lines '$2' within $6 s, not $3"; }
        sleep 0.1
        tenths=$((tenths + 1))
    done
}

# stop_player PID SECONDS LOG: SIGTERM to the background player PID (it resigns active and terminates as a device's
# would), then wait_exit for it, which sets $status.
stop_player() {
    kill -TERM "$1" 2>/dev/null
    wait_exit "$1" "$2" "$3"
}

# start_http_server [--files FOLDER] [--cert FILE --key FILE]: starts the python test server of tests/support on
# 127.0.0.1 at a port the system picks and sets $http_server_port and $http_server_pid. It stops when the script
# exits: stop_http_server joins the EXIT trap set so far (a trap the script sets later must call it itself).
start_http_server() {
    local folder line
    folder="$(mktemp -d)" || fail "no temporary folder"
    mkfifo "$folder/out" || fail "no pipe for the test server"
    python3 "$(dirname "${BASH_SOURCE[0]}")/../support/http_test_server.py" "$@" >"$folder/out" 2>/dev/null &
    http_server_pid=$!
    # Opening the pipe waits for the server to open its end; the line comes once it listens.
    exec {http_server_fd}<"$folder/out"
    rm -rf "$folder"
    read -r -t 20 -u "$http_server_fd" line || { stop_http_server; fail "the test server printed no port"; }
    http_server_port="${line#PORT }"
    local current
    current="$(trap -p EXIT)"
    current="${current#trap -- \'}"
    current="${current%\' EXIT}"
    current="${current//\'\\\'\'/\'}"
    trap "stop_http_server${current:+; $current}" EXIT
}

# stop_http_server: ends the server start_http_server started (nothing when none runs).
stop_http_server() {
    [ -n "${http_server_pid:-}" ] || return 0
    kill "$http_server_pid" 2>/dev/null
    wait "$http_server_pid" 2>/dev/null
    exec {http_server_fd}<&-
    http_server_pid=""
}

# start_backend FOLDER [ARGS...]: starts $TAVIX_BACKEND (tavix-backend) on 127.0.0.1 at a port it chooses, with its
# database, log and output in FOLDER and the given arguments (a new database needs --seed), waits at most 30 s for
# its listening line (filling a new database commits to disk, which takes seconds on a loaded machine) and sets
# $BACKEND_URL, $BACKEND_PID and $BACKEND_LOG; a server that ends first or prints no line fails the test with its
# output. A server left running is stopped when the script exits (the EXIT trap set
# so far is joined; a trap the script sets later must call stop_backend itself).
start_backend() {
    local folder="$1" line tenths=0
    shift
    [ -x "${TAVIX_BACKEND:-}" ] || fail "TAVIX_BACKEND names no tavix-backend program"
    BACKEND_LOG="$folder/backend.log"
    BACKEND_OUTPUT="$folder/backend.out"
    "$TAVIX_BACKEND" --port 0 --database "$folder/backend.sqlite" --log "$BACKEND_LOG" "$@" >"$BACKEND_OUTPUT" 2>&1 &
    BACKEND_PID=$!
    local current
    current="$(trap -p EXIT)"
    current="${current#trap -- \'}"
    current="${current%\' EXIT}"
    current="${current//\'\\\'\'/\'}"
    trap "backend_cleanup${current:+; $current}" EXIT
    until line="$(grep -m1 '^tavix-backend: listening on http://127.0.0.1:[0-9]*$' "$BACKEND_OUTPUT")"; do
        if ! kill -0 "$BACKEND_PID" 2>/dev/null; then
            wait "$BACKEND_PID"
            local ended=$?
            BACKEND_PID=""
            cat "$BACKEND_OUTPUT"
            fail "tavix-backend ended with status $ended before it listened"
        fi
        # Two minutes: a sanitizer build of the stand-in, started beside a full parallel suite, can take far longer
        # than its usual fraction of a second to open its database and listen.
        if [ "$tenths" -ge 1200 ]; then
            cat "$BACKEND_OUTPUT"
            backend_cleanup
            fail "tavix-backend printed no listening line within 120 s"
        fi
        sleep 0.1
        tenths=$((tenths + 1))
    done
    BACKEND_URL="${line#tavix-backend: listening on }"
}

# stop_backend: SIGTERM to the server start_backend started, by its process id; waits at most 10 s and expects
# status 0 (nothing when none runs).
stop_backend() {
    [ -n "${BACKEND_PID:-}" ] || return 0
    kill -TERM "$BACKEND_PID" 2>/dev/null
    wait_exit "$BACKEND_PID" 10 "$BACKEND_OUTPUT"
    BACKEND_PID=""
    expect_status "$status" 0 "tavix-backend"
}

# backend_cleanup: the EXIT trap's part: a server still running is killed by its process id.
backend_cleanup() {
    [ -n "${BACKEND_PID:-}" ] || return 0
    kill -KILL "$BACKEND_PID" 2>/dev/null
    wait "$BACKEND_PID" 2>/dev/null
    BACKEND_PID=""
}

# play_network_game PLAYER SERVER_DATA CLIENT_DATA SERVER_FRAMES CLIENT_FRAMES: a network game between two headless
# players in real time on 127.0.0.1, at a UDP port free at the start: the server hosts (2 connections), the client
# joins once the server says it hosts; each runs its frames and is waited for 60 s at most. Sets $server_status,
# $client_status, $server_output and $client_output, and prints both logs for the test's record. The bundles and
# any player left running go when the script exits (the EXIT trap is this function's).
play_network_game() {
    local player="$1" server_data="$2" client_data="$3" server_frames="$4" client_frames="$5" port
    network_server_bundle="$(make_bundle "$player" "$server_data")" || exit 1
    network_client_bundle="$(make_bundle "$player" "$client_data")" || { rm -rf "$network_server_bundle"; exit 1; }
    network_server_pid=""
    network_client_pid=""
    trap 'network_game_cleanup' EXIT
    port="$(free_udp_port)" || fail "no free port"
    (cd "$network_server_bundle" && exec ./tavix-player --headless --frames "$server_frames" --net-server "$port" \
        --net-connections 2 >server.log 2>&1) &
    network_server_pid=$!
    # The client starts once the server hosts the game.
    wait_for_line "$network_server_bundle/server.log" "Net: OnServerInitialized 0" "$network_server_pid" "the server"
    (cd "$network_client_bundle" && exec ./tavix-player --headless --frames "$client_frames" \
        --net-connect "127.0.0.1:$port" >client.log 2>&1) &
    network_client_pid=$!
    wait_exit "$network_server_pid" 60 "$network_server_bundle/server.log"
    server_status=$status
    network_server_pid=""
    wait_exit "$network_client_pid" 60 "$network_client_bundle/client.log"
    client_status=$status
    network_client_pid=""
    server_output="$(cat "$network_server_bundle/server.log")"
    client_output="$(cat "$network_client_bundle/client.log")"
    echo "-- server"; echo "$server_output"
    echo "-- client"; echo "$client_output"
}

# server_and_client_bundles PLAYER SERVER_DATA CLIENT_DATA: sets $server_bundle and $client_bundle to fresh
# bundles of the player with each Data folder, and $server_pid and $client_pid to empty; when the script exits, a
# player still running under either is killed and both bundles go (the EXIT trap is this function's).
server_and_client_bundles() {
    server_bundle="$(make_bundle "$1" "$2")" || exit 1
    client_bundle="$(make_bundle "$1" "$3")" || { rm -rf "$server_bundle"; exit 1; }
    server_pid=""
    client_pid=""
    trap 'server_and_client_cleanup' EXIT
}

server_and_client_cleanup() {
    [ -n "${server_pid:-}" ] && kill -KILL "$server_pid" 2>/dev/null
    [ -n "${client_pid:-}" ] && kill -KILL "$client_pid" 2>/dev/null
    rm -rf "${server_bundle:-}" "${client_bundle:-}"
}

# positions_follow SERVER_LOG CLIENT_LOG MIN_SERVER MIN_CLIENT [LAST_WITHIN]: every position the client logged
# ("Received: ") after its first is one the server logged ("Path: "), in the server's order, with at least MIN of
# each; with LAST_WITHIN the client's last is among the server's last LAST_WITHIN. Prints the counts.
positions_follow() {
    python3 - "$@" <<'PY'
import sys
def lines(path, prefix):
    return [l[len(prefix):] for l in open(path, errors="replace").read().splitlines() if l.startswith(prefix)]
server = lines(sys.argv[1], "Path: ")
client = lines(sys.argv[2], "Received: ")
if len(server) < int(sys.argv[3]) or len(client) < int(sys.argv[4]):
    sys.exit(f"too few positions: server {len(server)}, client {len(client)}")
where = {p: i for i, p in enumerate(server)}
last = -1
for p in client[1:]:
    if p not in where:
        sys.exit(f"client position {p} was never the server's")
    if where[p] <= last:
        sys.exit(f"client position {p} out of the server's order")
    last = where[p]
if len(sys.argv) > 5 and last < len(server) - int(sys.argv[5]):
    sys.exit(f"the client's last position is the server's {last} of {len(server)}")
print(f"{len(client) - 1} received positions follow the server's {len(server)}")
PY
}

network_game_cleanup() {
    [ -n "${network_server_pid:-}" ] && kill -KILL "$network_server_pid" 2>/dev/null
    [ -n "${network_client_pid:-}" ] && kill -KILL "$network_client_pid" 2>/dev/null
    rm -rf "${network_server_bundle:-}" "${network_client_bundle:-}"
}

# stage_level_with_shader DESCRIPTION SHADER: a fresh folder holding the description as "mainData.json" and the
# shader text file it names beside it; prints the folder's path. The caller removes it.
stage_level_with_shader() {
    local work
    work="$(mktemp -d)" || return 1
    if ! cp "$1" "$work/mainData.json" || ! cp "$2" "$work/$(basename "$2")"; then
        rm -rf "$work"
        return 1
    fi
    echo "$work"
}

# play_screenshot BUNDLE RESOURCES WIDTH HEIGHT [FRAMES [FRAME_SECONDS]]: plays the bundle's level with the built-in
# resources for FRAMES (3 unless given) frames of virtual time, each FRAME_SECONDS long when given, at that screen
# size and leaves its screenshot in BUNDLE/last.png; fails on a bad exit, a sanitizer report or an error line from
# the render code.
play_screenshot() {
    local bundle="$1" resources="$2" width="$3" height="$4" frames="${5:-3}"
    local clock=()
    [ -n "${6:-}" ] && clock=(--frame-clock "$6")
    export HOME="$bundle/home"
    mkdir -p "$HOME"
    cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
    run_bundle "$bundle" 240 --screen "${width}x${height}@1" --frames "$frames" --virtual-time "${clock[@]}" \
        --screenshot "$bundle/last.png" >"$bundle/run.log"
    expect_status "$status" 0 "tavix-player"
    expect_clean_log
    expect_graphics_api
    grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$output" && fail "a sanitizer report"
    grep -qE "\(Filename: [^)]*(render|shaders|textures|gfx)/" <<<"$output" &&
        { echo "$output"; fail "an error line from the render code"; }
    return 0
}

# sdk_messages: the messages of the SDK's and the wrapper's lines of $output, their heads ("PELK DEBUG
# <file:(line)> ", "PELK TAVIX WRAPPER DEBUG <file:(line)> ") cut off.
sdk_messages() {
    sed -n 's/^PELK \(TAVIX WRAPPER \)\{0,1\}[A-Z]* <[^>]*> //p' <<<"$output"
}

# sdk_active_user_setup FOLDER SEED SETTINGS GROUP BUNDLE...: the active user's set-up. Each BUNDLE becomes the
# accounts' probe app (its identifier, the keychain group GROUP, the SDK's settings document SETTINGS); FOLDER gets
# seed.json (the stand-in's seed SEED for the probe's game 4242), faults.txt (the second session check finds the
# session ended) and events.txt (the background at 69 s, the foreground at 70 s).
sdk_active_user_setup() {
    local folder="$1" seed="$2" settings="$3" group="$4" app
    shift 4
    for app in "$@"; do
        mkdir -p "$app/PelladromeSDK.bundle"
        printf '<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.pelladrome.probe</string>%s</dict></plist>\n' \
            "<key>Tavix_KeychainAccessGroup</key><string>$group</string>" >"$app/Info.plist"
        cp "$settings" "$app/PelladromeSDK.bundle/settings.json" || fail "no SDK settings document"
    done
    python3 - "$seed" "$folder/seed.json" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["publisher"]["game_id"] = 4242
json.dump(seed, open(sys.argv[2], "w"))
PY
    printf '# the second session check finds the session ended\n/games_redirect/4242 after 1 ended\n' >"$folder/faults.txt"
    printf '# when event\n69 background\n70 foreground\n' >"$folder/events.txt"
}

# expect_lines_in_order TEXT...: each TEXT is a whole line of $output, each after the one before.
expect_lines_in_order() {
    local rest="$output" text
    for text in "$@"; do
        grep -qxF -- "$text" <<<"$rest" || fail "\"$text\" is missing or out of order"
        rest="$(sed -n "$(grep -nxF -- "$text" <<<"$rest" | head -n1 | cut -d: -f1),\$p" <<<"$rest" | tail -n +2)"
    done
}

# write_downloaded_document DOCUMENTS NAME FILE: FILE becomes the configuration store's downloaded copy of document
# NAME in the persistent data folder DOCUMENTS, which the store reads before the built asset; the file name's prefix
# and suffix are the registry's (game/names/ServiceNames.h).
write_downloaded_document() {
    local documents="$1" name="$2" file="$3" names prefix suffix
    names="$(dirname "${BASH_SOURCE[0]}")/../../game/names/ServiceNames.h"
    prefix="$(sed -n 's/.*TEXT(kConfigFilePrefix, "\([^"]*\)".*/\1/p' "$names")"
    suffix="$(sed -n 's/.*TEXT(kConfigFileSuffix, "\([^"]*\)".*/\1/p' "$names")"
    [ -n "$prefix" ] && [ -n "$suffix" ] || fail "no downloaded-copy name in $names"
    cp "$file" "$documents$prefix$name$suffix" || fail "cannot write the downloaded copy of $name"
}

# The fight harness (tests/e2e/fight_harness.sh): its probe reads its plan, and the configuration store its downloaded
# copies, from the persistent data folder, and the player keeps its preferences in its preference file; both lie in
# the app's home, which a player without an Info.plist (bundle identifier "tavix-player") keeps under the run's HOME
# as .local/share/tavix/tavix-player when XDG_DATA_HOME is unset.

# app_home HOME: the app's home of a run whose HOME is HOME; printed.
app_home() {
    echo "$1/.local/share/tavix/tavix-player"
}

# fight_data_folder HOME: the persistent data folder of a run whose HOME is HOME (made when missing); printed.
fight_data_folder() {
    mkdir -p "$(app_home "$1")/Documents" || fail "no persistent data folder under $1"
    echo "$(app_home "$1")/Documents"
}

# write_fight_plan HOME: the fight probe's plan for a run whose home is HOME, from standard input (one step a line;
# tests/e2e/fight_probe/FightProbe.h gives the forms).
write_fight_plan() {
    cat >"$(fight_data_folder "$1")/fight_plan.txt" || fail "cannot write the fight plan"
}

# write_fight_document HOME NAME FILE: FILE replaces the configuration document NAME for a run whose home is HOME,
# as the configuration store's downloaded copy.
write_fight_document() {
    write_downloaded_document "$(fight_data_folder "$1")" "$2" "$3"
}

# write_preference_file HOME JSON: the entries of the JSON object (texts, integers, reals) put into the player
# preference file of a run whose HOME is HOME, as the player keeps them; the file is made when missing and keeps its
# other entries.
write_preference_file() {
    python3 - "$(app_home "$1")" "$2" <<'PY' || fail "cannot write the preference file"
import json, os, plistlib, sys
home, entries = sys.argv[1], json.loads(sys.argv[2])
folder = os.path.join(home, "Library", "Preferences")
os.makedirs(folder, exist_ok=True)
path = os.path.join(folder, "tavix-player.plist")
prefs = plistlib.load(open(path, "rb")) if os.path.exists(path) else {}
prefs.update(entries)
plistlib.dump(prefs, open(path, "wb"))
PY
}

# backend_call PATH FIELD=VALUE...: one call to the stand-in at $BACKEND_URL as the game's client sends it (a form);
# its answer printed.
backend_call() {
    python3 - "$BACKEND_URL/api/$1" "${@:2}" <<'PY'
import sys, urllib.parse, urllib.request
fields = [tuple(pair.split("=", 1)) for pair in sys.argv[2:]]
body = urllib.parse.urlencode(fields).encode()
print(urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=body)).read().decode())
PY
}

# backend_data_member ANSWER KEY: a member of an answer's data, printed.
backend_data_member() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])["data"][sys.argv[2]])' "$1" "$2"; }

# backend_home_settings HOME SETTINGS: the settings document's publisher and backend members in the preference file
# of a run whose home is HOME, the publisher's address the stand-in's at $BACKEND_URL.
backend_home_settings() {
    python3 - "$2" "$(app_home "$1")/Library/Preferences/tavix-player.plist" "${BACKEND_URL#http://}" <<'PY' ||
import json, plistlib, sys
settings = json.load(open(sys.argv[1]))
prefs = plistlib.load(open(sys.argv[2], "rb"))
prefs.update({k: v for k, v in settings.items() if k.startswith(("services.publisher.", "backend."))})
prefs["services.publisher.text_a"] = sys.argv[3]
plistlib.dump(prefs, open(sys.argv[2], "wb"))
PY
        fail "no settings"
}

# backend_sign_in SETTINGS NAME: a new account NAME signed in at the stand-in at $BACKEND_URL with the sign-in texts
# of the settings document, as a player's first sign-in makes it; its session printed.
backend_sign_in() {
    local text1 text3 answer
    text1="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_1"])' "$1")" || return 1
    text3="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["backend.sign_in_text_3"])' "$1")" || return 1
    answer="$(backend_call account/sign_in session= "sign_in_1=$text1" "sign_in_2=$2" "sign_in_3=$text3" \
        sign_in_4=player)" || return 1
    backend_data_member "$answer" session
}

# publisher_keychain_sign_in HOME KEYCHAIN_TOOL BUNDLE USER NAME COOKIE: the publisher user USER (NAME) signed in on an
# earlier run of BUNDLE for a run whose HOME is HOME: her user data and the portal's session cookie COOKIE for the
# stand-in at $BACKEND_URL in the keychain of the app's group (which the bundle's Info.plist names).
publisher_keychain_sign_in() {
    local home="$1" tool="$2" bundle="$3" user="$4" name="$5" cookie="$6" hostport="${BACKEND_URL#http://}"
    HOME="$home" "$tool" "$bundle" put "$hostport.user_data" \
        "{\"id\": $user, \"username\": \"$name\", \"premium\": true, \"notifications_count\": 0}" ||
        fail "no publisher user in the keychain"
    HOME="$home" "$tool" "$bundle" put "$hostport.cookies" \
        "[\"_pelladrome_session=$cookie; path=/; expires=Wed, 01-Jan-2031 00:00:00 GMT\"]" ||
        fail "no portal session cookie in the keychain"
}
