#!/usr/bin/env python3
"""What a clean clone on a fresh Debian machine needs is what the scripts give it:

  commands   the README's two commands (its "Two commands" section) are `bash scripts/play.sh` and
             `bash scripts/test.sh`, both scripts exist and install the packages before they build, and CI runs the
             README's test command;
  packages   every file the configure step found (the build folder's CMakeCache.txt: programs, libraries, package
             folders) belongs to a package that scripts/install-deps.sh installs, or one that those depend on, or an
             essential package every Debian machine has;
  tools      every program the tests' shell scripts call by name belongs to such a package too.

  check_fresh_machine.py ROOT BUILD [--install-deps FILE] [--readme FILE]

FILE replaces the tree's own script or README (the tests' faulty copies). Prints one line per fault and exits 1, or
the counts it checked and exits 0; a package database that cannot be read exits 2.
"""
import os
import re
import shutil
import subprocess
import sys

# Folders that hold every package's files: a path found there names no package of its own.
SHARED_FOLDERS = {"/usr", "/usr/local", "/usr/include", "/usr/include/x86_64-linux-gnu", "/usr/lib",
                  "/usr/lib/x86_64-linux-gnu", "/usr/bin", "/usr/share"}
# Where Debian's packages put their files; a path elsewhere (a user's own interpreter) is not the machine's.
SYSTEM_PREFIXES = ("/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/", "/etc/")
# Shell words that start no program.
SHELL_WORDS = {
    "if", "then", "else", "elif", "fi", "for", "while", "until", "do", "done", "case", "esac", "in", "function",
    "select", "time", "!", "{", "}", "[[", "]]", "exec", "command", "builtin", "local", "declare", "typeset",
    "export", "readonly", "unset", "set", "shift", "source", ".", "echo", "printf", "read", "cd", "pwd", "test",
    "[", "true", "false", "return", "exit", "break", "continue", "trap", "wait", "kill", "eval", "type", "times",
    "ulimit", "umask", "let", "mapfile", "readarray", "getopts", "hash", "jobs", "disown", "fg", "bg", "alias",
    "unalias", "shopt", "pushd", "popd", "dirs", ":", "caller", "enable", "help", "logout", "suspend", "coproc",
    "sudo", "env", "nohup", "nice", "stdbuf", "setsid",
}


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read()


def fail_exit(message):
    print(message, file=sys.stderr)
    sys.exit(2)


# ---- the README's commands -------------------------------------------------------------------------------------

def readme_commands(readme_text):
    """The first `code` of each bullet of the "Two commands" section, in order."""
    section = re.search(r"^## Two commands[^\n]*\n(.*?)(?=^## )", readme_text, re.S | re.M)
    if not section:
        return None
    return [m.group(1) for m in re.finditer(r"^- [^`\n]*`([^`]+)`", section.group(1), re.M)]


def script_steps(text):
    """The script's command lines, comments and blank lines left out."""
    return [line.strip() for line in text.splitlines() if line.strip() and not line.strip().startswith("#")]


def check_commands(root, readme_path):
    faults = []
    commands = readme_commands(read_text(readme_path))
    if commands is None:
        return [f"{readme_path}: no \"Two commands\" section"]
    wanted = ["bash scripts/play.sh", "bash scripts/test.sh"]
    if commands != wanted:
        faults.append(f"{readme_path}: the two commands are {commands}, the scripts are {wanted}")
    for command in wanted:
        script = os.path.join(root, command.split()[1])
        if not os.path.isfile(script):
            faults.append(f"{command}: no such script")
            continue
        steps = script_steps(read_text(script))
        install = next((i for i, s in enumerate(steps) if s == "bash scripts/install-deps.sh"), None)
        build = next((i for i, s in enumerate(steps) if s.startswith("bash scripts/build.sh")), None)
        if install is None:
            faults.append(f"{command}: does not run bash scripts/install-deps.sh")
        elif build is None or build < install:
            faults.append(f"{command}: does not build after installing the packages")
    ci = os.path.join(root, ".ci", "run")
    if not os.path.isfile(ci) or not any(s.endswith("bash scripts/test.sh") or "bash scripts/test.sh" in s.split("#")[0]
                                         for s in script_steps(read_text(ci))):
        faults.append(".ci/run: does not run the README's test command bash scripts/test.sh")
    return faults


# ---- the packages ----------------------------------------------------------------------------------------------

def listed_packages(install_deps_path):
    text = read_text(install_deps_path)
    block = re.search(r"^packages=\((.*?)^\)", text, re.S | re.M)
    if not block:
        return None
    words = []
    for line in block.group(1).splitlines():
        words += line.split("#")[0].split()
    return words


def installed_database():
    """Each installed package's dependencies (every alternative) and the virtual names it provides; the essential."""
    result = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Status}\t${Essential}\t${Pre-Depends}, "
                             "${Depends}\t${Provides}\n"], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        fail_exit("dpkg-query: " + result.stderr.strip())
    depends, providers, essential = {}, {}, set()
    for line in result.stdout.splitlines():
        package, status, is_essential, needs, provides = (line.split("\t") + [""] * 5)[:5]
        if not status.endswith(" installed"):
            continue
        package = package.split(":")[0]
        names = set()
        for group in needs.split(","):
            for alternative in group.split("|"):
                name = alternative.strip().split(" ")[0].split(":")[0]
                if name:
                    names.add(name)
        depends[package] = names
        for provided in provides.split(","):
            name = provided.strip().split(" ")[0]
            if name:
                providers.setdefault(name, set()).add(package)
        if is_essential == "yes":
            essential.add(package)
    return depends, providers, essential


def closure(roots, depends, providers):
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        for package in ({name} if name in depends else set()) | providers.get(name, set()):
            if package not in seen:
                seen.add(package)
                todo.extend(depends.get(package, ()))
    return seen


def owners(paths):
    """path -> the packages dpkg says own it (tried as given, resolved, and without a merged /usr prefix)."""
    tries = {}
    for path in paths:
        candidates = [path, os.path.realpath(path)]
        candidates += [c[len("/usr"):] for c in candidates if c.startswith("/usr/")]
        tries[path] = list(dict.fromkeys(candidates))
    every = sorted({c for candidates in tries.values() for c in candidates})
    owned = {}
    if every:
        # One query for all: a path no package owns only leaves its line out (and the status non-zero).
        result = subprocess.run(["dpkg-query", "-S", *every], capture_output=True, text=True, check=False)
        for line in result.stdout.splitlines():
            if ": " not in line or line.startswith("diversion"):
                continue
            packages, owned_path = line.split(": ", 1)
            owned.setdefault(owned_path, set()).update(p.strip().split(":")[0] for p in packages.split(","))
    found = {}
    for path, candidates in tries.items():
        for candidate in candidates:
            if candidate in owned:
                found[path] = owned[candidate]
                break
    return found


# CMake's own probes for the binary tools beside the compiler: it takes what the machine has (a clang build finds the
# llvm tools where they are installed) and falls back to binutils, so they name no package the build needs.
TOOLCHAIN_PROBES = {"CMAKE_ADDR2LINE", "CMAKE_AR", "CMAKE_DLLTOOL", "CMAKE_LINKER", "CMAKE_NM", "CMAKE_OBJCOPY",
                    "CMAKE_OBJDUMP", "CMAKE_RANLIB", "CMAKE_READELF", "CMAKE_STRIP"}


def configure_paths(build):
    cache = os.path.join(build, "CMakeCache.txt")
    if not os.path.isfile(cache):
        fail_exit(f"{cache}: no such file (configure the build first)")
    paths = {}
    for line in read_text(cache).splitlines():
        match = re.match(r"^([A-Za-z0-9_.+-]+):(FILEPATH|PATH)=(/.*)$", line.rstrip("\n"))
        if not match or match.group(1) == "CMAKE_INSTALL_PREFIX" or match.group(1) in TOOLCHAIN_PROBES or \
                re.match(r"^CMAKE_(C|CXX)_COMPILER_(AR|RANLIB)$", match.group(1)):
            continue
        path = match.group(3)
        if path.rstrip("/") in SHARED_FOLDERS or not path.startswith(SYSTEM_PREFIXES) or not os.path.exists(path):
            continue
        paths.setdefault(path, match.group(1))
    return paths


# ---- the tests' tools ------------------------------------------------------------------------------------------

def shell_code(text):
    """The script with its quoted texts and arithmetic emptied (a command substitution inside double quotes kept),
    its comments and here-documents' bodies left out: what remains are the words the shell runs."""
    documents = []

    def scan(i, closing):
        """From i up to the closing character (None: the end; ")" a command substitution's, '"' a quoted text's);
        the kept text and where the scan stopped."""
        out, n = [], len(text)
        while i < n:
            c = text[i]
            if closing == '"':
                if c == '"':
                    return "".join(out), i + 1
                if c == "\\":
                    i += 2
                elif text.startswith("$((", i):
                    end = text.find("))", i)
                    i = n if end < 0 else end + 2
                elif text.startswith("$(", i):
                    inner, i = scan(i + 2, ")")
                    out.append(" $(" + inner + ") ")
                else:
                    i += 1
                continue
            if c == ")" and closing == ")":
                return "".join(out), i + 1
            if c == "\\":
                out.append(text[i:i + 2])
                i += 2
            elif c == "'":
                end = text.find("'", i + 1)
                i = n if end < 0 else end + 1
                out.append("''")
            elif c == '"':
                inner, i = scan(i + 1, '"')
                out.append('""' + inner)
            elif text.startswith("$((", i):
                end = text.find("))", i)
                i = n if end < 0 else end + 2
                out.append("0")
            elif text.startswith("$(", i):
                inner, i = scan(i + 2, ")")
                out.append("$(" + inner + ")")
            elif c == "#" and (i == 0 or text[i - 1] in " \t\n;|&("):
                end = text.find("\n", i)
                i = n if end < 0 else end
            elif text.startswith("<<", i) and not text.startswith("<<<", i):
                match = re.match(r"<<(-?)\s*(['\"]?)(\w+)\2", text[i:])
                if match:
                    documents.append(match.group(3))
                    i += match.end()
                else:
                    out.append(c)
                    i += 1
            elif c == "\n" and documents:
                out.append(c)
                i += 1
                while documents and i < n:
                    end = text.find("\n", i)
                    line = text[i:n if end < 0 else end]
                    i = n if end < 0 else end + 1
                    if line.strip() == documents[0]:
                        documents.pop(0)
            else:
                out.append(c)
                i += 1
        return "".join(out), i

    return scan(0, None)[0]


# Words after which the rest of a command names no program.
NAMING_WORDS = {"for", "select", "case", "local", "declare", "typeset", "export", "readonly", "unset", "function"}


def called_programs(text):
    """The names a shell script starts as programs: the first word of every command. A program the script first
    asks for (`command -v NAME`) is one it can do without."""
    code = shell_code(text)
    functions = set(re.findall(r"^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)", code, re.M))
    optional = set(re.findall(r"command\s+-v\s+([\w.+-]+)", code))
    names = set()
    for line in code.splitlines():
        # A case arm's pattern is no command.
        line = re.sub(r"^\s*[^()\s;|]+(\s*\|\s*[^()\s;|]+)*\)", "", line)
        for piece in re.split(r"\|\|?|&&|;|\$\(|`|\(|\)|\bthen\b|\bdo\b|\belse\b", line):
            words = piece.split()
            if words and words[0] in NAMING_WORDS:
                continue
            while words and (re.match(r"^[A-Za-z_]\w*=", words[0]) or words[0] in SHELL_WORDS):
                words.pop(0)
            if words and re.match(r"^[a-z][a-z0-9_.+-]*$", words[0]) and words[0] not in functions | optional:
                names.add(words[0])
    return names


def test_scripts(root):
    for folder in ("tests", os.path.join("scripts", "tests"), "bench"):
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if name.endswith(".sh"):
                    yield os.path.join(base, name)


def unlisted(items, head, given):
    """A fault line for each item (a name, its path, more words for head) whose path belongs to no package or only
    to packages outside given."""
    path_owners = owners([item[1] for item in items])
    faults = []
    for item in items:
        names = path_owners.get(item[1])
        if not names:
            faults.append(head.format(*item) + " belongs to no package")
        elif not names & given:
            faults.append(head.format(*item) + f" comes from {', '.join(sorted(names))}, which "
                          "scripts/install-deps.sh does not install")
    return faults


# ---- the whole check -------------------------------------------------------------------------------------------

def main(argv):
    arguments = list(argv)
    options = {"--install-deps": None, "--readme": None}
    for option in options:
        if option in arguments:
            at = arguments.index(option)
            if at + 1 >= len(arguments):
                fail_exit(__doc__)
            options[option] = arguments[at + 1]
            del arguments[at:at + 2]
    if len(arguments) != 2:
        fail_exit(__doc__)
    root, build = arguments
    install_deps = options["--install-deps"] or os.path.join(root, "scripts", "install-deps.sh")
    readme = options["--readme"] or os.path.join(root, "README.md")

    faults = check_commands(root, readme)

    listed = listed_packages(install_deps)
    if listed is None:
        faults.append(f"{install_deps}: no packages=( ... ) list")
        listed = []
    depends, providers, essential = installed_database()
    for package in listed:
        if package not in depends:
            faults.append(f"{install_deps}: {package} is listed but not installed here")
    given = closure(listed, depends, providers) | closure(essential, depends, providers)

    found = configure_paths(build)
    faults += unlisted(sorted((variable, path) for path, variable in found.items()), "configure: {0} = {1}", given)

    tools = {}
    for script in test_scripts(root):
        for name in called_programs(read_text(script)):
            tools.setdefault(name, os.path.relpath(script, root))
    programs = {name: shutil.which(name) for name in tools}
    programs = {name: path for name, path in programs.items() if path and path.startswith(SYSTEM_PREFIXES)}
    faults += unlisted([(name, path, tools[name]) for name, path in sorted(programs.items())],
                       "tools: {0} ({1}, called by {2})", given)

    for line in faults:
        print(line)
    if faults:
        return 1
    print(f"fresh machine: the README's 2 commands, {len(found)} files the configure step found and "
          f"{len(programs)} programs the tests call, all from {len(listed)} listed packages")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
