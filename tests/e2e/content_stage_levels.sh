#!/usr/bin/env bash
# The content staging's scenes beyond the boot scene: a throwaway project stages a copy of content/ with two more
# scenes (copies of the boot scene under other names) and the staged mainData's build settings list the three in
# order, while each further scene is staged under the file name the player reads it from: the second scene of the
# build settings from "level0", the third from "level1".
set -uo pipefail
source_dir="$1"
source "$(dirname "$0")/lib.sh"
work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT

cp -R "$source_dir/content" "$work/content" || fail "no copy of content/"
for scene in Second Third; do
    cp "$work/content/scenes/Boot.json" "$work/content/scenes/$scene.json"
done
cat >"$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(stage_levels NONE)
include($source_dir/content/StageContent.cmake)
tavix_stage_content(SOURCE $work/content STAGE $work/stage SCENES Boot Second Third CONFIG_FOLDER Config)
message(STATUS "staged levels: \${TAVIX_STAGED_LEVELS}")
CMAKE
configured="$(cmake -S "$work" -B "$work/build" 2>&1)" || fail "the staging project did not configure:"$'\n'"$configured"
grep -q "staged levels: level0;level1$" <<<"$configured" || fail "the staged levels are not level0 and level1:"$'\n'"$configured"
[ -f "$work/stage/level0.json" ] && [ -f "$work/stage/level1.json" ] && [ ! -e "$work/stage/level2.json" ] ||
    fail "the stage holds: $(ls "$work/stage")"
python3 - "$work/stage/mainData.json" <<'PY' || fail "the build settings do not list the three scenes in order"
import json, sys
main = json.load(open(sys.argv[1]))
levels = [o for o in main["objects"] if o["class"] == "BuildSettings"][0]["fields"]["levels"]
assert levels == ["Assets/Scenes/Boot.scene", "Assets/Scenes/Second.scene", "Assets/Scenes/Third.scene"], levels
PY
echo "PASS"
