#!/usr/bin/env bash
# Configures and builds the tree with a CMake preset (default: "default"). The build runs as many jobs as the machine
# has cores unless CMAKE_BUILD_PARALLEL_LEVEL gives the count (cmake --build reads it; the presets set none).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
# Cache hits do not depend on where the tree was cloned.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Debug builds would otherwise hash the build folder's absolute path into every entry.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
