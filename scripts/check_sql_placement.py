#!/usr/bin/env python3
"""Finds SQL text and transactions outside the data layers.

Every statement of the program lives in the data library (`stockdata/`) or
in the database object and its helpers (`foundation/core/`), behind named
functions; the windows and every other folder call those functions and
show their results. A file anywhere else is reported when

  - a string literal holds SQL: a statement (SELECT ... FROM, INSERT INTO,
    UPDATE ... SET, DELETE FROM, CREATE/DROP TABLE, INDEX, TRIGGER or VIEW,
    ALTER TABLE, PRAGMA, VACUUM, ATTACH DATABASE; in any letter case), a
    transaction statement standing alone in capitals (BEGIN, COMMIT, END,
    ROLLBACK, SAVEPOINT, RELEASE: "End" is a key's name), or a clause in
    capitals (WHERE, ORDER BY, GROUP BY);
  - it opens or ends a transaction (BeginTrans, CommitTrans, BeginWrite,
    RunWriteTransaction, WriteTransaction, a StockMovementScope of its own,
    a call of Rollback), runs a statement on the database object (Execute,
    ExecuteAccepted, OpenRecordset, LoadQuery..., ReadRecords) or calls the
    database engine (sqlite3_...).

Asking whether a movement is open (`StockMovementScope::AnyOpen()`) is no
transaction. Comments are not looked at. Left out: the folders `stockdata/`
and `foundation/core/`, every `tests/` folder, `testsupport/` and `bench/`
(tests and benchmarks make their own fixtures and measure the statements).

Usage: check_sql_placement.py <source root>; exit status 1 when something is
found.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_arg_chains import SKIPPED_DIRS, run_rule, source_files, tokens  # noqa: E402

DATA_LAYERS = {"stockdata", os.path.join("foundation", "core"), "testsupport", "bench"}

STATEMENT = re.compile(
    r"""\bSELECT\b.+?\bFROM\b
      | \bINSERT\s+(?:OR\s+\w+\s+)?INTO\b
      | \bUPDATE\s+\S+\s+SET\b
      | \bDELETE\s+FROM\b
      | \bCREATE\s+(?:TEMP(?:ORARY)?\s+|UNIQUE\s+|VIRTUAL\s+)?(?:TABLE|INDEX|TRIGGER|VIEW)\b
      | \bDROP\s+(?:TABLE|INDEX|TRIGGER|VIEW)\b
      | \bALTER\s+TABLE\b
      | \bPRAGMA\s+\w
      | \bVACUUM\b
      | \bATTACH\s+DATABASE\b""",
    re.IGNORECASE | re.DOTALL | re.VERBOSE)
TRANSACTION_TEXT = re.compile(
    r"""\s*(?:BEGIN(?:\s+(?:DEFERRED|IMMEDIATE|EXCLUSIVE))?(?:\s+TRANSACTION)?
         | (?:COMMIT|END)(?:\s+TRANSACTION)?
         | ROLLBACK(?:\s+TO)?(?:\s+SAVEPOINT)?(?:\s+\w+)?
         | SAVEPOINT\s+\w+
         | RELEASE(?:\s+SAVEPOINT)?\s+\w+)\s*;?\s*""",
    re.VERBOSE)
CLAUSE = re.compile(r"\b(?:WHERE|ORDER\s+BY|GROUP\s+BY)\b")

TRANSACTION_NAMES = {"BeginTrans", "CommitTrans", "BeginWrite", "RunWriteTransaction",
                     "WriteTransaction"}
STATEMENT_CALLS = {"Execute", "ExecuteAccepted", "OpenRecordset", "LoadQuery", "LoadQueryW",
                   "LoadQueryInParts", "ReadRecords"}


def literal_text(literal):
    """The characters of a string literal without its prefix and quotes."""
    if m := re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', literal):
        return literal[m.end():len(literal) - len(m.group(1)) - 2]
    if m := re.match(r'(?:u8|u|U|L)?"', literal):
        return literal[m.end():-1]
    return None


def is_sql(text):
    return bool(STATEMENT.search(text) or TRANSACTION_TEXT.fullmatch(text) or CLAUSE.search(text))


def findings(src):
    """(offset, what) of every statement or transaction in the source."""
    toks = tokens(src)
    found = []
    for i, (kind, text, offset) in enumerate(toks):
        before = toks[i - 1][1] if i > 0 else ""
        after = toks[i + 1][1] if i + 1 < len(toks) else ""
        if kind == "literal":
            inner = literal_text(text)
            if inner is not None and before != "include" and is_sql(inner):
                shown = inner if len(inner) <= 40 else inner[:37] + "..."
                found.append((offset, f'SQL text "{shown}"'))
        elif kind == "name":
            if text in TRANSACTION_NAMES:
                found.append((offset, f"a transaction ({text})"))
            elif text == "StockMovementScope" and after != "::":
                found.append((offset, "a movement scope of its own (StockMovementScope)"))
            elif text == "Rollback" and before in (".", "->") and after == "(":
                found.append((offset, "a rollback (Rollback)"))
            elif text in STATEMENT_CALLS and before in (".", "->") and after == "(":
                found.append((offset, f"a statement run on the database object ({text})"))
            elif text.startswith("sqlite3_"):
                found.append((offset, f"a call of the database engine ({text})"))
    return found


def outside_data_layers(relative):
    parts = relative.split(os.sep)
    return not any(relative == d or relative.startswith(d + os.sep) for d in DATA_LAYERS) and \
        not any(p in SKIPPED_DIRS for p in parts[:-1])


def check(root):
    problems = []
    for relative, src in source_files(root):
        if not outside_data_layers(relative):
            continue
        for offset, what in findings(src):
            line = src.count("\n", 0, offset) + 1
            problems.append(f"{relative}:{line}: {what} outside stockdata and foundation/core; "
                            "move it into stockdata behind a named function")
    return problems


if __name__ == "__main__":
    run_rule(check)
