# The content build's own commands replayed into a scratch folder (sourced by the content tests, after lib.sh):
# the commands ninja runs for tavix_content_data in the content folder, in their order, with the build's Data
# folder and stage and the source's content/ folder replaced by the scratch ones. The staged descriptions are
# the configured build's.

# content_build BUILD SOURCE CONTENT SCRATCH [STAGE_EDIT]: builds CONTENT (a content/ folder: the source's or a
# changed copy) into SCRATCH/Data through SCRATCH/stage, after STAGE_EDIT (a command) has changed the staged
# descriptions in SCRATCH/stage when given; prints the commands' output; returns the first failing status.
content_build() {
    local build="$1" source="$2" content="$3" scratch="$4" stage_edit="${5:-}" commands line
    mkdir -p "$scratch/stage" "$scratch/Data"
    cp "$build"/content/stage/*.json "$scratch/stage/" || return 1
    # An edit of the staged descriptions (a command given the scratch stage folder) before they are built.
    if [ -n "$stage_edit" ]; then
        $stage_edit "$scratch/stage" || return 1
    fi
    commands="$(ninja -C "$build" -t commands tavix_content_data | grep -F "cd $build/content && ")" || return 1
    [ -n "$commands" ] || { echo "no content commands in $build"; return 1; }
    while IFS= read -r line; do
        line="${line//"$build/Data"/"$scratch/Data"}"
        line="${line//"$build/content/stage"/"$scratch/stage"}"
        line="${line//"$source/content/"/"$content/"}"
        bash -c "$line" || return $?
    done <<<"$commands"
}

# compare_trees A B: every file of the two folders is there in both with the same bytes; a difference names the
# file and the first differing offset, and the status is 1.
compare_trees() {
    python3 - "$1" "$2" <<'PY'
import os, sys
a, b = sys.argv[1:3]
def files(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
fa, fb = files(a), files(b)
faults = [f"only in one build: {name}" for name in sorted(set(fa) ^ set(fb))]
for name in sorted(set(fa) & set(fb)):
    x, y = open(os.path.join(a, name), "rb").read(), open(os.path.join(b, name), "rb").read()
    if x != y:
        at = next((i for i in range(min(len(x), len(y))) if x[i] != y[i]), min(len(x), len(y)))
        faults.append(f"{name} differs first at offset {at}")
for fault in faults:
    print(fault)
print(f"{len(fa)} files compared")
sys.exit(1 if faults else 0)
PY
}
