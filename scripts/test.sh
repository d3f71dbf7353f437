#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test (unit, gl, e2e, slow).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh default
# Two more tests than cores: the player runs on real time spend seconds waiting, which on a small machine left a
# core idle for each of them.
ctest --preset default -j "$(( $(nproc) + 2 ))" --timeout 600
