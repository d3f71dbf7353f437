#!/usr/bin/env bash
# Mutated levels through the product: builds every level of tests/fixtures with tavix-data, makes COUNT seeded
# mutants of their files (bit flips, byte runs, truncation, header fields, count and size fields set to extremes,
# and the size fields inside embedded fonts, sounds and other blobs found through the object table and the class
# layouts), plays each in tavix-player (30 frames on virtual time) and dumps it with tavix-data, and prints a table
# by level of mutants by kind, exit statuses, signals, sanitizer reports, time limits and peak memory, with every
# limit hit and signal classified. Findings keep their mutant, log and command under <build>/mutate-levels/findings/.
# Exit status 1 when anything was found.
#   scripts/mutate-levels.sh --count 5000 --build asan --jobs 10
#   scripts/mutate-levels.sh --count 50 --level font_level --kind embedded --seed 7 --jobs 4
# Options: --count N, --build default|asan|tsan|FOLDER, --seed S, --limit SECONDS (wall, default 10), --budget
# SECONDS (processor time beyond the unmutated level's, default 2), --memory MB (peak resident, default 2048),
# --frames N, --jobs N, --out FOLDER, --level NAME, --kind bits|run|truncate|header|count|embedded, --list-fields
# (the embedded kind's fields, then stop).
set -euo pipefail
exec python3 "$(dirname "$0")/mutate_levels.py" "$@"
