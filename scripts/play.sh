#!/usr/bin/env bash
# Sets the machine up, builds everything (the game and build/Data, the game's content) and plays: tavix-player from
# the build folder, whose Data folder is build/Data (starting with the boot scene), against tavix-backend, the
# game's backend stand-in on loopback (its database and log in build/backend/, filled from
# content/settings/backend_seed.json, on the real clock), which is stopped by its process id when the player ends
# or the script is interrupted, with the game's development settings (content/settings/development.json) for the
# run. In a window where a display exists, headless without one (600 frames unless given); --offline plays
# without the stand-in; other arguments go to the player (--frames N stops after N frames,
# --bundle FOLDER plays FOLDER/Data, --screen WxH[@scale] sets the screen, --virtual-time runs on virtual time,
# --frame-clock SECONDS gives every frame that duration, --screenshot PATH keeps the last frame as a PNG;
# docs/player.md lists them all, docs/backend.md the stand-in). The addresses the game opens (the rating page) are
# appended to build/opened-urls.txt by scripts/record-url.sh, not opened on the host. The build step's job count is
# CMAKE_BUILD_PARALLEL_LEVEL's where it is set (scripts/build.sh), every core otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
offline=0
arguments=()
for argument in "$@"; do
  if [ "$argument" = "--offline" ]; then
    offline=1
  else
    arguments+=("$argument")
  fi
done
set -- ${arguments[@]+"${arguments[@]}"}
bash scripts/install-deps.sh
bash scripts/build.sh default
# In a window where a display exists, until it is closed; headless (no display, or --headless) for 600 frames unless
# the arguments give a count, so "play.sh --screenshot shot.png" ends and writes its picture.
frames_given=0
headless=0
for argument in "$@"; do
  case "$argument" in
    --frames) frames_given=1 ;;
    --headless) headless=1 ;;
    --window) headless=0 ;;
  esac
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
fi
if [ "$frames_given" -eq 0 ] && [ "$headless" -eq 1 ]; then
  set -- --frames 600 "$@"
fi
# The game's settings (its keys and the publisher's texts) for the run only.
set -- --settings "$PWD/content/settings/development.json" "$@"
export TAVIX_OPENED_URLS="$PWD/build/opened-urls.txt"
set -- --url-opener "$PWD/scripts/record-url.sh" "$@"
if [ "$offline" -eq 1 ]; then
  exec ./build/tavix-player "$@"
fi

backend_folder=build/backend
mkdir -p "$backend_folder"
backend_pid=""
player_pid=""
# The player runs in the background so an interruption reaches this script at once; both are ended by their ids.
stop_all() {
  if [ -n "$player_pid" ]; then
    kill -TERM "$player_pid" 2>/dev/null || true
    wait "$player_pid" 2>/dev/null || true
    player_pid=""
  fi
  if [ -n "$backend_pid" ]; then
    kill -TERM "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
    backend_pid=""
  fi
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
./build/tools/backend/tavix-backend --port 0 --database "$backend_folder/backend.sqlite" \
  --seed content/settings/backend_seed.json --settings content/settings/development.json \
  --log "$backend_folder/backend.log" >"$backend_folder/backend.out" 2>&1 &
backend_pid=$!
backend_url=""
for _ in $(seq 100); do
  line="$(grep -m1 '^tavix-backend: listening on ' "$backend_folder/backend.out" || true)"
  if [ -n "$line" ]; then
    backend_url="${line#tavix-backend: listening on }"
    break
  fi
  kill -0 "$backend_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$backend_url" ]; then
  cat "$backend_folder/backend.out" >&2
  echo "play.sh: tavix-backend did not start (--offline plays without it)" >&2
  exit 1
fi
./build/tavix-player --backend "$backend_url" "$@" &
player_pid=$!
status=0
wait "$player_pid" || status=$?
player_pid=""
exit "$status"
