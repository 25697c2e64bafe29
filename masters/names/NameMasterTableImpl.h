#pragma once

// The load and save that the five small-master data units share.

#include <QString>

#include <type_traits>
#include <vector>

#include "NameMasterTable.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace kv::names {

struct MasterTable {
  const char16_t* table;
  const char16_t* nameColumn;
};

inline const QString kOrderColumn = QStringLiteral("順位");
inline const QString kKeyColumn = QStringLiteral("KEYSTR");

template <class Entry>
constexpr bool kHasKey = std::is_same_v<Entry, ChargePersonEntry>;

// Load: from the cache when it holds entries, otherwise from the table,
// which then fills the cache. On false neither cache nor list changed.
template <class Entry>
bool LoadMaster(const MasterTable& master, std::vector<Entry>& cache, std::vector<Entry>& list) {
  if (!cache.empty()) {
    list = cache;
    return true;
  }
  const QString table = QString::fromUtf16(master.table);
  const QString nameColumn = QString::fromUtf16(master.nameColumn);
  TSLtabCL tab;
  try {
    if (!tab.LoadQueryW(TheDatabase(), QStringLiteral("SELECT * FROM %1 ORDER BY 順位").arg(table), true))
      return false;
  } catch (const DbError&) {
    return false;
  }
  std::vector<Entry> loaded;
  for (int r = 1; r <= tab.GetRowCount(); ++r) {
    Entry e;
    e.Order = tab.GetIntByNameW(r, kOrderColumn);
    e.Name = QString::fromStdString(tab.GetCellByNameW(r, nameColumn));
    if constexpr (kHasKey<Entry>) e.KeyStr = QString::fromStdString(tab.GetCellByNameW(r, kKeyColumn));
    loaded.push_back(std::move(e));
  }
  cache = std::move(loaded);
  list = cache;
  return true;
}

// Save: the table's rows are replaced by the list in one transaction. A
// statement the database refuses rolls everything back and gives false;
// the cache is replaced only after the commit.
template <class Entry>
bool SaveMaster(const MasterTable& master, std::vector<Entry>& cache, const std::vector<Entry>& list) {
  const QString table = QString::fromUtf16(master.table);
  const QString nameColumn = QString::fromUtf16(master.nameColumn);
  yxDAODataBase& db = TheDatabase();
  TSLtabCL tab;
  tab.SetColumnName(1, kOrderColumn);
  tab.SetColumnName(2, nameColumn);
  if constexpr (kHasKey<Entry>) tab.SetColumnName(3, kKeyColumn);
  if (!db.BeginTrans()) {
    db.Rollback();
    return false;
  }
  try {
    // An empty table deletes nothing, which is no failure.
    if (!db.ExecuteAccepted(QStringLiteral("DELETE FROM ") + table)) {
      db.Rollback();
      return false;
    }
    for (const Entry& e : list) {
      tab.SetIntByNameW(1, kOrderColumn, e.Order);
      tab.SetCellByNameW(1, nameColumn, e.Name);
      if constexpr (kHasKey<Entry>) tab.SetCellByNameW(1, kKeyColumn, e.KeyStr);
      QString sql;
      if (!tab.BuildInsertSqlW(db, 1, table, sql) || !db.Execute(sql)) {
        db.Rollback();
        return false;
      }
    }
  } catch (const DbError&) {
    db.Rollback();
    return false;
  }
  if (!db.CommitTrans()) return false;
  cache = list;
  return true;
}

}  // namespace kv::names
