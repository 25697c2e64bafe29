#!/usr/bin/env python3
"""Finds QString::arg calls chained onto the result of another arg call.

`QStringLiteral("... %1 ... %2").arg(a).arg(b)` lets the second call replace
the lowest %n left in the text, which may be one that `a` brought in (an
item number "P%1X" becomes "PbX"). Texts that hold outside data must be
filled in one step: one multi-argument arg(), bound values, or plain
concatenation of quoted values. A chain is reported when any call but the
last has an argument that is not a literal; test folders are left out.

Usage: check_arg_chains.py <source root>; exit status 1 when a chain is found.
"""
import os
import re
import subprocess
import sys
import tempfile

SKIPPED_DIRS = {"build", "tests", ".git", ".screen"}
LITERAL_WRAPPERS = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QLatin1Char", "QChar",
                    "QString", "QStringView", "u8", "true", "false"}


def tokens(src):
    """(kind, text, offset) of the C++ source, comments dropped."""
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if c in " \t\r\n":
            i += 1
        elif src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif m := re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', src[i:]):
            end = ")" + m.group(1) + '"'
            j = src.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append(("literal", src[i:j], i))
            i = j
        elif m := re.match(r'(?:u8|u|U|L)?["\']', src[i:]):
            quote, j = src[i + m.end() - 1], i + m.end()
            while j < n and src[j] != quote:
                j += 2 if src[j] == "\\" else 1
            out.append(("literal", src[i:j + 1], i))
            i = j + 1
        elif m := re.match(r"[0-9](?:[0-9a-zA-Z_.']|[eEpP][+-])*", src[i:]):
            out.append(("literal", m.group(0), i))
            i += m.end()
        elif m := re.match(r"[A-Za-z_]\w*", src[i:]):
            out.append(("name", m.group(0), i))
            i += m.end()
        elif src.startswith("->", i) or src.startswith("::", i):
            out.append(("op", src[i:i + 2], i))
            i += 2
        else:
            out.append(("op", c, i))
            i += 1
    return out


def arg_calls(toks):
    """(index of '.', index of '(', index of ')') of every .arg( ... ) call."""
    calls = []
    for i in range(len(toks) - 2):
        if toks[i][1] in (".", "->") and toks[i + 1][1] == "arg" and toks[i + 2][1] == "(":
            depth = 0
            for j in range(i + 2, len(toks)):
                if toks[j][1] in "([{":
                    depth += 1
                elif toks[j][1] in ")]}":
                    depth -= 1
                    if depth == 0:
                        break
            calls.append((i, i + 2, j))
    return calls


def constant(args):
    for kind, text, _ in args:
        if kind == "literal" or (kind == "op" and text in "()+-,:") or text == "::":
            continue
        if kind == "name" and text in LITERAL_WRAPPERS:
            continue
        return False
    return True


def source_files(root, skipped=SKIPPED_DIRS):
    """(path below root, text) of every .cpp and .h file, the folders named
    in `skipped` left out."""
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in skipped)
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    yield os.path.relpath(path, root), f.read()


def run_rule(check):
    """Prints what `check` finds below the root given on the command line;
    exit status 1 when it finds something."""
    problems = check(sys.argv[1] if len(sys.argv) > 1 else ".")
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


def run_planted(check, rule_script, files, judge, expected_output, cases):
    """The self-test of a rule: writes `files` ({path below the root:
    source}) into a fresh tree, lets `judge` name what is wrong in the
    problems `check` finds there, then runs `rule_script` on the tree as
    ctest runs it, which must fail with `expected_output` in its output.
    Prints how many of the `cases` went as expected; the exit status, 1 on
    a fault."""
    with tempfile.TemporaryDirectory() as root:
        for path, source in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(source)
        failures = judge(check(root))
        run = subprocess.run([sys.executable, rule_script, root], capture_output=True, text=True)
        if run.returncode != 1 or expected_output not in run.stdout:
            failures.append(f"the rule did not fail on the planted tree: {run.returncode} {run.stdout}")
    for f in failures:
        print(f)
    print(f"{cases - len(failures)} of {cases} cases as expected" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


def check(root):
    found = []
    for relative, src in source_files(root):
        toks = tokens(src)
        calls = arg_calls(toks)
        by_start = {call[0]: call for call in calls}
        for dot, open_, close in calls:
            if close + 1 in by_start and not constant(toks[open_ + 1:close]):
                line = src.count("\n", 0, toks[dot][2]) + 1
                found.append(f"{relative}:{line}: .arg() chained onto a "
                             "non-constant .arg(); fill the text in one step")
    return found


if __name__ == "__main__":
    run_rule(check)
