#!/usr/bin/env python3
"""Lists the declared operations whose behaviour is not built yet (the GAME_WAITING bodies), class by class.

With --check FILE the list must equal FILE (the expected list, one class a line followed by its operations
indented by two spaces); a body built without updating FILE, or a marker added without listing it, fails with
the difference.
"""

import argparse
import difflib
import os
import re
import sys

MARKER = re.compile(r"^\s*GAME_WAITING\(\s*(?:[^,()]|\([^)]*\))+,\s*([\w:]+)\s*,\s*(\w+)\s*,", re.M)


def collect(root, folders):
    found = {}
    for folder in folders:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(".cpp"):
                    continue
                with open(os.path.join(base, name), encoding="utf-8") as source:
                    for match in MARKER.finditer(source.read()):
                        cls = match.group(1).split("::")[-1]
                        found.setdefault(cls, []).append(match.group(2))
    lines = []
    for cls in sorted(found):
        lines.append(cls)
        lines.extend("  " + operation for operation in found[cls])
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", default=".")
    parser.add_argument("--check")
    parser.add_argument("folders", nargs="*", default=["game"])
    args = parser.parse_args()
    lines = collect(args.root, args.folders)
    if args.check is None:
        print("\n".join(lines))
        return 0
    with open(args.check, encoding="utf-8") as expected_file:
        expected = [line.rstrip("\n") for line in expected_file if line.strip() and not line.startswith("#")]
    if expected == lines:
        operations = sum(1 for line in lines if line.startswith("  "))
        print(f"{operations} operations waiting in {len(lines) - operations} classes")
        return 0
    sys.stdout.writelines(difflib.unified_diff([l + "\n" for l in expected], [l + "\n" for l in lines],
                                               "expected", "marked in the sources"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
