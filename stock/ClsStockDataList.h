#pragma once

// The stock items of the main stock list: one StockRecord per item number,
// ordered by the item number compared code unit by code unit.
//
// Lookups by item number or goods ID compare as the database does (see
// ItemKeyFold.h): "a001" finds an item loaded as "A001". When two loaded
// items differ only in letter case, the one spelled exactly as asked wins;
// otherwise the first in key order.
//
// User-interface thread only.

#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

#include "Kvsetsdef.h"
#include "StockRecord.h"

class ClsStockDataList {
 public:
  ClsStockDataList() = default;
  virtual ~ClsStockDataList() = default;
  ClsStockDataList(const ClsStockDataList&) = delete;
  ClsStockDataList& operator=(const ClsStockDataList&) = delete;

  // The item number the numbering of new items used last.
  QString LastGoodsTurn;

  // Empties the column descriptors and the items. True.
  bool Clear();
  // Empties the items; the column descriptors stay. True.
  bool ClearItems();
  int Count() const { return static_cast<int>(items_.size()); }
  // Calls f(StockRecord&) for every item in key order; f must not change
  // the item number.
  template <class F>
  void ForEachItem(F f) {
    for (auto& item : items_) f(item.second);
  }

  // Inserts the record, or replaces the item of the same item number
  // (exact). False, nothing stored, for an empty item number.
  bool SetItem(const StockRecord& record);
  // The record a lookup of the item number finds, or null. Its 品番 must not
  // be changed through the pointer.
  StockRecord* FindItem(const QString& goodsTurn);
  const StockRecord* FindItem(const QString& goodsTurn) const;
  // Every item in key order.
  const std::map<QString, StockRecord>& Items() const { return items_; }

  // The item numbers of the items whose 商品ID matches the goods ID, in key
  // order. True.
  bool CollectByGoodsId(const QString& goodsId, QStringList& goodsTurns) const;
  // Every item number in key order. True.
  bool CollectGoodsTurns(QStringList& goodsTurns) const;
  // Every item number into the set, emptied first. True.
  bool CopyGoodsTurnsTo(std::set<QString>& goodsTurns) const;
  // The smallest item number; false when there are no items.
  bool FirstGoodsTurn(QString& goodsTurn) const;
  // Removes the item a lookup of the item number finds, when there is one.
  // True.
  bool RemoveItem(const QString& goodsTurn);

  // Entry k describes the stock column shown in grid column k.
  const std::vector<ItemDef>& ColumnDefs() const { return columnDefs_; }
  std::vector<ItemDef>& ColumnDefs() { return columnDefs_; }

 private:
  std::map<QString, StockRecord>::const_iterator Lookup(const QString& goodsTurn) const;

  std::vector<ItemDef> columnDefs_;
  std::map<QString, StockRecord> items_;
  // Folded item number -> the exact item numbers that fold to it.
  std::map<QString, std::set<QString>> folded_;
};

// The one stock list of the main program.
extern ClsStockDataList GlobalStockList;

// Found: the item's record copied into `record`, true. Absent: the
// record's 品番 emptied, false.
bool FindStockInList(const ClsStockDataList& list, const QString& goodsTurn, StockRecord& record);
