#!/usr/bin/env bash
# Runs a fuzz campaign: builds the fuzz preset's targets, runs each for SECONDS (default 60) on its seed corpus,
# TAVIX_FUZZ_JOBS of them at once (default: a quarter of the cores), and prints one line per target: executions,
# their rate, coverage and findings, then the campaign's wall time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]          e.g. scripts/fuzz.sh 600 SettingsManagers ScriptFieldArrays
#   scripts/fuzz.sh --minutes MINUTES [TARGET...]  e.g. scripts/fuzz.sh --minutes 10 (every target ten minutes)
# TAVIX_FUZZ_RUNS=N ends a target after N executions when that comes before SECONDS.
# Each target's new inputs go to build-fuzz/fuzz-runs/<target>/corpus (the seed folders are only read), its
# log to .../log.txt and anything it finds (crash, leak, timeout, out-of-memory) to .../findings/. The exit status
# is 1 when any target found something or ended without its summary.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS | --minutes MINUTES] [TARGET...]" >&2
  exit 2
}
if [ "${1:-}" = "--minutes" ]; then
  [[ "${2:-}" =~ ^[0-9]+$ ]] && [ "$2" -gt 0 ] || usage
  seconds=$(( $2 * 60 ))
  shift 2
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
else
  seconds=60
fi
[ "$seconds" -gt 0 ] || usage
jobs="${TAVIX_FUZZ_JOBS:-$(( $(nproc) / 4 > 0 ? $(nproc) / 4 : 1 ))}"

# Every <folder>/fuzz/<Name>.cpp is the program build-fuzz/<folder>/fuzz_<Name>, seeded by <folder>/fuzz/corpus/<Name>.
declare -A program seeds
while IFS= read -r source; do
  folder="${source%/fuzz/*}"
  name="$(basename "$source" .cpp)"
  program[$name]="build-fuzz/$folder/fuzz_$name"
  seeds[$name]="$folder/fuzz/corpus/$name"
done < <(find . -path ./build\* -prune -o -path '*/fuzz/*.cpp' -print | sed 's|^\./||' | sort)

names=("$@")
[ ${#names[@]} -eq 0 ] && names=($(printf '%s\n' "${!program[@]}" | sort))
for name in "${names[@]}"; do
  if [ -z "${program[$name]:-}" ]; then
    echo "no fuzz target named '$name' (known: $(printf '%s\n' "${!program[@]}" | sort | tr '\n' ' '))" >&2
    exit 2
  fi
done

runs="${TAVIX_FUZZ_RUNS:--1}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target $(printf 'fuzz_%s ' "${names[@]}") >/dev/null

# Undefined behaviour already stops the program (the build does not recover from it); stacks make findings readable.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"

run_one() {
  local name="$1" out="build-fuzz/fuzz-runs/$1"
  rm -rf "$out/findings"
  mkdir -p "$out/corpus" "$out/findings"
  # The first folder receives new inputs; the seed folder is read as well. Per input: 25 s, 2 GiB.
  "${program[$name]}" "$out/corpus" "${seeds[$name]}" -max_total_time="$seconds" -runs="$runs" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/findings/" >"$out/log.txt" 2>&1 || true
}

summary() {
  local name="$1" out="build-fuzz/fuzz-runs/$1" runs rate cov findings
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log.txt" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/log.txt" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$out/log.txt" | tail -1 | cut -d' ' -f2)"
  findings="$(find "$out/findings" -type f | wc -l)"
  printf '%-24s %12s %10s %8s %9s\n' "$name" "${runs:--}" "${rate:--}" "${cov:--}" "$findings"
  [ -n "$runs" ] && [ "$findings" -eq 0 ]
}

echo "fuzzing ${#names[@]} targets for ${seconds} s each, ${jobs} at once (logs in build-fuzz/fuzz-runs/)"
started=$SECONDS
running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
wait

printf '%-24s %12s %10s %8s %9s\n' target executions exec/s coverage findings
status=0
for name in "${names[@]}"; do
  summary "$name" || status=1
done
echo "campaign: $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s of wall time, ${seconds} s per target"
for name in "${names[@]}"; do
  for finding in build-fuzz/fuzz-runs/"$name"/findings/*; do
    [ -e "$finding" ] && echo "finding: $finding (replay: ${program[$name]} $finding)"
  done
done
exit "$status"
