#pragma once

// The stock items of the main stock list: one StockRecord per item number,
// ordered by the item number compared code unit by code unit.
//
// Lookups by item number or goods ID compare as the database does (see
// ItemKeyFold.h): "a001" finds an item loaded as "A001". When two loaded
// items differ only in letter case, the one spelled exactly as asked wins;
// otherwise the first in key order.
//
// The list owns its items' memory (kv::ItemPool): the nodes of its maps
// come from pieces it takes, all given back when it is emptied. Texts that
// many items hold alike (units, dates, places, suppliers, persons) are kept
// once, shared by the records that hold them.
//
// The list can be shown in a grid: StockGridBinding.h (stock library)
// binds it to the main window's stock grid as a kv::StockListView and keeps
// the rows, the selection and the totals row there. The list itself knows
// no grid: it tells its view when it is cleared and when a writer adds a
// new item, and counts its changes for the view's totals row.
//
// User-interface thread only.

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ItemPool.h"
#include "Kvsetsdef.h"
#include "StockRecord.h"

namespace kv {

// What a view of a stock list (the main window's stock grid) is told by the
// list. StockGridBinding.h implements it.
class StockListView {
 public:
  virtual ~StockListView() = default;
  // Clear emptied the list: the view forgets every row's item number.
  virtual void ListCleared() = 0;
  // A writer stored a new item (InsertStockRecord): the view shows it at
  // once, in a row without an item number.
  virtual void ItemInserted(const QString& goodsTurn) = 0;
  // The list set another view (or none) in place of this one.
  virtual void ViewReplaced() = 0;
  // The list is going away; the view must not reach it any more.
  virtual void ListDestroyed() = 0;
};

}  // namespace kv

class ClsStockDataList {
 public:
  using ItemMap = std::pmr::map<QString, StockRecord>;

  ClsStockDataList() = default;
  // As Clear, then the view is told that the list is gone.
  virtual ~ClsStockDataList();
  ClsStockDataList(const ClsStockDataList&) = delete;
  ClsStockDataList& operator=(const ClsStockDataList&) = delete;

  // The item number the numbering of new items used last.
  QString LastGoodsTurn;

  // Empties the column descriptors and the items, then tells the view
  // (which blanks the column-0 text of every row of its grid, fixed rows
  // included). True.
  bool Clear();
  // Empties the items and gives their memory back; the column descriptors
  // stay. True.
  bool ClearItems();
  int Count() const { return static_cast<int>(items_.size()); }
  // Calls f(StockRecord&) for every item in key order; f must not change
  // the item number.
  template <class F>
  void ForEachItem(F f) {
    Touch();
    for (auto& item : items_) f(item.second);
  }

  // Inserts the record, or replaces the item of the same item number
  // (exact). False, nothing stored, for an empty item number.
  bool SetItem(StockRecord record);
  // The record a lookup of the item number finds, or null. Its 品番 must not
  // be changed through the pointer.
  StockRecord* FindItem(const QString& goodsTurn);
  const StockRecord* FindItem(const QString& goodsTurn) const;
  // Every item in key order.
  const ItemMap& Items() const { return items_; }
  // The memory the items' nodes take from the list's own pool (their texts
  // aside).
  const kv::ItemPool& Memory() const { return pool_; }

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
  std::vector<ItemDef>& ColumnDefs() {
    Touch();
    return columnDefs_;
  }
  // Descriptor k; an empty definition for a column without one.
  const ItemDef& ColumnDefAt(int gridColumn) const;

  // ---- the view (see StockGridBinding.h)
  kv::StockListView* View() const { return view_; }
  // Sets or removes (null) the one view; a view set before is told.
  void SetView(kv::StockListView* view);

  // Bumped by every change of the items or the descriptors made through
  // the list; a view's totals row is recomputed when it moves.
  std::uint64_t Version() const { return version_; }
  // A change the list cannot pin down: every item counts as changed.
  void Touch() {
    ++version_;
    changedAll_ = true;
  }
  // The folded item numbers (ItemKeyFold.h) of the items changed through
  // the list since the last call. False when that cannot be told (after
  // Touch, or too many changes): then every item counts as changed. Either
  // way the next call starts afresh.
  bool TakeChangedKeys(std::set<QString>& foldedKeys);

 private:
  ItemMap::const_iterator Lookup(const QString& goodsTurn) const;
  // A change of the items of this item number's spellings.
  void TouchItem(const QString& goodsTurn);
  // The record's texts that many items hold alike, as the list keeps them.
  void ShareTexts(StockRecord& record);
  // Empties the items, their index and the kept texts; the pool's pieces
  // go back.
  void DropItems();

  // Declared before everything that takes memory from it.
  kv::ItemPool pool_;
  std::vector<ItemDef> columnDefs_;
  ItemMap items_{pool_.Resource()};
  kv::StockListView* view_ = nullptr;
  std::uint64_t version_ = 0;
  // Folded item number -> the exact item numbers that fold to it.
  std::pmr::map<QString, std::pmr::set<QString>> folded_{pool_.Resource()};
  // The texts ShareTexts keeps, one of each.
  QSet<QString> sharedTexts_;
  // Changes since the last TakeChangedKeys.
  bool changedAll_ = true;
  std::set<QString> changedKeys_;  // folded item numbers
};

// The one stock list of the main program.
extern ClsStockDataList GlobalStockList;

// Found: the item's record copied into `record`, true. Absent: the
// record's 品番 emptied, false.
bool FindStockInList(const ClsStockDataList& list, const QString& goodsTurn, StockRecord& record);
