#!/usr/bin/env python3
"""A benchmark fails visibly when its result is wrong.

Runs one benchmark program at a small size: as it is (it must end with 0
and say that its checks held), with MORVANE_BENCH_TAMPER=result (it makes
its own result wrong on purpose and must end with 2 and a line
"<program>: CHECK FAILED: ..."), for a benchmark with bare-engine
baselines with MORVANE_BENCH_TAMPER=baseline (one baseline statement
fails: 2 and a "baseline: statement failed" line), and with --refusal with
MORVANE_BENCH_TAMPER=refuse (the engine refuses a write of the program: 2
and a CHECK FAILED line, within a few minutes rather than waiting for
someone to close a window).

Then every error the benchmark can plant, one run each: it lists them
(MORVANE_BENCH_TAMPER=list prints "plant<TAB>name<TAB>check text"), and
with MORVANE_BENCH_TAMPER=plant:<name> it must say that it planted it and
end with 2 and a CHECK FAILED line holding the check text (each part of a
text "a|b" in a line of its own). Last, bad arguments (a negative number,
a word) must end it with 2 and a CHECK FAILED line before any work.

    check_bench_fails.py [--no-baseline] [--refusal] [--no-plants | --plants K/N] PROGRAM [ARGUMENT...]

--plants K/N runs only the K-th of N shares of the plants (every N-th from
the K-th on) and nothing else, so that ctest can spread a benchmark's plants
over several tests; --no-plants runs everything but the plants.
"""

import os
import re
import subprocess
import sys

# A run that does not end within this is stuck.
RUN_SECONDS = 600


def run(command, tamper):
    env = dict(os.environ)
    env.pop("MORVANE_BENCH_TAMPER", None)
    if tamper:
        env["MORVANE_BENCH_TAMPER"] = tamper
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    try:
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_SECONDS)
    except subprocess.TimeoutExpired as stuck:
        out = (stuck.stdout or b"").decode("utf-8", "replace")
        err = (stuck.stderr or b"").decode("utf-8", "replace")
        return None, out, err
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def main(argv):
    baseline = True
    refusal = False
    plants_wanted = True
    share = None  # (k, n): only the plants of that share
    while argv and argv[0] in ("--no-baseline", "--refusal", "--no-plants", "--plants"):
        if argv[0] == "--no-baseline":
            baseline = False
        elif argv[0] == "--refusal":
            refusal = True
        elif argv[0] == "--no-plants":
            plants_wanted = False
        else:
            k, n = (int(part) for part in argv[1].split("/"))
            share = (k, n)
            argv = argv[1:]
        argv = argv[1:]
    if not argv:
        print(__doc__)
        return 2
    command = argv
    name = os.path.basename(command[0])
    check_failed = re.compile(r"^" + re.escape(name) + r": CHECK FAILED: ", re.MULTILINE)
    failures = []

    def show(what, code, out, err):
        ended = f"exit {code}" if code is not None else f"still running after {RUN_SECONDS} s, stopped"
        print(f"--- {name}, {what}: {ended}\n{out}\n--- stderr\n{err}")

    if share is None:
        code, out, err = run(command, None)
        if code != 0 or "CHECK FAILED" in err or "FAILED" in out:
            show("as it is", code, out, err)
            failures.append("the untouched run did not pass its checks")

    def tampered(tamper, what, line, line_text):
        code, out, err = run(command, tamper)
        if "tampered on purpose" not in err:
            failures.append(f"the run asked to {what} did not say that it did")
        if code != 2 or not line.search(err):
            show(what, code, out, err)
            failures.append(f"the run asked to {what} did not end with 2 and {line_text}")

    if share is None:
        tampered("result", "make its result wrong", check_failed, "a CHECK FAILED line")
        if baseline:
            tampered("baseline", "fail a baseline statement", re.compile(r"^baseline: statement failed", re.MULTILINE),
                     "a \"baseline: statement failed\" line")
        if refusal:
            tampered("refuse", "have a write refused", check_failed, "a CHECK FAILED line")

    plants = []
    if plants_wanted:
        code, out, err = run(command, "list")
        plants = [line.split("\t")[1:] for line in out.splitlines() if line.startswith("plant\t")]
        if code != 0 or any(len(p) != 2 for p in plants) or not plants:
            show("listing its plants", code, out, err)
            failures.append("the plants could not be listed")
            plants = []
        if share is not None:
            k, n = share
            plants = plants[k - 1::n]
    for plant, check in plants:
        what = f"plant \"{plant}\""
        code, out, err = run(command, "plant:" + plant)
        lines = [line for line in err.splitlines() if check_failed.match(line)]
        missing = [part for part in check.split("|") if not any(part in line for line in lines)]
        if f"tampered on purpose: plant {plant}" not in err:
            failures.append(f"the run asked to make the {what} did not say that it did")
        if code != 2 or missing:
            show(what, code, out, err)
            failures.append(f"the {what} did not end the run with 2 and a CHECK FAILED line holding "
                            + " and ".join(f"\"{part}\"" for part in missing or [check]))

    if share is None:
        for bad in ("-5", "many"):
            code, out, err = run([command[0], bad], None)
            if code != 2 or not check_failed.search(err):
                show(f"argument {bad}", code, out, err)
                failures.append(f"the argument \"{bad}\" did not end the run with 2 and a CHECK FAILED line")

    for failure in failures:
        print(f"{name}: {failure}")
    if not failures and share is None:
        planted = f" and with each of its {len(plants)} planted errors" if plants_wanted else ""
        print(f"{name}: passes as it is and fails visibly (exit 2) when its result, a baseline statement or a write "
              f"goes wrong, and with bad arguments{planted}")
    elif not failures:
        print(f"{name}: each of its {len(plants)} planted errors of share {share[0]}/{share[1]} ends it with 2 and "
              f"the failure line of its check")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
