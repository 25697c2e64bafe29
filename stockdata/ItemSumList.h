#pragma once

// What the shipment sums and the receipt sums share: an ordered list of
// per-item entries, filled either for every item from one grouped
// statement over 在庫データ joined with a history table, or for one item
// from its own in/out rows (counted from its last stock-taking on), and
// looked up, replaced and emptied by item number.

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ItemKeyedList.h"
#include "ItemMovementSums.h"
#include "TableColumns.h"

namespace kv {

// Runs "<select> [AND 在庫データ.品番=<goodsTurn>] GROUP BY 在庫データ.品番",
// the condition only for a non-empty item number, and hands each row to
// `take` as the engine delivers it; false when it fails.
bool ReadGroupedItemSums(const QString& select, const QString& goodsTurn,
                         const std::function<void(const RowCells&)>& take);

// While one lives, the all-items refills of the sum lists keep an entry's
// item number as the text `find` gives for it, when it gives one: a load
// that has read the item numbers already shares those texts, rather than
// holding each item number twice more in small pieces of its own. One at a
// time; user-interface thread only.
class ScopedItemNumberTexts {
 public:
  using Find = std::function<const QString*(const QString&)>;
  explicit ScopedItemNumberTexts(Find find);
  ~ScopedItemNumberTexts();
  ScopedItemNumberTexts(const ScopedItemNumberTexts&) = delete;
  ScopedItemNumberTexts& operator=(const ScopedItemNumberTexts&) = delete;

  // `goodsTurn` as the living scope's texts hold it, when they do.
  static void Share(QString& goodsTurn);
};

template <class Entry>
class ItemSumList {
 public:
  // The first entry with exactly this item number, or null.
  const Entry* Find(const QString& goodsTurn) const { return entries_.Find(goodsTurn); }
  // Puts one item's entry in place of what the list held for it; without
  // an entry the item is dropped.
  void ReplaceItem(const QString& goodsTurn, const Entry* entry) {
    std::vector<Entry> fresh;
    if (entry) fresh.push_back(*entry);
    entries_.ReplaceItem(goodsTurn, std::move(fresh));
  }
  // Puts these entries, the sums of every item, in this order, in place of
  // every entry.
  void ReplaceAll(std::vector<Entry> entries) {
    entries_.ReplaceAll(std::move(entries));
    everyItem_ = true;
  }
  // Removes every entry. True.
  bool Clear() {
    entries_.Clear();
    everyItem_ = false;
    return true;
  }
  // Whether the list holds the sums of every item: filled for every item
  // and not emptied since.
  bool HoldsEveryItem() const { return everyItem_; }

 protected:
  // Recomputes one item, or every item for an empty item number (all
  // entries replaced). One item: `ofTotals(stored, totals)` gives its entry
  // from its in/out rows, or none; the entry goes to the end. Every item:
  // `select` is the grouped statement (item number in column 1) and
  // `ofRow(row)` reads the entry of one of its rows. False, the list
  // unchanged, when a query fails.
  template <class OfTotals, class OfRow>
  bool Refill(const QString& goodsTurn, const QString& select, OfTotals ofTotals, OfRow ofRow) {
    std::vector<Entry> fresh;
    if (!goodsTurn.trimmed().isEmpty()) {
      ItemMovementTotals totals;
      QString stored;
      if (!SumOneItemMovements(goodsTurn, totals, &stored)) return false;
      if (std::optional<Entry> entry = ofTotals(stored, totals)) fresh.push_back(std::move(*entry));
      entries_.ReplaceItem(goodsTurn, std::move(fresh));
      return true;
    }

    // The rows as the engine hands them over, without a table of them.
    if (!ReadGroupedItemSums(select, goodsTurn, [&](const RowCells& row) {
          fresh.push_back(ofRow(row));
          ScopedItemNumberTexts::Share(fresh.back().品番);
        }))
      return false;
    if (goodsTurn.isEmpty())
      ReplaceAll(std::move(fresh));
    else
      entries_.ReplaceItem(goodsTurn, std::move(fresh));
    return true;
  }

  const std::vector<Entry>& Items() const { return entries_.Items(); }

 private:
  ItemKeyedList<Entry> entries_;
  bool everyItem_ = false;
};

}  // namespace kv
