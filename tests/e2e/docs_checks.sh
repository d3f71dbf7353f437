#!/usr/bin/env bash
# The documentation holds to what it describes: every relative link of README.md and docs/ resolves, docs/player.md
# has a section for exactly the options "tavix-player --help" lists, and the built-in resources table of
# docs/data-format.md is the one builtin/ gives. Each check is first shown to fail on a copy with one fault in it.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
root="$2"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT

# The options of "--help" and the "### `--option`" headings of a page, one per line, sorted.
help_options() { "$player" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p' | sort; }
page_options() { sed -n 's/^### `\(--[a-z-]*\)[ `].*/\1/p' "$1" | sort; }
same_options() { diff <(help_options) <(page_options "$1"); }

# Links: a tree with a missing file and a missing anchor fails, naming both; the real tree passes.
mkdir -p "$folder/tree/docs"
printf '# Top\n\n[ok](docs/a.md#part-two) [gone](docs/none.md) [bad anchor](docs/a.md#part-three)\n' >"$folder/tree/README.md"
printf '# A\n\n## Part two\n\n```\n## Part three\n```\n' >"$folder/tree/docs/a.md"
broken="$(python3 "$root/scripts/check_doc_links.py" "$folder/tree")" && fail "broken links were not found"
[ "$broken" = "README.md:3: docs/none.md: no such file
README.md:3: docs/a.md#part-three: no heading with that anchor" ] || fail "wrong broken-link report: $broken"
python3 "$root/scripts/check_doc_links.py" "$root" || fail "README.md or docs/ has a broken link"

# docs/player.md against --help: a page missing an option and a page naming one --help lacks both fail.
[ "$(help_options | wc -l)" -ge 10 ] || fail "tavix-player --help lists too few options"
sed '/^### `--frames N`/,/^### /{/^### `--virtual-time`/!d}' "$root/docs/player.md" >"$folder/missing.md"
same_options "$folder/missing.md" >/dev/null && fail "a player page without --frames passed"
{ cat "$root/docs/player.md"; printf '\n### `--turbo`\n'; } >"$folder/extra.md"
same_options "$folder/extra.md" >/dev/null && fail "a player page naming --turbo passed"
same_options "$root/docs/player.md" || fail "docs/player.md and tavix-player --help name different options"

# The built-in resources table: a changed copy fails, the page's own copy is the one builtin/ gives.
sed 's/^| 10754 | Material |/| 10755 | Material |/' "$root/docs/data-format.md" >"$folder/table.md"
python3 "$root/scripts/builtin_table.py" "$root" --check "$folder/table.md" 2>/dev/null &&
    fail "a changed built-in table passed"
python3 "$root/scripts/builtin_table.py" "$root" --check "$root/docs/data-format.md" ||
    fail "docs/data-format.md's built-in table is not the one builtin/ gives"
echo "PASS"
