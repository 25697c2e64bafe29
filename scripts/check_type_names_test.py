#!/usr/bin/env python3
"""Plants type definitions into a small source tree and checks that
check_type_names.py reports exactly the names defined in two files, and
leaves alone declarations, types of an unnamed namespace, nested types and
the test folders.

Usage: check_type_names_test.py; exit status 1 when a case fails.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from check_arg_chains import run_planted  # noqa: E402
from check_type_names import check  # noqa: E402

# (files and their sources, the name as reported, whether it is reported)
CASES = [
    ({"lib1/History.h": "namespace kv {\nstruct HistoryEntry { int a; };\n}\n",
      "lib2/History.cpp": "namespace kv {\n\nstruct HistoryEntry final : Base {\n  double b;\n};\n}\n"},
     "kv::HistoryEntry", True),
    ({"lib1/Shade.h": "enum class Shade : int { Light };\n", "lib2/Shade.cpp": "enum class Shade { Dark };\n"},
     "Shade", True),
    ({"lib1/Nested.h": "namespace a::b {\nclass Store { int x; };\n}\n",
      "lib2/Nested.h": "namespace a {\nnamespace b {\nclass Store {};\n}\n}\n"},
     "a::b::Store", True),
    ({"lib1/Local.cpp": "namespace {\nstruct Local {};\n}\n", "lib2/Local.cpp": "namespace {\nstruct Local {};\n}\n"},
     "Local", False),
    ({"lib1/Thing.h": "class Thing;\nvoid Use(Thing*);\n", "lib2/Thing.cpp": "class Thing {};\n"}, "Thing", False),
    ({"lib1/OuterA.h": "struct OuterA {\n  struct Inner {};\n};\n",
      "lib2/OuterB.h": "struct OuterB {\n  struct Inner {};\n};\n"},
     "Inner", False),
    ({"lib1/tests/FixtureTest.cpp": "struct Fixture {};\n", "lib2/tests/FixtureTest.cpp": "struct Fixture {};\n"},
     "Fixture", False),
    ({"lib1/Tpl.h": "template <class T>\nstruct Box { T t; };\n", "lib2/Tpl.h": "template <class T> void f(T);\n"},
     "T", False),
]


def main():
    def judge(problems):
        failures = []
        for _, name, reported in CASES:
            mine = [p for p in problems if p.startswith(name + " is defined in ")]
            if reported != bool(mine):
                failures.append(f"{name}: {'not ' if reported else ''}reported: {problems}")
        return failures

    files = {path: source for planted, _, _ in CASES for path, source in planted.items()}
    return run_planted(check, os.path.join(HERE, "check_type_names.py"), files, judge,
                       "kv::HistoryEntry is defined in lib1/History.h:2", len(CASES))


if __name__ == "__main__":
    sys.exit(main())
