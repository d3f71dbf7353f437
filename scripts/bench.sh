#!/usr/bin/env bash
# Builds the benchmarks (Release, tests off), runs every one and prints the table of ratios against the baselines.
# Extra arguments go to every benchmark program (for example --benchmark_min_time=0.1).
# BENCH_REPETITIONS (default 3): runs per benchmark; the table uses their median.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh bench

results=build-bench/bench-results
mkdir -p "$results"
rm -f "$results"/*.txt
repetitions="${BENCH_REPETITIONS:-3}"
for program in build-bench/bench/bench_*; do
  [ -x "$program" ] || continue
  name="$(basename "$program")"
  echo "== $name"
  "$program" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true "$@" \
    | tee "$results/$name.txt" | grep -v '^SUMMARY|'
done

# The product's frame: tavix-player on a generated level of 10,000 lit quads.
echo "== player frame, 10,000 lit quads"
if ! python3 bench/PlayerLitQuadsFrame.py build-bench/tavix-player build-bench/tools/tavix-data build-bench/Data \
  --summary >"$results/player_lit_quads.txt"; then
  echo "the player frame was not measured"
fi

# The product's frame: tavix-player on generated levels of 1,000 and 10,000 moving sprites, on ES2 and ES3.
echo "== player frame, moving sprites"
if ! python3 bench/PlayerMovingSpritesFrame.py build-bench/tavix-player build-bench/tools/tavix-data build-bench/Data \
  --runs "$repetitions" --summary >"$results/player_moving_sprites.txt"; then
  echo "the moving sprites' frame was not measured"
fi

# The game as the product plays it: the fight's frame, the menu's load and the start-up, each against a baseline.
echo "== game frames"
if ! python3 bench/GameFrames.py build-bench/tavix-player build-bench/Data --runs "$repetitions" \
  --summary >"$results/game_frames.txt"; then
  echo "the game's frames were not measured"
fi

echo
echo "Ratios (median of $repetitions runs; full output in $results/)"
cat "$results"/*.txt | grep '^SUMMARY|' | awk -F'|' '
  BEGIN { printf "%-32s %-52s %9s  %s\n", "benchmark", "comparison", "ratio", "figures" }
  { printf "%-32s %-52s %9s  %s\n", $2, $3, $4, $5 }
  END { print "(throughput ratios: above 1 is faster than the baseline; time ratios: below 1 is faster)" }'
