#!/usr/bin/env python3
"""Checks that the data layers compile without Qt Gui and Qt Widgets.

The targets `stockdata`, `foundation_core` and `foundation_core_console`
take the Core-only precompiled header (cmake/MorvanePchCore.h) and have no
include folder of Qt Gui or Qt Widgets. For one source of each target the
compile command of the build (compile_commands.json) is run again on a
planted file, syntax only:

  - a file that includes <QString> compiles (the command itself works);
  - a file that includes <QColor>, or <QWidget>, fails, naming the header.

The command must also take the Core header and name no Gui or Widgets
folder.

Usage: check_core_headers.py <build folder>; exit status 1 when a target
sees Qt Gui or Widgets, or when its command cannot be run.
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

TARGETS = {
    "stockdata": "stockdata/CMakeFiles/stockdata.dir/",
    "foundation_core": "foundation/core/CMakeFiles/foundation_core.dir/",
    "foundation_core_console": "foundation/core/CMakeFiles/foundation_core_console.dir/",
}
CORE_HEADER = "morvane_pch_core.dir/cmake_pch.hxx"


def command_of(entries, object_folder):
    """The argument list of the first compile whose object lies in the folder."""
    for e in entries:
        args = e.get("arguments") or shlex.split(e["command"])
        out = args[args.index("-o") + 1] if "-o" in args else ""
        if out.startswith(object_folder) and out.endswith(".cpp.o"):
            return args, e["directory"]
    return None, None


def syntax_check(args, directory, source):
    """Runs the compile on `source` without writing an object."""
    run = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-c"):
            skip = True
        else:
            run.append(a)
    run += ["-fsyntax-only", source]
    return subprocess.run(run, cwd=directory, capture_output=True, text=True)


def check(build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        def planted(name, text):
            path = os.path.join(folder, name)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
            return path

        core = planted("Core.cpp", "#include <QString>\nQString Probe() { return QString(); }\n")
        gui = [planted("Gui.cpp", "#include <QColor>\n"), planted("Widgets.cpp", "#include <QWidget>\n")]
        for target, object_folder in TARGETS.items():
            args, directory = command_of(entries, object_folder)
            if args is None:
                problems.append(f"{target}: no compile command in the build")
                continue
            joined = " ".join(args)
            if CORE_HEADER not in joined:
                problems.append(f"{target}: does not take the Core-only precompiled header")
            if "QtGui" in joined or "QtWidgets" in joined:
                problems.append(f"{target}: a Qt Gui or Widgets folder is on its command line")
            run = syntax_check(args, directory, core)
            if run.returncode != 0:
                problems.append(f"{target}: a Qt Core file does not compile: {run.stderr[:400]}")
                continue
            for path in gui:
                header = open(path, encoding="utf-8").read().split("<")[1].split(">")[0]
                run = syntax_check(args, directory, path)
                if run.returncode == 0 or header not in run.stderr:
                    problems.append(f"{target}: <{header}> compiles (or fails for another reason): "
                                    f"{run.stderr[:400]}")
    return problems


if __name__ == "__main__":
    problems = check(sys.argv[1] if len(sys.argv) > 1 else ".")
    for p in problems:
        print(p)
    print("the data layers see no Qt Gui or Widgets" if not problems else f"{len(problems)} problems")
    sys.exit(1 if problems else 0)
