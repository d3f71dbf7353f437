#!/usr/bin/env python3
"""Every relative link of README.md and docs/ resolves: the file exists and, for "page.md#anchor", the page has a
heading of that anchor (lower case, punctuation dropped, spaces as "-"). Prints each broken link as
"FILE:LINE: TARGET: why" and exits 1 when there is one.

  check_doc_links.py SOURCE_ROOT
"""
import os
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchor(heading):
    text = re.sub(r"[`*_]", "", heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors_of(path, cache={}):
    if path not in cache:
        found = set()
        inside_code = False
        for line in open(path, encoding="utf-8"):
            if line.startswith("```"):
                inside_code = not inside_code
                continue
            match = HEADING.match(line) if not inside_code else None
            if match:
                found.add(anchor(match.group(1)))
        cache[path] = found
    return cache[path]


def pages(root):
    yield os.path.join(root, "README.md")
    for folder, _, files in os.walk(os.path.join(root, "docs")):
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def broken_links(root):
    for page in pages(root):
        inside_code = False
        for number, line in enumerate(open(page, encoding="utf-8"), 1):
            if line.startswith("```"):
                inside_code = not inside_code
                continue
            if inside_code:
                continue
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue  # a URL, not a file of the tree
                path, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                where = "%s:%d: %s" % (os.path.relpath(page, root), number, target)
                if not os.path.exists(resolved):
                    yield where + ": no such file"
                elif fragment and resolved.endswith(".md") and fragment not in anchors_of(resolved):
                    yield where + ": no heading with that anchor"


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    broken = list(broken_links(argv[1]))
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
