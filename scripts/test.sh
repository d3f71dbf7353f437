#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test (unit, gl, e2e, slow).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh default
ctest --preset default -j "$(nproc)" --timeout 600
