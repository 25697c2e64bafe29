#!/usr/bin/env python3
"""Finds a class, struct or enum defined in two source files under one name.

Two definitions of `kv::HistoryEntry` in two libraries that one program
links break the one-definition rule silently: the linker keeps one copy of
each inline member (the destructor the compiler wrote, for one), and the code
built for the other type runs it on its objects. Types of an unnamed
namespace are private to their file and left out, as are nested types and
the test folders (each runner is a program of its own).

Usage: check_type_names.py <source root>; exit status 1 when a name is
defined twice.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_arg_chains import run_rule, source_files, tokens  # noqa: E402

SKIPPED_DIRS = {"build", "tests", "testsupport", "bench", ".git", ".screen"}


def definitions(src):
    """(qualified name, offset) of the types defined at namespace scope."""
    toks = tokens(src)
    found = []
    scopes = []  # "ns:<name>", "anon" or "block" per open brace
    i = 0
    while i < len(toks):
        kind, text, offset = toks[i]
        if text == "namespace" and kind == "name":
            j = i + 1
            names = []
            while j < len(toks) and (toks[j][0] == "name" or toks[j][1] == "::"):
                if toks[j][0] == "name":
                    names.append(toks[j][1])
                j += 1
            if j < len(toks) and toks[j][1] == "{":
                scopes.append("ns:" + "::".join(names) if names else "anon")
                i = j + 1
                continue
        if text in ("struct", "class", "enum") and kind == "name" and all(s.startswith("ns:") for s in scopes):
            j = i + 1
            if text == "enum" and j < len(toks) and toks[j][1] in ("class", "struct"):
                j += 1
            # "struct Outer::Inner {" defines a nested type out of line.
            if j + 1 < len(toks) and toks[j][0] == "name" and toks[j + 1][1] != "::":
                name = toks[j][1]
                k = j + 1
                # A definition: the name, perhaps "final" and a base list or
                # an enum's type, then the body.
                while k < len(toks) and toks[k][1] not in ("{", ";", "(", ")", "<", "=", ","):
                    k += 1
                if k < len(toks) and toks[k][1] == "{" and not (i > 0 and toks[i - 1][1] in ("<", ",", "(")):
                    path = "::".join(s[3:] for s in scopes)
                    found.append(((path + "::" if path else "") + name, offset))
        if text == "{":
            scopes.append("block")
        elif text == "}" and scopes:
            scopes.pop()
        i += 1
    return found


def check(root):
    where = {}
    for relative, src in source_files(root, SKIPPED_DIRS):
        for qualified, offset in definitions(src):
            line = src.count("\n", 0, offset) + 1
            where.setdefault(qualified, []).append(f"{relative}:{line}")
    twice = {name: places for name, places in where.items() if len({p.rsplit(":", 1)[0] for p in places}) > 1}
    return [f"{name} is defined in " + ", ".join(places) for name, places in sorted(twice.items())]


if __name__ == "__main__":
    run_rule(check)
