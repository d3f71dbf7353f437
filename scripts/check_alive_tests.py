#!/usr/bin/env python3
"""Script code tests engine references with TavixEngine::Alive, never with a raw null test.

An engine object destroyed by the engine keeps its script object: the pointer stays non-null and the fields stay
readable, so `ref != nullptr`, `ref == nullptr`, `!ref`, `if (ref)`, `if (T* ref = ...)` and `ref ? a : b` call a dead
object alive.
This check reads the script code (SCRIPT_FOLDERS under --root) and reports every such test of an engine reference
with its file and line. A reference is an engine reference when its type is a script class derived from
TavixEngine::Object: a variable, parameter or field declared as a pointer or ravlex::Ref of one, a local initialised
from a cast to one or from a function declared to return one, or a call of such a function.

The few places that must see the reference itself (an argument check that tells null from dead) carry the comment
"raw null test" on the line. The check reads declarations by pattern, not by parsing C++: a name declared with an
engine type anywhere in a file counts as an engine reference in the whole file, and a field name declared with one
in any header counts everywhere, except in a class's own pair of files when its header declares that name as a
plain value (`bool selected`): there the name is the class's own flag, and except in a file that declares that
name as a pointer to a type that is no engine class (`ravlex::String* text`). A name that one header declares as
an engine field and another as a plain pointer field counts only in the files of the classes with the engine one.
"""

import argparse
import os
import re
import sys

SCRIPT_FOLDERS = ["game", "scripting/script", "tests/e2e/scripts", "tests/e2e/changed_scripts"]
SOURCE_SUFFIXES = (".h", ".cpp")
ALLOW_MARKER = "raw null test"

CLASS_DECLARATION = re.compile(r"\b(?:struct|class)\s+(\w+)\s*(?:final\s*)?:\s*(?:public\s+)?([\w:]+)")
IDENTIFIER_CHAIN = r"[A-Za-z_]\w*(?:\s*(?:->|\.)\s*[A-Za-z_]\w*)*"
KEYWORDS = {"return", "if", "while", "for", "switch", "sizeof", "new", "delete", "this", "nullptr", "true",
            "false", "operator", "const", "static", "auto"}


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked out; line breaks stay where they were."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def base_name(base):
    """The simple name of a base class, or None for a base of the runtime or the C++ library."""
    if base.startswith(("ravlex::", "std::", "::ravlex::", "::std::")):
        return None
    return base.split("::")[-1]


def engine_classes(sources):
    """The script classes derived from TavixEngine::Object (itself included), by simple name."""
    bases = {}
    roots = set()
    for text in sources.values():
        for match in CLASS_DECLARATION.finditer(text):
            name, base = match.group(1), match.group(2)
            if name == "Object" and base in ("ravlex::Object", "::ravlex::Object"):
                roots.add(name)
            elif base_name(base) is not None:
                bases.setdefault(name, base_name(base))
    engine = set(roots)
    changed = True
    while changed:
        changed = False
        for name, base in bases.items():
            if name not in engine and base in engine:
                engine.add(name)
                changed = True
    return engine


def type_pattern(engine):
    names = "|".join(sorted((re.escape(name) for name in engine), key=len, reverse=True))
    # ravlex::Object and its kin are the runtime's classes, not the engine's.
    return r"(?<![\w:])(?:(?!ravlex::|std::)\w+::)*(?:" + names + r")\b"


def engine_functions(sources, engine_type):
    """Names of the functions declared to return a pointer to an engine class."""
    declaration = re.compile(engine_type + r"\s*\*\s*(?:\w+::)*(\w+)\s*\(")
    names = set()
    for text in sources.values():
        names.update(match.group(1) for match in declaration.finditer(text))
    return names - KEYWORDS


def declared_names(text, engine_type, functions, fields_only=False):
    """Names declared with an engine type in the text (fields only: the members a header declares)."""
    names = set()
    pointer = re.compile(engine_type + r"\s*\*\s*(?:const\s+)?([A-Za-z_]\w*)\s*(" +
                         (r"[=;{]" if fields_only else r"[=;{,)]") + r")")
    ref = re.compile(r"\bRef\s*<\s*" + engine_type + r"\s*>\s+([A-Za-z_]\w*)")
    names.update(match.group(1) for match in pointer.finditer(text))
    names.update(match.group(1) for match in ref.finditer(text))
    if fields_only:
        return names - KEYWORDS
    cast = re.compile(r"\bauto\s*\*?\s*([A-Za-z_]\w*)\s*=\s*(?:static_cast|dynamic_cast|reinterpret_cast)\s*<\s*" +
                      engine_type + r"\s*\*\s*>")
    created = re.compile(r"\bauto\s*\*?\s*([A-Za-z_]\w*)\s*=\s*(?:ravlex::)?New\s*<\s*" + engine_type + r"\s*>")
    called = re.compile(r"\bauto\s*\*?\s*([A-Za-z_]\w*)\s*=\s*(?:[\w:]+(?:->|\.|::))*(\w+)\s*\(")
    names.update(match.group(1) for match in cast.finditer(text))
    names.update(match.group(1) for match in created.finditer(text))
    names.update(match.group(1) for match in called.finditer(text) if match.group(2) in functions)
    return names - KEYWORDS


PLAIN_FIELD = re.compile(r"\b(?:bool|char16_t|int|int32_t|int64_t|uint32_t|uint64_t|float|double)\s+"
                         r"([A-Za-z_]\w*)\s*[=;{]")


def plain_names(text):
    """Names the text declares as plain values."""
    return set(match.group(1) for match in PLAIN_FIELD.finditer(text)) - KEYWORDS


def other_pointer_names(text, engine, fields_only=False):
    """Names the text declares as pointers to a type that is no engine class (a parameter, local or, fields only,
    a member such as `ravlex::String* text;`)."""
    names = set()
    for match in re.finditer(r"([\w:]+)\s*\*\s*(\w+)\s*(?=" + (r"[=;{]" if fields_only else r"[=;,){]") + ")", text):
        if match.group(1).split("::")[-1] not in engine:
            names.add(match.group(2))
    return names - KEYWORDS


def matching_open(text, close):
    """Index of the "(" that the ")" at close closes, or -1."""
    depth = 0
    for i in range(close, -1, -1):
        if text[i] == ")":
            depth += 1
        elif text[i] == "(":
            depth -= 1
            if depth == 0:
                return i
    return -1


def operand_before(text, end):
    """What the expression ending just before end refers to: ("name", x) or ("call", function); else None."""
    i = end - 1
    while i >= 0 and text[i].isspace():
        i -= 1
    if i < 0:
        return None
    if text[i] == ")":
        start = matching_open(text, i)
        if start <= 0:
            return None
        j = start - 1
        while j >= 0 and text[j].isspace():
            j -= 1
        k = j
        while k >= 0 and (text[k].isalnum() or text[k] == "_"):
            k -= 1
        name = text[k + 1:j + 1]
        return ("call", name) if name else None
    k = i
    while k >= 0 and (text[k].isalnum() or text[k] == "_"):
        k -= 1
    name = text[k + 1:i + 1]
    return ("name", name) if name and not name[0].isdigit() else None


def operand_after(text, start):
    """What the expression beginning at start refers to, as operand_before answers."""
    match = re.compile(r"\s*(" + IDENTIFIER_CHAIN + r")\s*(\()?").match(text, start)
    if not match:
        return None
    last = re.split(r"->|\.", match.group(1))[-1].strip()
    if match.group(2):
        return ("call", last)
    return ("name", last)


def find_raw_null_tests(text, names, functions):
    """(offset, name) of every raw null test of an engine reference in the stripped text."""
    found = []

    def engine(operand):
        if operand is None:
            return None
        kind, name = operand
        if kind == "call" and name in functions:
            return name + "()"
        if kind == "name" and name in names:
            return name
        return None

    for match in re.finditer(r"(==|!=)\s*nullptr\b", text):
        hit = engine(operand_before(text, match.start()))
        if hit:
            found.append((match.start(), hit))
    for match in re.finditer(r"\bnullptr\s*(==|!=)", text):
        hit = engine(operand_after(text, match.end()))
        if hit:
            found.append((match.start(), hit))
    # A declaration as the condition tests what it declares.
    for match in re.finditer(r"\b(?:if|while)\s*\(\s*(?:const\s+)?[\w:]+\s*\*\s*(\w+)\s*=[^=]", text):
        if match.group(1) in names:
            found.append((match.start(1), match.group(1)))
    # A bare reference where a truth value is wanted: after "!", in a condition, around && and ||, before "?".
    bare = re.compile(r"(!(?!=)|\bif\s*\(|\bwhile\s*\(|&&|\|\||[(,]|(?<![=!<>])=(?!=)|\breturn\b)\s*(" +
                      IDENTIFIER_CHAIN +
                      r")(?=\s*(\)|&&|\|\||\?|;|,))")
    for match in bare.finditer(text):
        before, chain, after = match.group(1), match.group(2), match.group(3)
        boolean = (before == "!" or before.startswith(("if", "while")) or before in ("&&", "||") or
                   after in ("&&", "||", "?"))
        if not boolean or (before == "!" and after not in (")", "&&", "||", "?", ";", ",")):
            continue
        if before in ("(", "=", ",") and after not in ("?", "&&", "||"):
            continue
        if before == "return" and after not in ("?", "&&", "||"):
            continue
        last = re.split(r"->|\.", chain)[-1].strip()
        if last in names:
            found.append((match.start(2), last))
    return found


def read_sources(root, folders):
    sources = {}
    for folder in folders:
        top = os.path.join(root, folder)
        for directory, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(directory, name)
                    with open(path, encoding="utf-8") as source:
                        sources[os.path.relpath(path, root)] = source.read()
    return sources


def check(root, folders):
    """Report lines "path:line: ..." for every raw null test of an engine reference, in path and line order."""
    originals = read_sources(root, folders)
    sources = {path: strip_comments_and_strings(text) for path, text in originals.items()}
    engine = engine_classes(sources)
    if not engine:
        return []
    engine_type = type_pattern(engine)
    functions = engine_functions({p: t for p, t in sources.items() if p.endswith(".h")}, engine_type)
    fields = set()
    other_fields = set()
    for path, text in sources.items():
        if path.endswith(".h"):
            fields |= declared_names(text, engine_type, functions, fields_only=True)
            other_fields |= other_pointer_names(text, engine, fields_only=True)
    # A name that is an engine field of one class and a plain pointer field of another tells nothing by itself:
    # it counts only in the files of the classes that declare it with an engine type.
    shared = fields & other_fields
    reports = []
    for path in sorted(sources):
        text = sources[path]
        own_header = sources.get(os.path.splitext(path)[0] + ".h", "")
        names = ((fields - shared - plain_names(own_header) - other_pointer_names(text, engine)) |
                 declared_names(own_header, engine_type, functions, fields_only=True) |
                 declared_names(text, engine_type, functions))
        lines = originals[path].split("\n")
        seen = set()
        for offset, name in sorted(find_raw_null_tests(text, names, functions)):
            line = text.count("\n", 0, offset) + 1
            if ALLOW_MARKER in lines[line - 1] or (line, name) in seen:
                continue
            seen.add((line, name))
            reports.append(f"{path}:{line}: raw null test of the engine reference '{name}'; a destroyed object is "
                           f"not null here: test it with TavixEngine::Alive")
    return reports


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("folders", nargs="*", default=SCRIPT_FOLDERS, help="script code folders under the root")
    arguments = parser.parse_args()
    reports = check(arguments.root, arguments.folders)
    for report in reports:
        print(report)
    return 1 if reports else 0


if __name__ == "__main__":
    sys.exit(main())
