#!/usr/bin/env python3
"""Plants statements and transactions into a small source tree and checks
that check_sql_placement.py reports exactly the planted ones outside the data
layers, and passes the same code inside them, in tests and in comments.

Usage: check_sql_placement_test.py; exit status 1 when a case fails.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from check_arg_chains import run_planted  # noqa: E402
from check_sql_placement import check  # noqa: E402

STATEMENT = 'const QString sql = QStringLiteral("SELECT * FROM 在庫データ WHERE 品番=%1").arg(q);\n'

# (file, source, what the report must name; None: nothing reported)
CASES = [
    ("main/Planted.cpp", STATEMENT, 'SQL text "SELECT * FROM 在庫データ'),
    ("masters/Lower.cpp", 'db.Exec(u8"delete from 商品マスタ");\n', 'SQL text "delete from'),
    ("reports/Raw.cpp", 'auto s = R"(UPDATE 在庫データ SET 在庫数=0)";\n', 'SQL text "UPDATE'),
    ("exchange/Clause.cpp", 'sql += QStringLiteral(" ORDER BY ");\n', 'SQL text " ORDER BY "'),
    ("controls/Begin.cpp", 'run("BEGIN IMMEDIATE");\n', 'SQL text "BEGIN IMMEDIATE"'),
    ("tools/backup/Pragma.cpp", 'run("PRAGMA quick_check");\n', 'SQL text "PRAGMA'),
    ("projects/Create.h", 'run("CREATE TABLE T (A INTEGER)");\n', 'SQL text "CREATE TABLE'),
    ("main/Scope.cpp", "kv::StockMovementScope scope;\n", "a movement scope of its own"),
    ("main/Trans.cpp", "if (!db.BeginTrans()) return;\n", "a transaction (BeginTrans)"),
    ("main/Write.cpp", "kv::RunWriteTransaction([](yxDAODataBase&) { return true; });\n",
     "a transaction (RunWriteTransaction)"),
    ("main/Rollback.cpp", "db.Rollback();\n", "a rollback (Rollback)"),
    ("main/Run.cpp", "(void)kv::TheDatabase().Execute(sql);\n", "the database object (Execute)"),
    ("main/Read.cpp", "table.LoadQueryW(db, sql, true);\n", "the database object (LoadQueryW)"),
    ("main/Engine.cpp", "sqlite3_exec(db, text, nullptr, nullptr, nullptr);\n", "(sqlite3_exec)"),
    # Allowed: inside the data layers, in tests, bench and test support, in
    # comments, asking whether a movement is open, and plain texts.
    ("stockdata/Store.cpp", STATEMENT + "kv::StockMovementScope scope;\n", None),
    ("foundation/core/Db.cpp", STATEMENT + "db.Rollback();\n", None),
    ("main/tests/WindowTest.cpp", STATEMENT, None),
    ("testsupport/Fixture.cpp", STATEMENT, None),
    ("bench/Bench.cpp", STATEMENT, None),
    ("main/Comment.cpp", "// SELECT * FROM 在庫データ WHERE 品番='A'\n/* BEGIN IMMEDIATE */\n", None),
    ("main/Busy.cpp", "if (kv::StockMovementScope::AnyOpen()) return;\n"
                      '#include "StockMovementScope.h"\n', None),
    ("main/Texts.cpp", 'Show("Select a file, then press Update.");\nkey("End");\n'
                       'Show(QStringLiteral("在庫データを更新しました。"));\nQScopedValueRollback<bool> g(x, true);\n',
     None),
]


def main():
    def judge(problems):
        failures = []
        for path, _, expected in CASES:
            mine = [p for p in problems if p.startswith(path + ":")]
            if expected is None and mine:
                failures.append(f"{path}: reported although allowed: {mine}")
            elif expected is not None and not any(expected in p for p in mine):
                failures.append(f"{path}: not reported as {expected!r}: {mine}")
        return failures

    return run_planted(check, os.path.join(HERE, "check_sql_placement.py"),
                       {path: source for path, source, _ in CASES}, judge, "main/Planted.cpp:1: SQL text",
                       len(CASES))


if __name__ == "__main__":
    sys.exit(main())
