#!/usr/bin/env bash
# Configures and builds the tree with a CMake preset (default: "default").
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
# Cache hits do not depend on where the tree was cloned.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Debug builds would otherwise hash the build folder's absolute path into every entry.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
