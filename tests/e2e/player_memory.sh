#!/usr/bin/env bash
# tavix-player runs its frames on the memory manager: with -memoryOverview the first PlayerLoop prints the
# manager's state, which must show the label allocators created, routing active and a temporary allocator on the
# main thread and on the engine's worker threads.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"

output="$(timeout 60 "$player" --frames 3 --virtual-time --frame-clock 0.0333333 -memoryOverview 2>&1)"
status=$?
echo "$output"
expect_status "$status" 0 "tavix-player"

state="$(grep -E '^Memory manager at frame ' <<<"$output")"
[ "$(wc -l <<<"$state")" -eq 1 ] || fail "expected one memory state line (first frame only), got: $state"
pattern='^Memory manager at frame 1: active, 5 allocators, temporary allocator ALLOC_TEMP_THREAD \(([0-9]+) threads, main thread block ([0-9]+)B\), system blocks from (mimalloc|libc)$'
[[ "$state" =~ $pattern ]] || fail "unexpected memory state: $state"
threads="${BASH_REMATCH[1]}"
mainBlock="${BASH_REMATCH[2]}"
# 524,288 bytes at start-up, more once the start-up's temporary memory overflowed it.
[ "$mainBlock" -ge 524288 ] || fail "main thread temporary block of $mainBlock bytes"
# The main thread holds one, and so do the job workers (one per CPU but one) that have started by then.
cpus="$(getconf _NPROCESSORS_ONLN)"
expected=1
[ "$cpus" -gt 1 ] && expected=2
[ "$threads" -ge "$expected" ] || fail "$threads threads hold a temporary allocator, expected at least $expected"

# The overview lists the five label allocators in creation order, each already serving blocks.
names="$(grep -oE '^\[ [A-Za-z_ ]+ \] used: ' <<<"$output" | sed -E 's/^\[ (.*) \] used: $/\1/' | paste -sd, -)"
[ "$names" = "ALLOC_DEFAULT,IOS new_delete,ALLOC_GAMEOBJECT,ALLOC_GFX,ALLOC_PROFILER" ] ||
    fail "allocators listed: $names"
grep -qE '^\[ ALLOC_DEFAULT \] used: [1-9][0-9]*B ' <<<"$output" || fail "the default label allocator serves nothing"
grep -qE '^\[ ALLOC_GAMEOBJECT \] used: [1-9][0-9]*B ' <<<"$output" || fail "no engine object lives in ALLOC_GAMEOBJECT"
echo "PASS"
