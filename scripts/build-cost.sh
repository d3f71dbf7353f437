#!/usr/bin/env bash
# build-cost.sh: what a cold build of one preset costs. Configures and builds the preset in a scratch folder with the
# compiler cache off, then prints the CPU-seconds (user + system, every process of the build), the wall time, the
# CPU-seconds of compiling and of linking, and the 20 most costly translation units.
#
#   bash scripts/build-cost.sh [PRESET] [-j JOBS] [--target TARGET] [--keep] [-DVAR=VALUE ...]
#
# -D settings go to the configure step (to weigh a build option against the preset as it stands).
# CPU-seconds are the figure to compare: wall time depends on how loaded the machine is. The scratch folder
# (under $TMPDIR, default /tmp) is deleted at the end unless --keep is given.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

preset=default
jobs=""
target=""
keep=0
defines=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --target) target="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -D*) defines+=("$1"); shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    -*) echo "build-cost.sh: unknown option $1" >&2; exit 2 ;;
    *) preset="$1"; shift ;;
  esac
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavix-cost-$preset.XXXXXX")
if [ "$keep" = 0 ]; then
  trap 'rm -rf "$scratch"' EXIT
fi
build_dir="$scratch/build"
launcher="$scratch/launcher.sh"
cost_log="$scratch/cost.txt"

# Every compile and link runs through this launcher, which appends "user system kind output" to the cost log. It
# stands where the compiler cache would: the tree's CMakeLists.txt takes CCACHE_PROGRAM as its launcher, and the
# cache variable given here wins over its search. Bash starts in a few milliseconds, which is counted in the total.
cat >"$launcher" <<EOF
#!/usr/bin/env bash
output=""
kind=link
previous=""
for argument in "\$@"; do
  [ "\$previous" = "-o" ] && output="\$argument"
  [ "\$argument" = "-c" ] && kind=compile
  previous="\$argument"
done
exec 3>&2 4>&1
TIMEFORMAT='%3U %3S'
times=\$( { time "\$@" 2>&3 >&4; } 2>&1 )
status=\$?
printf '%s %s %s\n' "\$times" "\$kind" "\${output#$build_dir/}" >>"$cost_log"
exit \$status
EOF
chmod +x "$launcher"
: >"$cost_log"

export CCACHE_DISABLE=1
echo "build-cost: preset $preset${defines[*]:+ ${defines[*]}}, cold (compiler cache off), in $build_dir"
build_args=(--build "$build_dir")
[ -n "$jobs" ] && build_args+=(-j "$jobs")
[ -n "$target" ] && build_args+=(--target "$target")
/usr/bin/time -o "$scratch/time.txt" -f '%U %S %e' bash -c '
  set -e
  cmake --preset "$1" -S "$2" -B "$3" -DCCACHE_PROGRAM="$4" -DCMAKE_CXX_LINKER_LAUNCHER="$4" $6 >"$5/configure.log"
  shift 6
  cmake "$@" >"'"$scratch"'/build.log"
' _ "$preset" "$source_dir" "$build_dir" "$launcher" "$scratch" "${defines[*]:-}" "${build_args[@]}" || {
  tail -40 "$scratch/build.log" 2>/dev/null || cat "$scratch/configure.log"
  echo "build-cost: the build failed (log above)"
  exit 1
}

read -r user system wall <"$scratch/time.txt"
awk -v user="$user" -v sys="$system" -v wall="$wall" '
  { cpu = $1 + $2; if ($3 == "compile") { compile += cpu; units++ } else { link += cpu; links++ } }
  END {
    printf "CPU-seconds: %.0f (user %.0f, system %.0f)\n", user + sys, user, sys
    printf "wall time: %.0f s\n", wall
    printf "compiling: %.0f CPU-s in %d translation units; linking: %.0f CPU-s in %d links\n",
           compile, units, link, links
  }' "$cost_log"
echo "the 20 most costly translation units (CPU-seconds):"
awk '$3 == "compile" { printf "%8.1f  %s\n", $1 + $2, $4 }' "$cost_log" | sort -rn | sed -n '1,20p'
echo "the 5 most costly links (CPU-seconds):"
awk '$3 == "link" { printf "%8.1f  %s\n", $1 + $2, $4 }' "$cost_log" | sort -rn | sed -n '1,5p'
if [ "$keep" = 1 ]; then
  echo "kept: $scratch (cost.txt has every compile and link)"
fi
