#!/usr/bin/env python3
"""A benchmark fails visibly when its result is wrong.

Runs one benchmark program three times at a small size: as it is (it must
end with 0 and say that its checks held), with MORVANE_BENCH_TAMPER=result
(it makes its own result wrong on purpose and must end with another code
and a "CHECK FAILED" line), and, for a benchmark with bare-engine
baselines, with MORVANE_BENCH_TAMPER=baseline (one baseline statement
fails: another code and a "baseline: statement failed" line).

    check_bench_fails.py [--no-baseline] PROGRAM [ARGUMENT...]
"""

import os
import subprocess
import sys


def run(command, tamper):
    env = dict(os.environ)
    env.pop("MORVANE_BENCH_TAMPER", None)
    if tamper:
        env["MORVANE_BENCH_TAMPER"] = tamper
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=1200)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def main(argv):
    baseline = True
    if argv and argv[0] == "--no-baseline":
        baseline = False
        argv = argv[1:]
    if not argv:
        print(__doc__)
        return 2
    command = argv
    name = os.path.basename(command[0])
    failures = []

    def show(what, code, out, err):
        print(f"--- {name}, {what}: exit {code}\n{out}\n--- stderr\n{err}")

    code, out, err = run(command, None)
    if code != 0 or "CHECK FAILED" in err or "FAILED" in out:
        show("as it is", code, out, err)
        failures.append("the untouched run did not pass its checks")

    code, out, err = run(command, "result")
    if "tampered on purpose" not in err:
        failures.append("the run asked to make its result wrong did not say that it did")
    if code == 0 or "CHECK FAILED" not in err:
        show("result made wrong", code, out, err)
        failures.append("a wrong result did not fail the run with a CHECK FAILED line")

    if baseline:
        code, out, err = run(command, "baseline")
        if "tampered on purpose" not in err:
            failures.append("the run asked to fail a baseline statement did not say that it did")
        if code == 0 or "baseline: statement failed" not in err:
            show("a baseline statement failing", code, out, err)
            failures.append("a failing baseline statement did not fail the run with its line")

    for failure in failures:
        print(f"{name}: {failure}")
    if not failures:
        print(f"{name}: passes as it is and fails visibly when its result or a baseline statement is wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
