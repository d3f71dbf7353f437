#!/usr/bin/env python3
"""The fresh-machine check: the real tree passes; a tree of copies with one fault each (a README naming another
command, a script that builds before it installs, a package left off the list, a tool no listed package gives) fails
with the line the fault's own data give; which words of a shell script start a program.

TAVIX_BUILD_DIR names a configured build folder (its CMakeCache.txt is what the configure step found)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check_fresh_machine.py")
BUILD = os.environ.get("TAVIX_BUILD_DIR", os.path.join(ROOT, "build"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import check_fresh_machine  # noqa: E402


def run(root, *extra):
    result = subprocess.run([sys.executable, CHECK, root, BUILD, *extra], capture_output=True, text=True,
                            check=False)
    return result.returncode, result.stdout.splitlines()


def cache_value(variable):
    for line in check_fresh_machine.read_text(os.path.join(BUILD, "CMakeCache.txt")).splitlines():
        match = re.match(r"^%s:[A-Z]+=(.*)$" % re.escape(variable), line.rstrip("\n"))
        if match:
            return match.group(1)
    return None


class FreshTree:
    """A tree of copies of the files the check reads, and a tests folder of the case's own scripts."""

    def __init__(self, scripts=None):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        for path in ("README.md", "scripts/play.sh", "scripts/test.sh", "scripts/install-deps.sh", ".ci/run"):
            os.makedirs(os.path.join(self.root, os.path.dirname(path)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, path), os.path.join(self.root, path))
        os.makedirs(os.path.join(self.root, "tests"))
        for name, text in (scripts or {"plain.sh": "#!/usr/bin/env bash\ngrep -c x \"$1\" | sort\n"}).items():
            self.write(os.path.join("tests", name), text)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def read(self, relative):
        return check_fresh_machine.read_text(self.path(relative))

    def write(self, relative, text):
        with open(self.path(relative), "w", encoding="utf-8") as out:
            out.write(text)

    def close(self):
        self.folder.cleanup()


class TheCheck(unittest.TestCase):
    def setUp(self):
        if not os.path.isfile(os.path.join(BUILD, "CMakeCache.txt")):
            self.fail("no configured build folder at " + BUILD)

    def test_the_real_tree_passes(self):
        code, lines = run(ROOT)
        self.assertEqual(code, 0, lines)
        listed = check_fresh_machine.listed_packages(os.path.join(ROOT, "scripts", "install-deps.sh"))
        self.assertRegex(lines[-1], r"^fresh machine: the README's 2 commands, [1-9]\d* files the configure step "
                                    r"found and [1-9]\d* programs the tests call, all from %d listed packages$"
                         % len(listed))

    def test_a_tree_of_copies_passes(self):
        tree = FreshTree()
        try:
            self.assertEqual(run(tree.root)[0], 0)
        finally:
            tree.close()

    def test_each_fault_gives_its_line(self):
        re2c = cache_value("TAVIX_RE2C")
        self.assertTrue(re2c, "the configure step found no re2c")
        jq = shutil.which("jq")
        self.assertTrue(jq, "no jq on this machine")

        def other_command(tree):
            text = tree.read("README.md").replace("`bash scripts/test.sh`", "`make check`", 1)
            tree.write("README.md", text)
            return ["%s: the two commands are ['bash scripts/play.sh', 'make check'], the scripts are "
                    "['bash scripts/play.sh', 'bash scripts/test.sh']" % tree.path("README.md")]

        def build_first(tree):
            text = tree.read("scripts/test.sh").replace("bash scripts/install-deps.sh\n", "")
            tree.write("scripts/test.sh", text.replace("bash scripts/build.sh default\n",
                                                       "bash scripts/build.sh default\nbash scripts/install-deps.sh\n"))
            return ["bash scripts/test.sh: does not build after installing the packages"]

        def no_install(tree):
            tree.write("scripts/play.sh", tree.read("scripts/play.sh").replace("bash scripts/install-deps.sh\n", ""))
            return ["bash scripts/play.sh: does not run bash scripts/install-deps.sh"]

        def ci_without_tests(tree):
            tree.write(".ci/run", "#!/usr/bin/env bash\n# bash scripts/test.sh is only named here\ncmake --build b\n")
            return [".ci/run: does not run the README's test command bash scripts/test.sh"]

        def package_left_off(tree):
            text = tree.read("scripts/install-deps.sh")
            tree.write("scripts/install-deps.sh", re.sub(r"(?<=\s)re2c(?=\s)", "", text, count=1))
            return ["configure: TAVIX_RE2C = %s comes from re2c, which scripts/install-deps.sh does not install" % re2c]

        def tool_left_off(tree):
            text = tree.read("scripts/install-deps.sh")
            tree.write("scripts/install-deps.sh", re.sub(r"(?<=\s)jq(?=\s)", "", text, count=1))
            tree.write("tests/reads.sh", "#!/usr/bin/env bash\nvalue=\"$(jq -r .a \"$1\")\"\n")
            return ["tools: jq (%s, called by tests/reads.sh) comes from jq, which scripts/install-deps.sh does not "
                    "install" % jq]

        def unknown_package(tree):
            text = tree.read("scripts/install-deps.sh")
            tree.write("scripts/install-deps.sh", text.replace("  jq\n", "  jq no-such-package-here\n"))
            return ["%s: no-such-package-here is listed but not installed here" % tree.path("scripts/install-deps.sh")]

        for change in (other_command, build_first, no_install, ci_without_tests, package_left_off, tool_left_off,
                       unknown_package):
            with self.subTest(change.__name__):
                tree = FreshTree()
                try:
                    expected = change(tree)
                    code, lines = run(tree.root)
                    self.assertEqual(code, 1)
                    self.assertEqual(lines, expected)
                finally:
                    tree.close()

    def test_cmakes_own_tool_probes_name_no_package(self):
        # A clang tree finds the llvm tools wherever they are installed, and binutils otherwise; the compilers and
        # the project's own finds stay checked.
        ar = shutil.which("ar")
        kept = "/usr/bin/env"
        with tempfile.TemporaryDirectory() as build:
            with open(os.path.join(build, "CMakeCache.txt"), "w", encoding="utf-8") as out:
                out.write("CMAKE_AR:FILEPATH=%s\nCMAKE_CXX_COMPILER_AR:FILEPATH=%s\nCMAKE_STRIP:FILEPATH=%s\n"
                          "CMAKE_CXX_COMPILER:FILEPATH=%s\nTAVIX_RE2C:FILEPATH=%s\n" % (ar, ar, ar, kept, kept))
            self.assertEqual(check_fresh_machine.configure_paths(build), {kept: "CMAKE_CXX_COMPILER"})

    def test_a_replaced_readme_or_list_is_read_instead(self):
        tree = FreshTree()
        try:
            readme = tree.path("other.md")
            tree.write("other.md", "# X\n\n## Two commands\n\n- Play: `bash scripts/play.sh`\n\n## Next\n")
            self.assertEqual(run(ROOT, "--readme", readme)[1],
                             ["%s: the two commands are ['bash scripts/play.sh'], the scripts are "
                              "['bash scripts/play.sh', 'bash scripts/test.sh']" % readme])
            tree.write("empty.sh", "#!/usr/bin/env bash\n")
            self.assertEqual(run(ROOT, "--install-deps", tree.path("empty.sh"))[1][0],
                             "%s: no packages=( ... ) list" % tree.path("empty.sh"))
        finally:
            tree.close()


class CalledPrograms(unittest.TestCase):
    def test_the_words_that_start_programs(self):
        cases = [
            ('size="$(stat -c %s f)"\nhead -c $((size - 40)) f\n', {"stat", "head"}),
            ("for file in a b; do cat \"$file\"; done\n", {"cat"}),
            ("python3 - \"$x\" <<'PY'\nimport os\nawk = 1\nPY\nsort out\n", {"python3", "sort"}),
            ("case $mode in\n  view) wc -l f ;;\n  a|b) tr a b ;;\nesac\n", {"wc", "tr"}),
            ("if command -v gdb >/dev/null; then\n  gdb -batch -p 1\nfi\n", set()),
            ("echo 'awk is only named'  # sed too\nprintf '%s\\n' \"cut here\"\n", set()),
            ("check() { grep -q x; }\ncheck && xargs rm <list\n", {"grep", "xargs"}),
            ("local top line\nLANG=C sort -u f | uniq -c\nexport PATH\n", {"sort", "uniq"}),
            ("jq -r '\n  . as $file\n  | size\n' f.json\n", {"jq"}),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(check_fresh_machine.called_programs(text), expected)


if __name__ == "__main__":
    unittest.main()
