/*
 * Reads and rewrites the small ordered master tables through two templates shared by both entry
 * types. The public functions pick a table and its name column, then pass them on to ReadRows or
 * RewriteRows; the key column is compiled in just for ChargePersonEntry. Reading sorts by 順位, and
 * rewriting deletes all rows and inserts the list inside one transaction.
 */
#include "SmallMasterTables.h"

#include <type_traits>

#include "TSLtabCL.h"
#include "WriteTransaction.h"
#include "yxDAODataBase.h"

namespace {

struct MasterTable {
  const char16_t* table;
  const char16_t* nameColumn;
};

constexpr MasterTable kChargePersons{u"担当者マスタ", u"担当者"};

// Unit leaves the switch by break and takes the return below it, so every path yields a table.
MasterTable TableOf(kv::SmallMaster master) {
  switch (master) {
    case kv::SmallMaster::ShipmentName:
      return {u"出庫先マスタ", u"出庫先"};
    case kv::SmallMaster::StockPlace:
      return {u"保管場所マスタ", u"保管場所"};
    case kv::SmallMaster::Supplier:
      return {u"仕入先マスタ", u"仕入先"};
    case kv::SmallMaster::Unit:
      break;
  }
  return {u"単位マスタ", u"単位"};
}

const QString kOrderColumn = QStringLiteral("順位");
const QString kKeyColumn = QStringLiteral("KEYSTR");

template <class Entry>
constexpr bool kHasKey = std::is_same_v<Entry, ChargePersonEntry>;

template <class Entry>
bool ReadRows(const MasterTable& master, std::vector<Entry>& rows) {
  const QString table = QString::fromUtf16(master.table);
  const QString nameColumn = QString::fromUtf16(master.nameColumn);
  TSLtabCL tab;
  try {
    if (!tab.LoadQueryW(kv::TheDatabase(), QStringLiteral("SELECT * FROM %1 ORDER BY 順位").arg(table), true))
      return false;
  } catch (const DbError&) {
    return false;
  }
  // Rows are gathered apart and moved over at the end, so the caller's list keeps its content on
  // each early return.
  std::vector<Entry> loaded;
  for (int r = 1; r <= tab.GetRowCount(); ++r) {
    Entry e;
    e.Order = tab.GetIntByNameW(r, kOrderColumn);
    e.Name = QString::fromStdString(tab.GetCellByNameW(r, nameColumn));
    if constexpr (kHasKey<Entry>) e.KeyStr = QString::fromStdString(tab.GetCellByNameW(r, kKeyColumn));
    loaded.push_back(std::move(e));
  }
  rows = std::move(loaded);
  return true;
}

// The stored order comes from Order, not from the position in the list: entries with Order 5 and
// 2, written in that sequence, are read back as 2, 5.
template <class Entry>
bool RewriteRows(const MasterTable& master, const std::vector<Entry>& rows) {
  const QString table = QString::fromUtf16(master.table);
  const QString nameColumn = QString::fromUtf16(master.nameColumn);
  TSLtabCL tab;
  tab.SetColumnName(1, kOrderColumn);
  tab.SetColumnName(2, nameColumn);
  if constexpr (kHasKey<Entry>) tab.SetColumnName(3, kKeyColumn);
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    // An empty table deletes nothing, which is no failure.
    if (!db.ExecuteAccepted(QStringLiteral("DELETE FROM ") + table)) return false;
    // Row 1 of tab is reused for each entry, so every cell must be set again before the INSERT is
    // built.
    for (const Entry& e : rows) {
      tab.SetIntByNameW(1, kOrderColumn, e.Order);
      tab.SetCellByNameW(1, nameColumn, e.Name);
      if constexpr (kHasKey<Entry>) tab.SetCellByNameW(1, kKeyColumn, e.KeyStr);
      QString sql;
      if (!tab.BuildInsertSqlW(db, 1, table, sql) || !db.Execute(sql)) return false;
    }
    return true;
  });
}

}  // namespace

namespace kv {

bool ReadSmallMaster(SmallMaster master, NameMasterList& rows) { return ReadRows(TableOf(master), rows); }

bool ReadChargePersonMaster(ChargePersonList& rows) { return ReadRows(kChargePersons, rows); }

bool RewriteSmallMaster(SmallMaster master, const NameMasterList& rows) {
  return RewriteRows(TableOf(master), rows);
}

bool RewriteChargePersonMaster(const ChargePersonList& rows) { return RewriteRows(kChargePersons, rows); }

}  // namespace kv
