#!/usr/bin/env bash
# Mutated levels through the product: builds every level of tests/fixtures with tavix-data, makes COUNT seeded
# mutants of their files (bit flips, byte runs, truncation, header fields, count and size fields set to extremes),
# plays each in tavix-player (a few frames on virtual time) and dumps it with tavix-data, and prints a table of exit
# statuses, signals, sanitizer reports, runs over the time limit and peak memory. Findings keep their mutant, log
# and command under <build>/mutate-levels/findings/. Exit status 1 when anything was found.
#   scripts/mutate-levels.sh --count 2000 --build asan
#   scripts/mutate-levels.sh --count 50 --level first_level --seed 7 --jobs 4
# Options: --count N, --build default|asan|tsan|FOLDER, --seed S, --limit SECONDS (wall, default 10), --budget
# SECONDS (processor time beyond the unmutated level's, default 2), --frames N, --jobs N, --out FOLDER, --level NAME,
# --kind bits|run|truncate|header|count.
set -euo pipefail
exec python3 "$(dirname "$0")/mutate_levels.py" "$@"
