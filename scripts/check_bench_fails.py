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

    check_bench_fails.py [--no-baseline] [--refusal] PROGRAM [ARGUMENT...]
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
    while argv and argv[0] in ("--no-baseline", "--refusal"):
        if argv[0] == "--no-baseline":
            baseline = False
        else:
            refusal = True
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

    tampered("result", "make its result wrong", check_failed, "a CHECK FAILED line")
    if baseline:
        tampered("baseline", "fail a baseline statement", re.compile(r"^baseline: statement failed", re.MULTILINE),
                 "a \"baseline: statement failed\" line")
    if refusal:
        tampered("refuse", "have a write refused", check_failed, "a CHECK FAILED line")

    for failure in failures:
        print(f"{name}: {failure}")
    if not failures:
        print(f"{name}: passes as it is and fails visibly (exit 2) when its result, a baseline statement or a write "
              f"goes wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
