#!/usr/bin/env bash
# Sets the machine up, builds everything and runs the main job.
# The game executable does not exist yet: until it does, the main job is the core's own test binary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh default
./build/core/core_tests --gtest_brief=1
