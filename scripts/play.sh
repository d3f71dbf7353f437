#!/usr/bin/env bash
# Sets the machine up, builds everything (the game and build/Data) and plays: tavix-player from the build folder,
# whose Data folder is build/Data. Headless without a display; extra arguments go to the player
# (--frames N stops after N frames instead of 120, --bundle FOLDER plays FOLDER/Data, --screen WxH[@scale] sets the
# screen, --virtual-time runs on virtual time, --frame-clock SECONDS gives every frame that duration,
# --screenshot PATH keeps the last frame as a PNG; docs/player.md lists them all).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh default
# 120 frames unless the arguments give a count, so "play.sh --screenshot shot.png" ends and writes its picture.
frames_given=0
for argument in "$@"; do
  if [ "$argument" = "--frames" ]; then
    frames_given=1
  fi
done
if [ "$frames_given" -eq 0 ]; then
  set -- --frames 120 "$@"
fi
exec ./build/tavix-player "$@"
