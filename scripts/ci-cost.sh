#!/usr/bin/env bash
# ci-cost.sh: what the CI run costs on a small machine. Clones the committed tree (HEAD, or the revision given) into a
# scratch folder, runs .ci/run there with an empty compiler cache of its own (cold) or the session's cache (--warm),
# pinned to the given cores (default 0,1: two cores, as the smallest CI machine), and prints each step's wall time
# and CPU-seconds with the run's total.
#
#   bash scripts/ci-cost.sh [--warm] [--cores LIST] [--rev REVISION] [--keep] [--log FILE]
#
# Other work on the same cores distorts the figures: keep the machine's other processes off them (for example
# `taskset -a -pc 2-N PID`). The scratch folder (under $TMPDIR, default /tmp) is deleted at the end unless --keep.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

warm=0
cores=0,1
revision=HEAD
keep=0
log=""
while [ $# -gt 0 ]; do
  case "$1" in
    --warm) warm=1; shift ;;
    --cores) cores="$2"; shift 2 ;;
    --rev) revision="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --log) log="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "ci-cost.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/ci-cost.XXXXXX")"
cleanup() {
  if [ "$keep" = 1 ]; then
    echo "ci-cost.sh: kept $scratch"
  else
    rm -rf "$scratch"
  fi
}
trap cleanup EXIT

git clone --quiet --no-local "$source_dir" "$scratch/clone"
git -C "$scratch/clone" checkout --quiet --detach "$(git rev-parse "$revision")"
if [ "$warm" = 0 ]; then
  # An empty cache with the default settings, as on a fresh machine: nothing of earlier builds is reused.
  export CCACHE_DIR="$scratch/ccache"
  mkdir -p "$CCACHE_DIR"
fi
[ -n "$log" ] || log="$scratch/ci.log"

echo "ci-cost.sh: $(git rev-parse --short "$revision"), $([ "$warm" = 1 ] && echo warm || echo cold) cache, cores $cores"
started=$SECONDS
status=0
(cd "$scratch/clone" && taskset -c "$cores" bash .ci/run) >"$log" 2>&1 || status=$?
elapsed=$(( SECONDS - started ))
# .ci/run's own table of steps, then the whole run.
sed -n '/^==== CI step times/,$p' "$log"
printf 'ci-cost.sh: %d min %d s in all, exit status %d (log: %s)\n' $(( elapsed / 60 )) $(( elapsed % 60 )) "$status" \
  "$log"
exit "$status"
