/*
 * Keeps a process-wide list of remembered texts in step with a database table. Load fills the
 * list; Add and Delete consult it to choose or skip a statement, run that statement in a
 * transaction of its own, and touch the list only after the commit. Lookups in the list are exact,
 * while the changes that follow an UPDATE or DELETE use the table's case-blind comparison.
 * GetValues reads the list alone, never the table.
 */
#include "InputHistory.h"

#include "AccessDialect.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kTable = QStringLiteral("データ入力");

std::vector<InputHistoryEntry>& Entries() {
  static std::vector<InputHistoryEntry> entries;
  return entries;
}

std::function<QDateTime()>& Clock() {
  static std::function<QDateTime()> clock;
  return clock;
}

QString RankNow() {
  const QDateTime now = Clock() ? Clock()() : QDateTime::currentDateTime();
  // Fixed width from year down to second, so 2024-03-05 07:08:09 gives "20240305070809" and
  // comparing strings compares times. Two uses within one second get equal ranks.
  return now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool IsPair(const InputHistoryEntry& e, const QString& key, const QString& value) {
  return e.Key == key && e.Value == value;
}

// Whether the table's WHERE KEY=... AND VALUE=... selects the entry: the
// table compares letters without regard to case, so one statement may
// reach entries the list tells apart.
bool MatchedByTable(const InputHistoryEntry& e, const QString& key, const QString& value) {
  return kv::dialect::CompareText(e.Key.toStdString(), key.toStdString()) == 0 &&
         kv::dialect::CompareText(e.Value.toStdString(), value.toStdString()) == 0;
}

bool Holds(const QString& key, const QString& value) {
  const auto& list = Entries();
  return std::any_of(list.begin(), list.end(),
                     [&](const InputHistoryEntry& e) { return IsPair(e, key, value); });
}

// Runs one statement in a transaction of its own; true only when it
// changed the table and the change was committed.
bool ExecuteAlone(yxDAODataBase& db, const QString& sql) {
  if (!db.BeginTrans()) {
    db.Rollback();
    return false;
  }
  if (!db.Execute(sql)) {
    db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

}  // namespace

bool InputHistory::Load() {
  auto& list = Entries();
  list.clear();
  TSLtabCL table;
  if (!table.LoadTableW(kv::TheDatabase(), kTable)) return false;
  std::vector<InputHistoryEntry> loaded;
  const int rows = table.GetRowCount();
  // A negative count would turn into a huge std::size_t, so it is raised to 0 before the cast.
  loaded.reserve(static_cast<std::size_t>(std::max(rows, 0)));
  for (int r = 1; r <= rows; ++r) {
    loaded.push_back({QString::fromStdString(table.GetCellByName(r, "KEY")),
                      QString::fromStdString(table.GetCellByName(r, "VALUE")),
                      QString::fromStdString(table.GetCellByName(r, "RANK"))});
  }
  list = std::move(loaded);
  return true;
}

bool InputHistory::Add(const QString& key, const QString& value) {
  if (value.isEmpty()) return true;
  // Taken once, so that the table row and the list entry carry the same date.
  const QString rank = RankNow();

  TSLtabCL row;
  row.SetColumnNameA(1, "KEY");
  row.SetColumnNameA(2, "VALUE");
  row.SetColumnNameA(3, "RANK");
  if (!row.SetCellW(1, 1, key) || !row.SetCellW(1, 2, value) || !row.SetCellW(1, 3, rank))
    return false;

  yxDAODataBase& db = kv::TheDatabase();
  // Exact match: with only "abc" remembered, "ABC" counts as new and is inserted as a row of its
  // own.
  const bool known = Holds(key, value);
  QString sql;
  const bool built = known ? row.BuildUpdateSqlW(db, 1, kTable, {QStringLiteral("KEY"), QStringLiteral("VALUE")}, sql)
                           : row.BuildInsertSqlW(db, 1, kTable, sql);
  if (!built || !ExecuteAlone(db, sql)) return false;

  auto& list = Entries();
  if (known) {
    // With "abc" and "ABC" both under one key, using "abc" again redates both rows in the table,
    // so both entries get the new rank here.
    for (InputHistoryEntry& e : list)
      if (MatchedByTable(e, key, value)) e.Rank = rank;
  } else {
    list.push_back({key, value, rank});
  }
  return true;
}

bool InputHistory::Delete(const QString& key, const QString& value) {
  // The exact test comes first, so asking to delete "ABC" while only "abc" is remembered runs no
  // statement.
  if (value.isEmpty() || !Holds(key, value)) return true;
  const QString sql = QStringLiteral("DELETE FROM ") + kTable + QStringLiteral(" WHERE KEY=") + kv::SqlQuote(key) +
                      QStringLiteral(" AND VALUE=") + kv::SqlQuote(value);
  if (!ExecuteAlone(kv::TheDatabase(), sql)) return false;
  auto& list = Entries();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const InputHistoryEntry& e) { return MatchedByTable(e, key, value); }),
             list.end());
  return true;
}

void InputHistory::GetValues(const QString& key, QStringList& list) {
  list.clear();
  std::vector<const InputHistoryEntry*> found;
  for (const InputHistoryEntry& e : Entries())
    if (e.Key == key) found.push_back(&e);
  // Sorts pointers, leaving the entries themselves in load order; they stay valid because nothing
  // changes the list before the loop below ends.
  std::stable_sort(found.begin(), found.end(),
                   [](const InputHistoryEntry* a, const InputHistoryEntry* b) { return a->Rank > b->Rank; });
  for (const InputHistoryEntry* e : found) list.append(e->Value);
}

void kv::SetInputHistoryClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }
